// The resource file checks under libFuzzer, in process and with no display.
// Every input is written as the resource file and taken through start-up's
// load_resources: the scan, the library's loader on whatever the scan lets
// through, the checks after loading. A file that passes is bound and drawn
// as the game draws it (a whole frame, and every printable character in both
// fonts), then unloaded. A crash, a sanitizer report or a hang is a finding.
//   build-fuzz/kelm-fuzz-datafile -dict=tools/dev/fuzz/kelmdata.dict CORPUS SEEDS...
#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "present/frame.h"
#include "present/text.h"
#include "program/startup.h"
#include "world/world.h"

namespace {

std::string data_path;

void remove_data_file() { std::remove(data_path.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        std::abort();
    set_color_depth(8);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/kelm-fuzz-XXXXXX";
    int fd = mkstemp(&pattern[0]);
    if (fd < 0)
        std::abort();
    close(fd);
    data_path = pattern;
    std::atexit(remove_data_file);
    world.back_buffer = create_bitmap_ex(8, FIELD_W, FIELD_H);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(data_path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
    BITMAP* back_buffer = world.back_buffer;
    reset_world();
    world.back_buffer = back_buffer;
    world.data_path = data_path.c_str();
    if (load_resources() != 0) {
        if (world.data)
            std::abort();   // a refused file must leave nothing loaded
        return 0;
    }
    finish_startup();
    compose_frame();
    char all[96];
    for (int c = ' '; c <= '~'; c++)
        all[c - ' '] = char(c);
    all[95] = 0;
    text_left(0, 100, all);
    unload_datafile(world.data);
    world.data = nullptr;
    return 0;
}
