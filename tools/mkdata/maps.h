// The two pictures the game never shows but walks by: the ground map (speeds, the
// wall walk) and the route map (a heading 0..7 under every foot point).
#pragma once

#include "objects.h"

// Ground codes as the game reads them.
constexpr uint8_t GROUND_PLAIN = 0;
constexpr uint8_t GROUND_SLOW = 1;       // in the field; in row 0: the fast stretch of the wall
constexpr uint8_t GROUND_SLOWER = 2;
constexpr uint8_t GROUND_WATER = 3;
constexpr uint8_t GROUND_MASONRY = 4;    // nobody walks there; any code but 1, 2, 3 would do
constexpr uint8_t GROUND_WALL_TOP = 5;

Picture make_ground_map(const Picture& terrain);
Picture make_route_map(const Picture& terrain);
