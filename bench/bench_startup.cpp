// How long the resource step of start-up takes with the real file: the walk
// through the whole file, the library's loader and the checks after it
// (load_resources), against the library's loader alone (load_datafile), which
// no change of ours can move. The two run in turn, many times; medians and
// their ratio are printed, and the walk alone.
//   build/bench_startup [media/kelmdata.dat] [rounds]
#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "datafile/check.h"
#include "program/files.h"
#include "program/startup.h"
#include "world/world.h"

namespace {

using Clock = std::chrono::steady_clock;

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

    std::vector<double> before, now, walk, ratio;
    for (int i = 0; i < rounds; i++) {
        DATAFILE* bare = nullptr;
        int result = 0;
        double a = milliseconds([&] { bare = load_datafile(path); });
        unload_datafile(bare);
        double b = milliseconds([&] { result = load_resources(); });
        unload_datafile(world.data);
        world.data = nullptr;
        if (!bare || result != 0) {
            std::fprintf(stderr, "bench_startup: %s does not load\n", path);
            return 1;
        }
        walk.push_back(milliseconds([&] { datafile_intact(path); }));
        before.push_back(a);
        now.push_back(b);
        ratio.push_back(b / a);
    }
    std::printf("resource step with %s, median of %d rounds:\n", path, rounds);
    std::printf("  the library's loader alone:              %8.3f ms\n", median(before));
    std::printf("  the step (whole walk, load, all checks): %8.3f ms\n", median(now));
    std::printf("  step / loader, median of the pairs:      %8.3f\n", median(ratio));
    std::printf("  the walk alone:                          %8.3f ms\n", median(walk));
    return 0;
}
