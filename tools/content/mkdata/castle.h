// Where the castle's parts are drawn and painted into the maps: the picture and the
// ground map are made from these, so they agree. What the game itself relies on
// (the field, the door, the treasury, the wall's foot...) is in the game's layout.
// Field pixels, x to the right, y downward.
#pragma once

#include "layout/layout.h"
#include "sprites.h"

// The wall walk: stretches at different heights joined by stairs. The higher the
// stretch the defender stands on, the deeper and wider his aim reaches, so the shape
// of the walk is the shape of the play. The defender's feet stand on the row above
// walk_row(x), which is the ground map's code-5 row in every column he walks, from
// WALK_LEFT to WALK_RIGHT.
constexpr int WALL_LEFT = 18;
constexpr int WALL_RIGHT = 301;

// The walk rows of the stretches, and what the HUD and the dialog leave for them:
// the defender's picture (16x24, centred on his column, standing on the walk row)
// never meets the weapon icons and their counts (columns 0-95, rows 0-42) nor the
// score and door texts (columns 197-310, rows 0-22), and in the dialog, where he
// stands over the gate, he is clear of both boxes beside the answer's tail.
// The west tower is the one high stretch: from it the aim takes in the bonus
// walker's whole box. The gallery over the gate is low, between the question box
// and the answer box; the east tower, a stretch lower than the west one, stands
// where the texts above it leave room. The curtains are low: as low as they can be
// while the aim from the west curtain's end by the stair still spans the whole
// door, and high enough that the defender stands clear below the weapon icons.
constexpr int TOWER_ROW = 36;
constexpr int EAST_TOWER_ROW = 56;
constexpr int GALLERY_ROW = 76;
constexpr int WEST_CURTAIN_ROW = 68;
constexpr int EAST_CURTAIN_ROW = WALL_SCAN_LAST_ROW;

enum StretchKind { STRETCH_CURTAIN, STRETCH_TOWER, STRETCH_GALLERY };

// The level tops, west to east; stairs fill the columns between two of them. The
// west curtain ends at the last column where the stair up from it would still bring
// the defender's head into the counts' band. From the west curtain's end at 103 and
// the east curtain's start at 204 the aim spans the door.
struct Stretch {
    int left, right;   // columns, inclusive
    int row;           // walk row
    StretchKind kind;
};
enum { WEST_CURTAIN, WEST_TOWER, GALLERY, EAST_TOWER, EAST_CURTAIN, STRETCH_COUNT };
constexpr Stretch STRETCHES[STRETCH_COUNT] = {
    {WALL_LEFT, 103, WEST_CURTAIN_ROW, STRETCH_CURTAIN},
    {118, 133, TOWER_ROW, STRETCH_TOWER},
    {152, 175, GALLERY_ROW, STRETCH_GALLERY},   // over the gate
    {184, 199, EAST_TOWER_ROW, STRETCH_TOWER},
    {212, WALL_RIGHT, EAST_CURTAIN_ROW, STRETCH_CURTAIN},
};

// Stairs: treads STAIR_TREAD columns wide, each STAIR_RISE rows (a sixth of the
// defender's height) above the last, so that crossing one he is drawn a step higher,
// never a jump.
constexpr int STAIR_TREAD = 2;
constexpr int STAIR_RISE = 4;

// Columns of stair between two stretches whose walk rows are these.
constexpr int stair_width(int from_row, int to_row)
{
    int rise = from_row > to_row ? from_row - to_row : to_row - from_row;
    return STAIR_TREAD * ((rise + STAIR_RISE - 1) / STAIR_RISE - 1);
}

constexpr bool stairs_fit()
{
    for (int i = 0; i + 1 < STRETCH_COUNT; i++)
        if (STRETCHES[i + 1].left - STRETCHES[i].right - 1 != stair_width(STRETCHES[i].row, STRETCHES[i + 1].row))
            return false;
    return STRETCHES[0].left == WALL_LEFT && STRETCHES[STRETCH_COUNT - 1].right == WALL_RIGHT;
}
static_assert(stairs_fit(), "the stretches and the stairs between them make one unbroken walk");

// The stretch a wall column belongs to, or -1 on a stair or off the wall.
constexpr int stretch_at(int x)
{
    for (int i = 0; i < STRETCH_COUNT; i++)
        if (x >= STRETCHES[i].left && x <= STRETCHES[i].right)
            return i;
    return -1;
}

