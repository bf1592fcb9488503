// Where the castle's parts are drawn and painted into the maps: the picture and the
// ground map are made from these, so they agree. What the game itself relies on
// (the field, the door, the treasury, the wall's foot...) is in the game's layout.
// Field pixels, x to the right, y downward.
#pragma once

#include "layout/layout.h"

// The wall walk. The defender's feet stand on the row above WALK_ROW, which is the
// ground map's code-5 row in every column from WALL_LEFT to WALL_RIGHT.
constexpr int WALK_ROW = 66;
static_assert(WALK_ROW <= WALL_SCAN_LAST_ROW, "the game looks for the wall top no lower than this");
constexpr int WALL_LEFT = 18;
constexpr int WALL_RIGHT = 301;
// The smooth planked stretch over the gatehouse, where the defender walks faster.
constexpr int FAST_LEFT = 116;
constexpr int FAST_RIGHT = 211;

// The parapet in front of the walk: merlons and the crenels between them.
constexpr int MERLON_TOP = 56;
constexpr int CRENEL_SILL = 69;     // top row of the low wall between merlons
constexpr int MERLON_W = 9;
constexpr int CRENEL_W = 6;

// The corner towers stand beyond the walk at both ends.
constexpr int TOWER_TOP = 38;
constexpr int LEFT_TOWER_RIGHT = WALL_LEFT - 1;
constexpr int RIGHT_TOWER_LEFT = WALL_RIGHT + 1;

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
constexpr int TREASURY_LEFT = 267;
constexpr int TREASURY_RIGHT = 284;

// The arch picture reaches from the gate to the end of the hall: every pier and jamb
// that an attacker inside walks behind.
constexpr int ARCH_W = HALL_RIGHT + 1 - ARCH_X;
constexpr int ARCH_H = WALL_FOOT - ARCH_Y;
