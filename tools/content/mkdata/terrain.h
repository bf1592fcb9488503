// What lies where on the field: the one plan that the ground map, the route map and
// the scene picture are all made from, so that they agree pixel for pixel.
#pragma once

#include <cstdint>

#include "resource_kinds.h"

enum Terrain : uint8_t {
    T_SKY,       // above the castle
    T_CASTLE,    // masonry: nobody walks here
    T_PASSAGE,   // the gate passage and the vaulted hall behind it
    T_GRASS,
    T_ROAD,
    T_MUD,       // slow
    T_BRUSH,     // slower
    T_WATER,     // the river: wading, carried east
    T_FORD,      // the river's shallows where the south road crosses: slow
    T_BRIDGE,
};

// A FIELD_W x FIELD_H grid of Terrain values.
Picture make_terrain();

// The river and road lines, for the painter's shading.
double river_distance(double x, double y);   // from the river's middle line
double road_distance(double x, double y);    // from the nearest road's middle line
double river_half_width(double x);

// Where a point lies against the nearest road's middle line: the line's direction
// there (a unit vector toward the gate), how far along the road from its start at the
// field's edge, and how far to the side, positive to the right of the direction.
struct RoadFrame {
    double ux, uy;
    double along;
    double side;
};
RoadFrame road_frame(double x, double y);
