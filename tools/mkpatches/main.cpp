// kelm-mkpatches OUT.dat: writes the tune's instruments as the software MIDI synth's
// patch set. The same program always writes the same bytes.
#include <cstdio>
#include <vector>

#include "patchset.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelm-mkpatches OUT.dat\n");
        return 2;
    }
    std::vector<uint8_t> bytes = patch_set_bytes(make_patches());
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
