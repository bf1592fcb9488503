// The wall scan: where the castle wall's top is, column by column, from the ground map.
#include <gtest/gtest.h>

#include "rules/wall.h"
#include "support.h"

TEST(WallScan, FindsTheFirstRunOfWallColumns)
{
    fresh_world();
    auto run = [](int first, int last, int row, BITMAP* map) {
        for (int k = first; k <= last; k++)
            putpixel(map, k, row, 5);
    };

    {   // a wall from column 40 to 279
        BITMAP* map = make_map(320, 240, 0);
        run(40, 279, 30, map);
        world.ground_map = map;
        scan_wall();
        EXPECT_EQ(world.wall_min_x, 40.0);
        EXPECT_EQ(world.wall_max_x, 279.0);
        EXPECT_EQ(world.wall_y[39], -1);
        EXPECT_EQ(world.wall_y[40], 30);
        EXPECT_EQ(world.wall_y[279], 30);
        EXPECT_EQ(world.wall_y[280], -1);
    }
    {   // the whole width; a second row of fives lower down loses to the topmost
        BITMAP* map = make_map(320, 240, 0);
        run(0, 319, 50, map);
        run(0, 319, 30, map);
        putpixel(map, 7, 0, 5);
        world.ground_map = map;
        scan_wall();
        EXPECT_EQ(world.wall_min_x, 0.0);
        EXPECT_EQ(world.wall_max_x, 319.0);
        EXPECT_EQ(world.wall_y[6], 30);
        EXPECT_EQ(world.wall_y[7], 0);
        EXPECT_EQ(world.wall_y[319], 30);
    }
    {   // the lowest row looked at, 84, is wall; one row lower is not
        BITMAP* map = make_map(320, 240, 0);
        run(60, 70, 84, map);
        run(71, 80, 85, map);
        world.ground_map = map;
        scan_wall();
        EXPECT_EQ(world.wall_min_x, 60.0);
        EXPECT_EQ(world.wall_max_x, 70.0);
        EXPECT_EQ(world.wall_y[70], 84);
        EXPECT_EQ(world.wall_y[71], -1);
    }
    {   // a gap ends the wall: the run after it is ignored, and row 85 is not wall
        BITMAP* map = make_map(320, 240, 0);
        run(10, 99, 40, map);
        putpixel(map, 100, 85, 5);
        run(101, 200, 40, map);
        world.ground_map = map;
        scan_wall();
        EXPECT_EQ(world.wall_min_x, 10.0);
        EXPECT_EQ(world.wall_max_x, 99.0);
        EXPECT_EQ(world.wall_y[100], -1);
        EXPECT_EQ(world.wall_y[150], -1);
    }
    {   // no wall at all: every column -1, the ends stay at 0
        BITMAP* map = make_map(320, 240, 0);
        putpixel(map, 50, 85, 5);
        world.ground_map = map;
        world.wall_min_x = world.wall_max_x = 0.0;
        scan_wall();
        EXPECT_EQ(world.wall_min_x, 0.0);
        EXPECT_EQ(world.wall_max_x, 0.0);
        for (int k = 0; k < 320; k++)
            ASSERT_EQ(world.wall_y[k], -1) << k;
    }
}
