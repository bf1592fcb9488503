// The wall's shape in play, through kelm-sim: the aim frame grows and shrinks as the
// defender walks over the stretches, and only from high up can he reach the bonus
// walker at the bottom of the field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "castle.h"
#include "sim_support.h"

namespace {

// The easiest row, no attacker spawned, the defender standing still at x.
std::string standing_at(double x, int answer = 4)
{
    return "answer " + std::to_string(answer) + "\nset spawn_countdown 100000\nset player_x " + std::to_string(x) +
           "\nset player_target_x " + std::to_string(x) + "\ntick\n";
}

// How deep the aim reaches from a wall top on this row.
int aim_bottom_from(int row)
{
    return 267 - row;
}

}  // namespace

TEST(WallPlay, TheAimFrameFollowsTheStretchesAsTheDefenderWalksTheWall)
{
    std::string script = standing_at(WALK_LEFT) + "key RIGHT 1\n";
    for (int i = 0; i < 150; i++)
        script += "tick 10\ndump\n";
    SimRun run = run_sim(script);
    ASSERT_EQ(run.status, 0) << run.err;
    // The depths the frame rests at for a few dumps running: one per stretch, the
    // stairs between them passed in a tread or two.
    std::vector<int> rests;
    int last = -1, held = 0;
    double x = 0.0;
    for (int n = 0; !dump_line(run.out, n).empty(); n++) {
        const nlohmann::json d = dump_at(run.out, n);
        int bottom = d["aim_bottom"];
        // Depth and width come from the same wall row: they grow and shrink together.
        EXPECT_EQ(bottom - d["aim_half_width"].get<int>(), 267 - 155) << d;
        held = bottom == last ? held + 1 : 0;
        if (held == 1)
            rests.push_back(bottom);
        last = bottom;
        x = d["player_x"];
    }
    EXPECT_EQ(x, WALK_RIGHT) << "the walk ends at the wall's east end";
    const std::vector<int> expected = {aim_bottom_from(WEST_CURTAIN_ROW), aim_bottom_from(TOWER_ROW),
                                       aim_bottom_from(GALLERY_ROW), aim_bottom_from(EAST_TOWER_ROW),
                                       aim_bottom_from(EAST_CURTAIN_ROW)};
    EXPECT_EQ(rests, expected);
    EXPECT_GE(aim_bottom_from(TOWER_ROW), 224) << "from the west tower the frame reaches the walker's feet";
}

// The walker's feet are on row 224 and his arrow box 16 rows tall; he walks a quarter
// pixel a tick, and the arrow takes about a hundred ticks to come down to him from a
// tower, so he is set off 25 pixels short of the point aimed at. Only the high
// tower's frame reaches down to him.
TEST(WallPlay, AnArrowFromTheHighTowerHitsTheWalkerAndFromLowerStretchesNoneIsFired)
{
    struct Case {
        const char* stretch;
        int player_x;
        int aim_x;
        bool fires;
    };
    const Case cases[] = {
        {"west tower, walker in the west", (STRETCHES[WEST_TOWER].left + STRETCHES[WEST_TOWER].right) / 2, 40, true},
        {"west tower, walker in the middle", (STRETCHES[WEST_TOWER].left + STRETCHES[WEST_TOWER].right) / 2, 200, true},
        {"east tower, walker in the east", (STRETCHES[EAST_TOWER].left + STRETCHES[EAST_TOWER].right) / 2, 280, false},
        {"gallery, walker below", 160, 160, false},
        {"west curtain", 90, 40, false},
        {"east curtain", 230, 280, false},
    };
    const int answer = 2, score_factor = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stretch);
        std::string aim = std::to_string(c.aim_x) + " 220 ";
        SimRun run = run_sim(standing_at(c.player_x, answer) + "set walker_x " + std::to_string(c.aim_x - 25) +
                             "\nmouse " + aim + "1\ntick\nmouse " + aim + "0\ndump\ntick 120\ndump\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json fired = dump_at(run.out, 0), later = dump_at(run.out, 1);
        EXPECT_EQ(fired["arrow_ammo"], c.fires ? 2047 : 2048);
        EXPECT_EQ(later["walker_hit"], c.fires ? 1 : 0);
        EXPECT_EQ(later["score"], c.fires ? 500 * score_factor : 0);
    }
}

// Shots reach further than the frame: an arrow strikes the walker's box on its way
// down, and a blast reaches 32 pixels for as long as it burns. The walker is sent
// to arrive under the defender as the shot comes down at the frame's bottom row,
// straight below him. From the east tower the frame ends above the walker's box,
// yet an arrow catches its top; from the west curtain a bomb reaches him; from the
// gallery a bomb comes down 33 rows above his feet, just out of reach.
// (docs/measurements.md: the reach table of tools/dev/sim/aim_reach.py.)
TEST(WallPlay, ShotsReachTheWalkerBeyondTheFrame)
{
    struct Case {
        const char* what;
        int stretch;
        bool bomb;
        bool hits;
    };
    const Case cases[] = {
        {"east tower, arrow", EAST_TOWER, false, true},
        {"west tower, arrow", WEST_TOWER, false, true},
        {"west curtain, arrow", WEST_CURTAIN, false, false},
        {"west curtain, bomb", WEST_CURTAIN, true, true},
        {"gallery, bomb", GALLERY, true, false},
        {"east curtain, bomb", EAST_CURTAIN, true, false},
    };
    const double walker_step = 0.25, launch_height = 8.0, blast_ticks = 4 * 21;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Stretch& s = STRETCHES[c.stretch];
        const int x = (s.left + s.right) / 2, bottom = aim_bottom_from(s.row);
        const double speed = c.bomb ? 0.6 : 2.0;
        const int flight = static_cast<int>((bottom - (s.row - launch_height)) / speed);
        const std::string aim = std::to_string(x) + " " + std::to_string(bottom) + " ";
        SimRun run = run_sim(standing_at(x) + "set weapon " + (c.bomb ? "2" : "0") + "\nset walker_x " +
                             std::to_string(x - walker_step * flight) + "\nmouse " + aim + "1\ntick\nmouse " + aim +
                             "0\ndump\ntick " + std::to_string(flight + static_cast<int>(blast_ticks)) + "\ndump\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json fired = dump_at(run.out, 0), later = dump_at(run.out, 1);
        ASSERT_EQ(fired[c.bomb ? "bomb_ammo" : "arrow_ammo"], c.bomb ? 511 : 8191) << "the shot left";
        EXPECT_EQ(later["score"], c.hits ? 500 : 0);
    }
}
