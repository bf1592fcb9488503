// The instrument file checks under libFuzzer, in process and with no display.
// Every input is written as the instrument file and handed over as start-up
// hands it over: read once, scanned, copied. A file that passes is loaded from
// that copy by the library's own software synth, every program and drum asked
// for, and let go again. A crash, a sanitizer report or a hang is a finding.
//   build-fuzz/kelm-fuzz-patches CORPUS SEEDS...

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "patches_fixtures.h"
#include "program/instruments.h"

namespace {

std::string path;

void remove_file() { std::remove(path.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        std::abort();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/kelm-fuzz-patches-XXXXXX";
    int fd = mkstemp(&pattern[0]);
    if (fd < 0)
        std::abort();
    close(fd);
    path = pattern;
    std::atexit(remove_file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
    if (!hand_over_instruments(path.c_str()) && synth_loads_everything() != 0)
        std::abort();   // the synth could not load what the scan let through
    release_instruments();
    return 0;
}
