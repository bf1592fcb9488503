// Where things are and what the resource file holds: every number that the game and
// the resource generator must agree on, each under one name. The generator draws the
// pictures and paints the maps from these; the game walks, aims and draws by them.
// Field pixels, x to the right, y downward.
#pragma once

#include "layout/resource_table.h"

// The field, which is also the back buffer every frame is composed in, and the
// window that shows it with every pixel as a 2x2 block.
constexpr int FIELD_W = 320;
constexpr int FIELD_H = 240;
constexpr int WINDOW_SCALE = 2;
constexpr int WINDOW_W = WINDOW_SCALE * FIELD_W;
constexpr int WINDOW_H = WINDOW_SCALE * FIELD_H;

// Palette indices the game draws with by number; 0 is see-through in every picture.
constexpr int COLOR_CLEAR = 0;
constexpr int COLOR_LIGHT = 1;      // text, dialog boxes, flying arrows
constexpr int COLOR_DARK = 4;       // text outline, box borders, landed arrows
constexpr int COLOR_AIM = 7;        // aim-zone frame
constexpr int COLOR_SKY = 39;
constexpr int COLOR_RIPPLE = 107;   // water line under a wading attacker
constexpr int COLOR_SHADOW = 118;   // shadow of an airborne attacker

// Headings: the values of the route map under an attacker's feet, and the rows of
// its walking pictures. 0 is east, then clockwise in eighths; north is up the screen,
// toward the castle. A step of length s moves by s times these on each axis.
enum {
    HEADING_EAST = 0,
    HEADING_SOUTHEAST = 1,
    HEADING_SOUTH = 2,
    HEADING_SOUTHWEST = 3,
    HEADING_WEST = 4,
    HEADING_NORTHWEST = 5,
    HEADING_NORTH = 6,
    HEADING_NORTHEAST = 7,
    HEADING_COUNT = 8,
};
constexpr int HEADING_DX[HEADING_COUNT] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int HEADING_DY[HEADING_COUNT] = {0, 1, 1, 1, 0, -1, -1, -1};

// Every moving figure runs through this many pictures, one after another in the
// resource file: the attacker walking (for each heading) and dying, the bonus
// walker walking and hit, the explosion.
constexpr int FIGURE_FRAMES = 4;
static_assert(object_row(OBJ_WALKER_WALK).count == FIGURE_FRAMES, "the walker's walking cycle");
static_assert(object_row(OBJ_WALKER_HIT).count == FIGURE_FRAMES, "the walker's hit cycle");
static_assert(object_row(OBJ_EXPLOSION).count == FIGURE_FRAMES, "the explosion");
static_assert(object_row(OBJ_ENEMY_DYING).count == FIGURE_FRAMES, "the attacker's dying");
static_assert(object_row(OBJ_ENEMY_WALK).count == HEADING_COUNT * FIGURE_FRAMES, "a walk for every heading");

// Ground codes. One picture serves three readings, so a code means something only
// where it is read: under an attacker's feet, along the wall's top rows, in row 0.
constexpr int GROUND_PLAIN = 0;
constexpr int GROUND_SLOW = 1;
constexpr int GROUND_SLOWER = 2;
constexpr int GROUND_WATER = 3;
constexpr int GROUND_WALL_TOP = 5;
// In row FAST_STRETCH_ROW, code GROUND_FAST_STRETCH marks where the defender walks faster.
constexpr int GROUND_FAST_STRETCH = 1;
constexpr int FAST_STRETCH_ROW = 0;
// The wall top is looked for in rows 0 to this one of every column.
constexpr int WALL_SCAN_LAST_ROW = 84;

// How fast an attacker walks on each ground, in pixels per tick, and how far the
// river carries it east every tick it wades.
constexpr double SPEED_PLAIN = 0.5;
constexpr double SPEED_SLOW = 0.125;
constexpr double SPEED_SLOWER = 0.0625;
constexpr double SPEED_WATER = 0.03175;
constexpr double WATER_DRIFT = 0.0625;

// The wall's foot: the field begins on this row. Flung attackers cannot be pushed
// north of it, onto the wall.
constexpr int WALL_FOOT = 134;

// The pointer above this row walks the defender; from the aim zone's top row down it aims.
constexpr int WALK_BAND_END = 128;
constexpr int AIM_TOP = 129;

// Attackers batter the door while their feet are in this rectangle (inclusive), and
// the game is lost when one of them reaches the treasury's (inclusive).
constexpr int DOOR_LEFT = 148;
constexpr int DOOR_TOP = 111;
constexpr int DOOR_RIGHT = 179;
constexpr int DOOR_BOTTOM = 134;
constexpr int TREASURY_LEFT = 270;
constexpr int TREASURY_TOP = 122;
constexpr int TREASURY_RIGHT = 281;
constexpr int TREASURY_BOTTOM = 133;

// Where the broken door's two pictures go: the doorway under the attackers going
// in, the arch over them.
constexpr int DOORWAY_X = 146;
constexpr int DOORWAY_Y = 107;
constexpr int ARCH_X = 149;
constexpr int ARCH_Y = 105;

// The pointer picture's hot spot, on both axes.
constexpr int POINTER_FOCUS = 13;

// The weapon icons are drawn as square blocks of this size.
constexpr int ICON_SIZE = 32;
