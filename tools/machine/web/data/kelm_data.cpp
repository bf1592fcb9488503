// The resource file's generator for the page: the native build's own
// (tools/content/mkdata/), called by the page's loader instead of downloading
// the file it writes. kelm_data_make() makes the whole of kelmdata.dat in the
// program's memory and gives where it lies; kelm_data_size() its length. The
// build runs this under Node and refuses to finish unless it is the native
// build's media/kelmdata.dat byte for byte.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "resources.h"

namespace {
std::vector<uint8_t> made;
}

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* kelm_data_make()
{
    made = kelmdata_bytes();
    return made.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int kelm_data_size()
{
    return static_cast<int>(made.size());
}
