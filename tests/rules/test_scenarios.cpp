// Whole ticks through kelm-sim: the timelines that span many ticks and several
// rules at once, and the determinism of a recorded game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "sim_support.h"

namespace {

// Every script starts the same: the hardest row (answer 1), and no attacker spawned on its own.
const char* const start = "answer 1\nset spawn_countdown 100000\n";

using Json = nlohmann::json;

double slot_number(const Json& dump, const char* pool, int slot, const char* field)
{
    return slot_of(dump, pool, slot).at(field).get<double>();
}

}  // namespace

// Each case starts something in tick 1 and says what still holds at the end of its
// last tick and what has changed one tick later.
TEST(RulesScenario, TimelinesEndInTheTickTheyShould)
{
    struct Case {
        const char* name;
        std::string setup;
        int last_tick;
        std::function<void(const Json&)> still;   // checked after last_tick
        std::function<void(const Json&)> after;   // checked after last_tick + 1
    };
    const Case cases[] = {
        {"a bomb bursting in tick t leaves its explosion 83 ticks",
         "shot 0 x=100 y=150 target_x=100 target_y=150.5 dir_x=0 dir_y=1 type=2 state=0\n", 83,
         [](const Json& d) {
             EXPECT_EQ(slot_number(d, "explosions", 0, "frame"), 3);
             EXPECT_EQ(slot_number(d, "explosions", 0, "frame_timer"), 0);
         },
         [](const Json& d) { EXPECT_EQ(d["explosions"], Json::array()); }},
        {"an attacker shot in tick T is freed and scored in tick T+43",
         "enemy 0 x=100 y=150 state=0 anim_timer=20\n"
         "shot 0 x=100 y=138 target_x=100 target_y=200 dir_x=0 dir_y=1 type=0 state=0\n",
         43,
         [](const Json& d) {
             EXPECT_EQ(slot_number(d, "enemies", 0, "state"), 6);
             EXPECT_EQ(slot_number(d, "enemies", 0, "frame"), 3);
             EXPECT_EQ(d["score"], 0);
         },
         [](const Json& d) {
             EXPECT_EQ(d["enemies"], Json::array());
             EXPECT_EQ(d["score"], 10 * 8);
         }},
        {"an attacker flung in tick T walks again at the end of tick T+47",
         // The blast is in its last tick, so only the fling of tick 1 counts, and the
         // attacker flies on the push vector its slot already held.
         "enemy 0 x=100 y=188 state=0 anim_timer=20 push_dx=0.5\n"
         "explosion 0 x=100 y=150 frame=3 frame_timer=1 state=0\n",
         47,
         [](const Json& d) {
             EXPECT_EQ(slot_number(d, "enemies", 0, "state"), 3);
             EXPECT_EQ(slot_number(d, "enemies", 0, "lift"), 0);
             EXPECT_EQ(slot_number(d, "enemies", 0, "x"), 100 + 45 * 0.5);
             EXPECT_EQ(slot_number(d, "enemies", 0, "y"), 188);
         },
         [](const Json& d) {
             EXPECT_EQ(slot_number(d, "enemies", 0, "state"), 0);
             EXPECT_EQ(slot_number(d, "enemies", 0, "x"), 100 + 45 * 0.5);
             EXPECT_EQ(slot_number(d, "enemies", 0, "y"), 188);
         }},
        {"a walker hit in tick t is back and walking in tick t+44",
         // No other draw comes before the walker's return here, so its side is the
         // parity of the first number after the seed.
         "srand 7\nset walker_x 100\n"
         "shot 0 x=100 y=208 target_x=100 target_y=239 dir_x=0 dir_y=1 type=0 state=0\n",
         44,
         [](const Json& d) {
             EXPECT_EQ(d["walker_hit"], 1);
             EXPECT_EQ(d["walker_frame"], 3);
             EXPECT_EQ(d["walker_x"], 100.25);
             EXPECT_EQ(d["score"], 500 * 8);
         },
         [](const Json& d) {
             EXPECT_EQ(d["walker_hit"], 0);
             EXPECT_EQ(d["walker_frame"], 0);
             srand(7);
             bool left_side = rand() % 2 == 0;
             EXPECT_EQ(d["walker_x"], left_side ? -15.75 : 336.25);
             EXPECT_EQ(d["walker_dir"], left_side ? 0 : 1);
         }},
        {"an arrow landing in tick t lies until tick t+15",
         "shot 0 x=100 y=150 target_x=100 target_y=151 dir_x=0 dir_y=1 type=0 state=0\n", 16,
         [](const Json& d) {
             EXPECT_EQ(slot_number(d, "shots", 0, "state"), 1);
             EXPECT_EQ(slot_number(d, "shots", 0, "linger"), 0);
         },
         [](const Json& d) { EXPECT_EQ(d["shots"], Json::array()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = std::string(start) + c.setup + "tick " + std::to_string(c.last_tick) +
                             "\ndump\ntick\ndump\n";
        SimRun run = run_sim(script);
        ASSERT_EQ(run.status, 0) << run.err;
        const Json still = dump_at(run.out, 0);
        const Json after = dump_at(run.out, 1);
        ASSERT_EQ(still["tick"], c.last_tick);
        ASSERT_EQ(after["tick"], c.last_tick + 1);
        c.still(still);
        c.after(after);
    }
}

// A played game: the defender walks, fires arrows and bombs into the attackers'
// path and switches weapons, with attackers spawning fast.
static std::string busy_game()
{
    std::string s = "answer 3\nset spawn_interval 20\n";
    for (int round = 0; round < 40; round++) {
        s += "mouse " + std::to_string(100 + round * 3) + " 60 1\ntick 5\n";   // walk
        s += "mouse " + std::to_string(120 + (round * 37) % 90) + " " + std::to_string(140 + (round * 23) % 50) +
             " 1\ntick 60\n";                                                   // fire
        if (round % 3 == 0)
            s += "key SPACE 1\ntick\nkey SPACE 0\n";
        s += "mouse 0 0 0\ntick 10\ndump\n";
    }
    return s;
}

TEST(RulesScenario, SameScriptGivesTheSameGameWithAndWithoutSound)
{
    for (const char* args : {"", "--sound"}) {
        SCOPED_TRACE(args);
        SimRun first = run_sim(busy_game(), args);
        SimRun second = run_sim(busy_game(), args);
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(first.out, second.out);
        // The game has to have happened: attackers came, some died, points were made.
        const Json last = dump_at(first.out, 39);
        EXPECT_GT(last["score"], 0);
        EXPECT_LT(last["arrow_ammo"], 4096);
        EXPECT_LT(last["bomb_ammo"], 256);
        EXPECT_NE(last["enemies"], Json::array());
        if (std::string(args) == "--sound") {
            EXPECT_NE(first.out.find("\"sample\":36"), std::string::npos) << "a death cue";
        }
    }
}
