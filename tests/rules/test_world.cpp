// The World's shared conversions: pixels from positions, rectangles, wall rows.
#include <gtest/gtest.h>

#include "support.h"

// Values are rounded to the nearest 1/65536 before the floor, so 319.9999999 becomes 320, while
// -0.25 goes down to -1. Values too large for 16.16 stop at its end pixels.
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

// The comparison is on the unrounded position: 179.001 is outside, though its pixel would be 179.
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
    // Four columns share each row, so the row tells which columns were read: 160 / 4 = 40, and 319
    // / 4 = 79 marks the right end.
    for (int k = 0; k < 320; k++)
        world.wall_y[k] = k / 4;
    struct Case {
        double player_x;
        int row;
    } cases[] = {
        {160.0, 40}, {12.99, 3}, {-0.5, 0}, {-1e12, 0}, {319.5, 79}, {400.0, 79}, {1e12, 79},
    };
    for (const Case& c : cases) {
        world.player_x = c.player_x;
        EXPECT_EQ(defender_wall_y(), c.row) << c.player_x;
    }
    // Columns off either end read the nearest end column.
    EXPECT_EQ(wall_y_at(-5), 0);
    EXPECT_EQ(wall_y_at(320), 79);
}
