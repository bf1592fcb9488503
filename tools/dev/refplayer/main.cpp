// kelm-refplayer: plays games of the real game code with the reference player and
// prints how long they last, as a Markdown table; see docs/measurements.md.
#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "program/startup.h"
#include "refplayer.h"
#include "world/world.h"

namespace {

void usage()
{
    std::fprintf(stderr,
                 "usage: kelm-refplayer [--data FILE] [--seeds N] [--cap TICKS] [--answer N] [--games]\n"
                 "  plays N seeds (default 10) for each answer (or only answer N), steady and idle,\n"
                 "  and prints the table;\n"
                 "  --games prints every game as well\n");
}

struct Summary {
    double median, min, max;
};

// Works on its own copy, so sorting leaves the caller's order alone. The list must not be empty.
// An even count averages the two middle values: 1, 2, 4, 9 gives a median of 3, with 1 and 9 as
// the ends.
Summary summarise(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    return {median, v.front(), v.back()};
}

// "median (min-max)", or the one value when all are the same.
std::string spread(const std::vector<double>& v, const char* unit)
{
    Summary s = summarise(v);
    char text[96];
    // Compares the unrounded values, so 10.2 and 10.4 still print as a range, "10 (10-10)".
    if (s.min == s.max)
        std::snprintf(text, sizeof text, "%.0f%s", s.median, unit);
    else
        std::snprintf(text, sizeof text, "%.0f%s (%.0f-%.0f)", s.median, unit, s.min, s.max);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    int seeds = 10;
    long cap = DEFAULT_TICK_CAP;
    bool games = false;
    // Both ends are included; --answer sets them to the same number, which leaves a single pass of
    // the outer loop.
    int first_answer = 1, last_answer = 4;
    for (int i = 1; i < argc; i++) {
        // An option that needs a value but comes last fails its i + 1 < argc test and falls
        // through to the usage message.
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            world.data_path = argv[++i];
        } else if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc) {
            seeds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--cap") == 0 && i + 1 < argc) {
            cap = std::atol(argv[++i]);
        } else if (std::strcmp(argv[i], "--answer") == 0 && i + 1 < argc) {
            first_answer = last_answer = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--games") == 0) {
            games = true;
        } else {
            usage();
            return 2;
        }
    }
    // Also catches values that are not numbers, since atoi and atol turn those into 0.
    if (seeds < 1 || cap < 1 || first_answer < 1 || last_answer > 4) {
        usage();
        return 2;
    }

    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "kelm-refplayer: cannot start the library\n");
        return 1;
    }
    // Set before loading, because the library converts a datafile's bitmaps to the current colour
    // depth as it reads them.
    set_color_depth(8);
    // Made once and shared by all games: play_reference_game puts this pointer, the loaded data
    // and the data path back after it resets the world.
    world.back_buffer = create_bitmap_ex(8, FIELD_W, FIELD_H);
    if (load_resources() != 0) {
        std::fprintf(stderr, "kelm-refplayer: cannot use the resource file '%s'\n", world.data_path);
        return 1;
    }

    std::printf("| Answer | Player | Lasts, s | Score | The walker's share of it | Fire presses that shot |\n");
    std::printf("|---|---|---|---|---|---|\n");
    // Indexed by the PlayerKind value, so the order here has to match that enum.
    const char* names[2] = {"does nothing", "steady"};
    for (int answer = first_answer; answer <= last_answer; answer++)
        for (PlayerKind kind : {PLAYER_STEADY, PLAYER_IDLE}) {
            std::vector<double> seconds, scores, walker_shares;
            int presses = 0, shot = 0;
            bool capped = false;
            // The idle player never aims, so every seed plays the same game.
            int runs = kind == PLAYER_IDLE ? 1 : seeds;
            // Seeds run from 1 upwards for every answer, so the rows are compared over the same
            // set of seeds.
            for (int seed = 1; seed <= runs; seed++) {
                GameResult r = play_reference_game(answer, kind, static_cast<uint32_t>(seed), cap);
                seconds.push_back(static_cast<double>(r.ticks) / TICKS_PER_SECOND);
                scores.push_back(r.score);
                // A game without points counts as 0 rather than dividing by zero; 500 walker
                // points in a score of 2000 give 25.
                walker_shares.push_back(r.score > 0 ? 100.0 * r.walker_points / r.score : 0.0);
                // Presses are pooled over the row's games, so long games weigh more: 3 of 4 and 1
                // of 6 make 40 %, not the mean of the two shares.
                presses += r.fire_presses;
                shot += r.presses_that_shot;
                // One game stopped by the cap marks the whole row, whose times are then lower
                // bounds.
                capped |= r.capped;
                // Goes to stderr, so the table on stdout can be redirected on its own.
                if (games)
                    std::fprintf(stderr,
                                 "answer %d %s seed %d: %.1f s, score %d (walker %d hits), %d arrows, %d bombs, "
                                 "%d of %d fire presses shot%s\n",
                                 answer, names[kind], seed, static_cast<double>(r.ticks) / TICKS_PER_SECOND, r.score,
                                 r.walker_hits, r.arrows, r.bombs, r.presses_that_shot, r.fire_presses,
                                 r.capped ? " (cap)" : "");
            }
            std::printf("| %d | %s | %s%s | %s | ", answer, names[kind], spread(seconds, "").c_str(),
                        capped ? " capped" : "", spread(scores, "").c_str());
            // The idle player never presses a button, so the last two columns have nothing to
            // measure.
            if (kind == PLAYER_IDLE)
                std::printf("- | - |\n");
            else
                std::printf("%s | %.0f %% |\n", spread(walker_shares, " %").c_str(),
                            presses > 0 ? 100.0 * shot / presses : 0.0);
            // Shows each finished row at once, even when stdout is a pipe or a file.
            std::fflush(stdout);
        }
    destroy_bitmap(world.back_buffer);
    unload_datafile(world.data);
    return 0;
}
