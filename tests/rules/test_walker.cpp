// The bonus walker's pacing, its hit frames and return, its picture.
#include <cstdlib>
#include <string>

#include "rules/walker.h"
#include "rules_fixture.h"

using WalkerTest = RulesTest;

TEST_F(WalkerTest, WalkerTurnsOnlyAfterPassingATurningPoint)
{
    struct Case {
        double x;
        int dir;
        double x_after;
        int dir_after;
    };
    const Case cases[] = {
        {335.75, 0, 336.0, 0},
        {336.0, 0, 336.25, 1},
        {336.25, 1, 336.0, 1},
        {-15.75, 1, -16.0, 1},
        {-16.0, 1, -16.25, 0},
        {-16.25, 0, -16.0, 0},
        {100.0, 0, 100.25, 0},
    };
    for (const Case& c : cases) {
        world.walker_x = c.x;
        world.walker_dir = c.dir;
        world.walker_timer = 5;
        update_walker();
        EXPECT_DOUBLE_EQ(world.walker_x, c.x_after) << c.x << " dir " << c.dir;
        EXPECT_EQ(world.walker_dir, c.dir_after) << c.x << " dir " << c.dir;
    }
}

TEST_F(WalkerTest, WalkingFramesLastTwentyOneTicksAndTheWalkerMovesInEach)
{
    // From the start of the game: frame 0 with timer 20, first change in tick 21.
    std::string frames;
    for (int tick = 1; tick <= 64; tick++) {
        update_walker();
        frames += char('0' + world.walker_frame);
    }
    EXPECT_EQ(frames, std::string(20, '0') + std::string(21, '1') + std::string(21, '2') + "33");
    EXPECT_DOUBLE_EQ(world.walker_x, -16.0 + 64 * 0.25);
}

// Hit in tick t: frames 0..3 for 11 ticks each, standing still; back at a side and
// walking in tick t + 44, the side chosen by the parity of one draw.
TEST_F(WalkerTest, HitWalkerStandsThroughItsFramesAndReturnsByParity)
{
    // A seed whose first draw brings the walker back on the side asked for.
    auto seed_for = [](bool left_side) {
        unsigned seed = 1;
        for (;; seed++) {
            srand(seed);
            if ((rand() % 2 == 0) == left_side)
                return seed;
        }
    };
    struct Case {
        bool left_side;
        int dir;
    };
    const Case cases[] = {{true, 0}, {true, 1}, {false, 0}, {false, 1}};
    for (const Case& c : cases) {
        fresh();
        unsigned seed = seed_for(c.left_side);
        srand(seed);
        rand();
        int next = rand();
        srand(seed);
        world.walker_x = 123.5;
        world.walker_dir = c.dir;
        // Tick t: the hit lands after the walker's own step.
        world.walker_hit = 1;
        world.walker_frame = 0;
        world.walker_timer = 10;
        std::string frames;
        for (int tick = 1; tick <= 43; tick++) {
            update_walker();
            frames += char('0' + world.walker_frame);
            ASSERT_DOUBLE_EQ(world.walker_x, 123.5) << "tick t+" << tick;
            ASSERT_EQ(world.walker_hit, 1) << "tick t+" << tick;
        }
        EXPECT_EQ(frames, std::string(10, '0') + std::string(11, '1') + std::string(11, '2') + std::string(11, '3'));
        update_walker();   // tick t + 44
        SCOPED_TRACE(std::string(c.left_side ? "left" : "right") + " side, dir " + std::to_string(c.dir));
        EXPECT_EQ(world.walker_hit, 0);
        EXPECT_EQ(world.walker_frame, 0);
        EXPECT_EQ(world.walker_timer, 20);
        // Coming back on the side it was heading for, it turns round at once.
        double from = c.left_side ? -16.0 : 336.0;
        double step = c.dir == 0 ? 0.25 : -0.25;
        EXPECT_DOUBLE_EQ(world.walker_x, from + step);
        bool turned = (c.left_side && c.dir == 1) || (!c.left_side && c.dir == 0);
        EXPECT_EQ(world.walker_dir, turned ? 1 - c.dir : c.dir);
        EXPECT_EQ(rand(), next) << "one draw for the side";
    }
}
