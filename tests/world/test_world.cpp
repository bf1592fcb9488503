// The World's shared conversions: pixels from positions, rectangles, wall rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "support.h"

// Values are rounded to the nearest 16.16 step before the floor: 319.9999999 times 65536 rounds up
// to exactly 320 * 65536, hence 320 and not 319, while -0.25 floors to -1. Results too large for
// 16 signed bits stop at the nearer limit.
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
    // The corners count as inside. The misses are by 0.001, so positions must be compared
    // unrounded: 179.001 cut to 179 would pass.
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
    struct Column {
        int column, row;
    } columns[] = {{-5, 0}, {0, 0}, {1, 1}, {318, 27}, {319, 28}, {320, 28}};
    for (const Column& c : columns)
        EXPECT_EQ(wall_y_clamped(c.column), c.row) << c.column;
}

// Start-up binds a handle for exactly the objects whose rows are BOUND (the
// maps, the cloud, the icons, the defender, the doorway, the arch, the bomb, the
// fonts, the music and the samples today) and takes every other object from the
// loaded array at the moment of use: an object swapped in the array after the
// binding shows only for the bound ones.
TEST(World, StartUpBindsTheHandlesItKeepsAndLooksTheRestUp)
{
    fresh_world();
    int bound = 0;
    for (int i = 0; i < OBJ_COUNT; i++) {
        if (obj_is_spare(i))
            continue;
        SCOPED_TRACE(std::string("object ") + std::to_string(i) + " (" + object_row(i).name + ")");
        const bool keeps = object_row(i).binding == BOUND;
        bound += keeps;
        void* real = world.data[i].dat;
        EXPECT_EQ(object_data(i), real);
        int stand_in = 0;
        world.data[i].dat = &stand_in;
        EXPECT_EQ(object_data(i), keeps ? real : &stand_in);
        world.data[i].dat = real;
    }
    EXPECT_GT(bound, 0);
    EXPECT_EQ(world.route_map, world.data[OBJ_ROUTE_MAP].dat);
    EXPECT_EQ(world.ground_map, world.data[OBJ_GROUND_MAP].dat);
}

// Every index of the file is spare or in exactly one row; the rows' frames are
// the figures' own, and each frame of a row answers with its row.
TEST(World, TheObjectTableCoversTheFileButItsSpares)
{
    for (int i = 0; i < OBJ_COUNT; i++) {
        int rows = 0;
        for (const ObjectRow& row : OBJECT_ROWS)
            rows += row.index <= i && i < row.index + row.count;
        EXPECT_EQ(rows, obj_is_spare(i) ? 0 : 1) << "object " << i;
        if (!obj_is_spare(i)) {
            const ObjectRow& row = object_row(i);
            EXPECT_TRUE(row.index <= i && i < row.index + row.count) << "object " << i << " (" << row.name << ")";
        }
    }
    // The file ends with its highest row.
    int end = 0;
    for (const ObjectRow& row : OBJECT_ROWS)
        end = std::max(end, row.index + row.count);
    EXPECT_EQ(OBJ_COUNT, end);
    struct Frames {
        int first, count;
    } frames[] = {{OBJ_WALKER_WALK, 4}, {OBJ_WALKER_HIT, 4}, {OBJ_EXPLOSION, 4}, {OBJ_ENEMY_DYING, 4},
                  {OBJ_ENEMY_WALK, 32}, {OBJ_CLOUD, 1},      {OBJ_MUSIC, 1}};
    for (const Frames& f : frames) {
        EXPECT_EQ(object_row(f.first).index, f.first);
        EXPECT_EQ(object_row(f.first).count, f.count) << object_row(f.first).name;
        EXPECT_EQ(&object_row(f.first + f.count - 1), &object_row(f.first));
    }
    EXPECT_STREQ(object_row(OBJ_ENEMY_WALK + 5).name, "ENEMY_WALK");
}