// The walk row of a wall column; -1 off the wall.
constexpr int walk_row(int x)
{
    for (int i = 0; i < STRETCH_COUNT; i++) {
        const Stretch& s = STRETCHES[i];
        if (x >= s.left && x <= s.right)
            return s.row;
        if (i + 1 < STRETCH_COUNT && x > s.right && x < STRETCHES[i + 1].left) {
            int rise = STAIR_RISE * ((x - s.right - 1) / STAIR_TREAD + 1);
            return STRETCHES[i + 1].row < s.row ? s.row - rise : s.row + rise;
        }
    }
    return -1;
}

constexpr bool walk_within_scan()
{
    for (int x = WALL_LEFT; x <= WALL_RIGHT; x++)
        if (walk_row(x) < 0 || walk_row(x) > WALL_SCAN_LAST_ROW)
            return false;
    return true;
}
static_assert(walk_within_scan(), "the game looks for the wall top no lower than this");

// The wooden gallery and its wooden stairs down from both towers, where the defender
// walks faster.
constexpr int FAST_LEFT = STRETCHES[WEST_TOWER].right + 1;
constexpr int FAST_RIGHT = STRETCHES[EAST_TOWER].left - 1;

// The parapet in front of the walk, in rows above the walk row: the merlons (and the
// gallery's posts) reach MERLON_H rows up, the low wall between them SILL_H rows, the
// gallery's planking GALLERY_PARAPET_H rows. The defender's feet are wider than a
// stair's tread, so the stairs' parapet hides him to the waist: his feet never show
// over the lower treads beside him.
constexpr int MERLON_H = 11;
constexpr int SILL_H = 4;
constexpr int GALLERY_PARAPET_H = 7;
constexpr int STAIR_PARAPET_H = 10;

// The corner towers stand beyond the walk at both ends.
constexpr int CORNER_TOWER_TOP = 38;
constexpr int LEFT_TOWER_RIGHT = WALL_LEFT - 1;
constexpr int RIGHT_TOWER_LEFT = WALL_RIGHT + 1;

// The columns the defender walks: the wall, less half his width at either end, so
// that the corner towers, drawn over him, never cut into his figure.
constexpr int WALK_LEFT = LEFT_TOWER_RIGHT + 1 + ENEMY_W / 2;
constexpr int WALK_RIGHT = RIGHT_TOWER_LEFT - ENEMY_W / 2;

// The top row of the castle's masonry in a column, below the sky.
constexpr int castle_top(int x)
{
    return x >= WALL_LEFT && x <= WALL_RIGHT ? walk_row(x) - MERLON_H : CORNER_TOWER_TOP;
}

// The gate: a round-arched opening, and the two pictures the game lays over it once
// the door is broken: the doorway under the attackers going in, and the arch with the
// masonry in front of the hall over them.
constexpr int GATE_LEFT = 152;      // first open column
constexpr int GATE_RIGHT = 175;     // last open column
constexpr int GATE_SPRING = 120;    // row where the round arch springs from the jambs
constexpr int GATE_BOTTOM = 133;    // threshold row
constexpr int GATE_RING = 4;        // thickness of the arch stones
constexpr int DOORWAY_W = 36;
constexpr int DOORWAY_H = 28;

// Inside: the gate passage turns east into a vaulted hall behind an arcade, which
// leads to the treasury door an attacker must reach to end the game.
constexpr int HALL_LEFT = GATE_RIGHT + 1;
constexpr int HALL_FLOOR_TOP = 118;   // the hall floor an attacker walks on
constexpr int HALL_TOP = 96;          // the top of the arcade's arches
constexpr int ARCADE_LEFT = 186;      // first pier
constexpr int ARCADE_BAYS = 4;
constexpr int PIER_W = 4;
constexpr int BAY_W = 21;
constexpr int ARCADE_SPRING = 108;    // row where the arcade's arches spring
constexpr int HALL_RIGHT = ARCADE_LEFT + ARCADE_BAYS * (PIER_W + BAY_W) + PIER_W - 1;
constexpr int TREASURY_ROOM_LEFT = 267;    // the treasury room as drawn, around the goal
constexpr int TREASURY_ROOM_RIGHT = 284;

// The arch picture reaches from the gate to the end of the hall: every pier and jamb
// that an attacker inside walks behind.
constexpr int ARCH_W = HALL_RIGHT + 1 - ARCH_X;
constexpr int ARCH_H = WALL_FOOT - ARCH_Y;
