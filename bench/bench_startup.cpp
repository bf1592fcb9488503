// How long the resource step of start-up takes with the real file: the file
// read once, the walk through those bytes, the library's loader over the same
// bytes and the checks after it (load_resources), against two older forms of
// the step kept below: before the walk checked every object (a walk over
// headers and sizes only, the loader by name, the object table), and before the
// loader was given the checked bytes (the whole walk, then the loader opening
// the name again). They run in turn, many times; medians and ratios are
// printed, and the walk alone.
//   build/bench_startup [media/kelmdata.dat] [rounds]
#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "frame/datafile_check.h"
#include "frame/startup.h"
#include "rules/world.h"

namespace {

using Clock = std::chrono::steady_clock;

// The baseline: start-up's resource step before this walk.
bool old_skip_bytes(PACKFILE* f, long n)
{
    static char sink[4096];
    while (n > 0) {
        long part = n < long(sizeof sink) ? n : long(sizeof sink);
        if (pack_fread(sink, part, f) != part)
            return false;
        n -= part;
    }
    return true;
}

bool old_datafile_intact(const char* path)
{
    PACKFILE* f = pack_fopen(path, F_READ_PACKED);
    if (!f)
        return false;
    bool ok = pack_mgetl(f) == DAT_MAGIC;
    long count = ok ? pack_mgetl(f) : 0;
    ok = ok && count >= OBJ_COUNT && count < 65536;
    for (long i = 0; ok && i < count; i++) {
        long id = pack_mgetl(f);
        while (ok && id == DAT_PROPERTY) {
            pack_mgetl(f);
            long length = pack_mgetl(f);
            ok = length >= 0 && old_skip_bytes(f, length);
            id = pack_mgetl(f);
        }
        long stored = pack_mgetl(f);
        pack_mgetl(f);
        ok = ok && !pack_feof(f) && stored >= 0 && old_skip_bytes(f, stored);
    }
    pack_fclose(f);
    return ok;
}

int old_expected_type(int index)
{
    switch (index) {
    case OBJ_BLAST_SOUND: case OBJ_BOMB_SOUND: case OBJ_ARROW_SOUND: case OBJ_DEATH_SOUND: case OBJ_WALKER_SOUND:
        return DAT_SAMPLE;
    case OBJ_PALETTE: return DAT_PALETTE;
    case OBJ_TEXT_FONT: case OBJ_OUTLINE_FONT: return DAT_FONT;
    case OBJ_MUSIC: return DAT_MIDI;
    case 21: case 22: case 31: case 32: return 0;
    default: return DAT_BITMAP;
    }
}

bool old_resources_usable(const DATAFILE* data)
{
    if (!data)
        return false;
    int count = 0;
    while (count < OBJ_COUNT && data[count].type != DAT_END)
        count++;
    if (count < OBJ_COUNT)
        return false;
    for (int i = 0; i < OBJ_COUNT; i++) {
        int type = old_expected_type(i);
        if (type == 0)
            continue;
        if (data[i].type != type || !data[i].dat)
            return false;
        if (type == DAT_BITMAP && bitmap_color_depth(static_cast<BITMAP*>(data[i].dat)) != 8)
            return false;
    }
    for (int i : {OBJ_ROUTE_MAP, OBJ_GROUND_MAP}) {
        const BITMAP* map = static_cast<const BITMAP*>(data[i].dat);
        if (map->w < 320 || map->h < 240)
            return false;
    }
    return true;
}

int old_load_resources()
{
    if (!old_datafile_intact(world.data_path))
        return FAIL_DATAFILE;
    world.data = load_datafile(world.data_path);
    if (!old_resources_usable(world.data)) {
        unload_datafile(world.data);
        world.data = nullptr;
        return FAIL_DATAFILE;
    }
    set_palette(static_cast<RGB*>(world.data[OBJ_PALETTE].dat));
    return 0;
}

// The step before the loader was given the checked bytes: the file read through
// the library's reader for the walk, then loaded again by name.
bool by_name_datafile_intact(const char* path)
{
    PACKFILE* f = pack_fopen(path, F_READ_PACKED);
    if (!f)
        return false;
    std::vector<unsigned char> stream;
    const long part = 1 << 16;
    for (;;) {
        size_t at = stream.size();
        stream.resize(at + part);
        long got = pack_fread(stream.data() + at, part, f);
        stream.resize(at + (got > 0 ? got : 0));
        if (got < part)
            break;
    }
    pack_fclose(f);
    return datafile_stream_intact(stream.data(), stream.size());
}

int by_name_load_resources()
{
    if (!by_name_datafile_intact(world.data_path))
        return FAIL_DATAFILE;
    world.data = load_datafile(world.data_path);
    if (!resources_usable(world.data)) {
        unload_datafile(world.data);
        world.data = nullptr;
        return FAIL_DATAFILE;
    }
    set_palette(static_cast<RGB*>(world.data[OBJ_PALETTE].dat));
    return 0;
}

template <typename F>
double milliseconds(F f)
{
    auto start = Clock::now();
    f();
    std::chrono::duration<double, std::milli> spent = Clock::now() - start;
    return spent.count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "media/kelmdata.dat";
    int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    set_color_depth(8);
    world.data_path = path;

    std::vector<double> before, by_name, now, walk, ratio, by_name_ratio;
    for (int i = 0; i < rounds; i++) {
        int old_result = 0, by_name_result = 0, new_result = 0;
        double a = milliseconds([&] { old_result = old_load_resources(); });
        unload_datafile(world.data);
        world.data = nullptr;
        double n = milliseconds([&] { by_name_result = by_name_load_resources(); });
        unload_datafile(world.data);
        world.data = nullptr;
        double b = milliseconds([&] { new_result = load_resources(); });
        unload_datafile(world.data);
        world.data = nullptr;
        if (old_result != 0 || by_name_result != 0 || new_result != 0) {
            std::fprintf(stderr, "bench_startup: %s does not load\n", path);
            return 1;
        }
        walk.push_back(milliseconds([&] { datafile_intact(path); }));
        before.push_back(a);
        by_name.push_back(n);
        now.push_back(b);
        ratio.push_back(b / a);
        by_name_ratio.push_back(b / n);
    }
    std::printf("resource step with %s, median of %d rounds:\n", path, rounds);
    std::printf("  before (headers only, load, object table): %8.3f ms\n", median(before));
    std::printf("  by name (whole walk, load by name, checks): %7.3f ms\n", median(by_name));
    std::printf("  now (read once, walk, load those bytes):   %8.3f ms\n", median(now));
    std::printf("  now / before, median of the pairs:         %8.3f\n", median(ratio));
    std::printf("  now / by name, median of the pairs:        %8.3f\n", median(by_name_ratio));
    std::printf("  the walk alone:                            %8.3f ms\n", median(walk));
    return 0;
}
