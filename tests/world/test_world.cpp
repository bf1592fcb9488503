// The World's shared conversions: pixels from positions, rectangles, wall rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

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
    struct Column {
        int column, row;
    } columns[] = {{-5, 0}, {0, 0}, {1, 1}, {318, 27}, {319, 28}, {320, 28}};
    for (const Column& c : columns)
        EXPECT_EQ(wall_y_clamped(c.column), c.row) << c.column;
}

// Start-up binds a handle for exactly the objects the game keeps one of (the
// maps, the cloud, the four icons, the defender, the doorway, the arch, the
// bomb, the two fonts, the music and the five samples) and takes every other
// object from the loaded array at the moment of use: an object swapped in the
// array after the binding shows only for those.
TEST(World, StartUpBindsTheHandlesItKeepsAndLooksTheRestUp)
{
    const int bound[] = {OBJ_ROUTE_MAP,     OBJ_GROUND_MAP,     OBJ_CLOUD,          OBJ_ARROW_ICON_DIM,
                         OBJ_ARROW_ICON_LIT, OBJ_BOMB_ICON_DIM, OBJ_BOMB_ICON_LIT,  OBJ_PLAYER,
                         OBJ_DOORWAY,        OBJ_DOOR_ARCH,      OBJ_BOMB,           OBJ_TEXT_FONT,
                         OBJ_OUTLINE_FONT,   OBJ_MUSIC,          OBJ_ARROW_SOUND,    OBJ_BOMB_SOUND,
                         OBJ_BLAST_SOUND,    OBJ_DEATH_SOUND,    OBJ_WALKER_SOUND};
    fresh_world();
    for (int i = 0; i < OBJ_COUNT; i++) {
        if (obj_is_spare(i))
            continue;
        SCOPED_TRACE("object " + std::to_string(i));
        const bool keeps = std::find(std::begin(bound), std::end(bound), i) != std::end(bound);
        void* real = world.data[i].dat;
        EXPECT_EQ(object_data(i), real);
        int stand_in = 0;
        world.data[i].dat = &stand_in;
        EXPECT_EQ(object_data(i), keeps ? real : &stand_in);
        world.data[i].dat = real;
    }
    EXPECT_EQ(world.route_map, world.data[OBJ_ROUTE_MAP].dat);
    EXPECT_EQ(world.ground_map, world.data[OBJ_GROUND_MAP].dat);
}

// The spare entries are exactly the four the file keeps free; every other index
// belongs to one row of the table, and the rows' frames are the figures' own.
TEST(World, TheObjectTableCoversTheFileButItsFourSpares)
{
    int spares = 0;
    for (int i = 0; i < OBJ_COUNT; i++)
        spares += obj_is_spare(i);
    EXPECT_EQ(spares, 4);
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
