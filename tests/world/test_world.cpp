// The World's shared conversions: pixels from positions, rectangles, wall rows.
#include <gtest/gtest.h>

#include "present/figures.h"
#include "support.h"

TEST(World, ToPixelFloorsThroughFixedPoint)
{
    struct Case {
        double v;
        int pixel;
    } cases[] = {
        {0.0, 0}, {159.75, 159}, {-0.25, -1}, {-10.0, -10}, {-0.000001, 0},   // rounds to 0 in 16.16 first
        {319.9999999, 320}, {1e9, 32767}, {-1e9, -32768},
    };
    for (const Case& c : cases)
        EXPECT_EQ(to_pixel(c.v), c.pixel) << c.v;
}

TEST(World, InRectIsInclusiveOnAllFourSides)
{
    struct Case {
        double x, y;
        bool in;
    } cases[] = {
        {148, 111, true}, {179, 134, true}, {148, 134, true}, {179, 111, true}, {160, 120, true},
        {147.999, 120, false}, {179.001, 120, false}, {160, 110.999, false}, {160, 134.001, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(in_rect(148, 111, 179, 134, c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST(World, WallRowsNeverReadOutsideTheRow)
{
    fresh_world();
    // A different row in every column near the ends, so that a read one column in shows.
    for (int k = 0; k < 320; k++)
        world.wall_y[k] = k % 97;
    struct Case {
        double player_x;
        int row;
    } cases[] = {
        {160.0, 63}, {12.99, 12}, {0.0, 0}, {-0.5, 0}, {-1e12, 0},
        {318.99, 27}, {319.0, 28}, {319.5, 28}, {400.0, 28}, {1e12, 28},
    };
    for (const Case& c : cases) {
        world.player_x = c.player_x;
        EXPECT_EQ(defender_wall_y_truncated(), c.row) << c.player_x;
    }
    struct Column {
        int column, row;
    } columns[] = {{-5, 0}, {0, 0}, {1, 1}, {318, 27}, {319, 28}, {320, 28}};
    for (const Column& c : columns)
        EXPECT_EQ(wall_y_clamped(c.column), c.row) << c.column;
}
