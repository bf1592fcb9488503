// The two pictures the game never shows but walks by: the ground map (speeds, the
// wall walk) and the route map (a heading 0..7 under every foot point).
#pragma once

#include "layout/layout.h"
#include "resource_kinds.h"

// Masonry, where nobody walks; any code but the walking ones and the wall top would do.
constexpr uint8_t GROUND_MASONRY = 4;

Picture make_ground_map(const Picture& terrain);
Picture make_route_map(const Picture& terrain);
