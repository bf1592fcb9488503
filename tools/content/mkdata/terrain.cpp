/*
 * Classifies each pixel of the field as one terrain kind and measures how points lie against the
 * river and the roads. The river and roads are fixed polylines, and the ground map and the
 * exported distance functions measure against the same points, so moving a point shifts both
 * together. Above the wall foot the castle's outline decides the kind; below it make_terrain lays
 * down road or grass, then brush, mud and river, each step overriding the last. The tables are
 * constant and the file keeps no changing state of its own.
 */
#include "terrain.h"

#include <algorithm>
#include <cmath>

#include "canvas.h"
#include "castle.h"

namespace {

struct Pt {
    double x, y;
};

// The three roads run from the edges where attackers arrive to the square before the
// gate; they are drawn as lines through these points.
const Pt ROAD_WEST[] = {{-8, 214}, {22, 210}, {52, 202}, {80, 189}, {104, 172}, {126, 156}, {146, 145}, {160, 139}};
// Point order matters: road_frame takes its direction and running length from it, so reversing a
// list would flip the sign of side. The first point lies off the field so the road reaches the
// edge.
const Pt ROAD_SOUTH[] = {{138, 248}, {142, 228}, {152, 208}, {158, 188}, {160, 168}, {162, 150}, {163, 138}};
const Pt ROAD_EAST[] = {{328, 176}, {300, 176}, {272, 170}, {246, 160}, {220, 150}, {196, 143}, {172, 138}};
const double ROAD_HALF = 4.2;
// The west road crosses the river on a bridge a little wider than the road: its rails.
const double BRIDGE_RAIL = 1.5;

// The river comes in from the west and leaves across the southern edge, the way its
// current carries a wading attacker.
const Pt RIVER[] = {{-8, 148}, {18, 152}, {44, 162}, {66, 176}, {88, 190}, {112, 199}, {138, 204},
                    {164, 209}, {188, 216}, {206, 226}, {218, 238}, {224, 250}};

// The square before the gate.
const double SQUARE_X = 164, SQUARE_Y = 138, SQUARE_RX = 34, SQUARE_RY = 9;

struct Patch {
    int x, y, rx, ry;
};
const Patch MUD_PATCHES[] = {{118, 166, 9, 4}, {230, 158, 10, 4}, {56, 226, 11, 5}, {278, 206, 8, 4}};
const Patch BUSHES[] = {{20, 180, 5, 3}, {30, 186, 4, 3},  {12, 190, 4, 2},  {92, 150, 5, 3},
                        {102, 156, 3, 2}, {252, 196, 5, 3}, {264, 202, 4, 3}, {246, 205, 3, 2},
                        {300, 148, 5, 3}, {290, 153, 3, 2}, {196, 232, 5, 3}, {206, 236, 3, 2},
                        {92, 232, 4, 3},  {300, 222, 4, 3}, {36, 140, 4, 2},  {236, 140, 4, 2}};

double segment_distance(Pt a, Pt b, double x, double y)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    // Projects the point onto the line as a fraction of a to b. Neighbouring points must differ,
    // or this divides zero by zero.
    double t = ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy);
    // Clamping measures to the nearer end when the point lies past it: from (0,0)-(10,0), the
    // point (13,4) has t 1.3, cut to 1, and distance 5.
    t = std::clamp(t, 0.0, 1.0);
    double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
    return std::sqrt(ex * ex + ey * ey);
}

template <size_t N>
double line_distance(const Pt (&pts)[N], double x, double y)
{
    double best = 1e9;
    for (size_t i = 0; i + 1 < N; i++)
        best = std::min(best, segment_distance(pts[i], pts[i + 1], x, y));
    return best;
}

bool in_patch(const Patch& p, int x, int y, int salt)
{
    // A ragged edge: the same jitter on every build.
    double jitter = (hash_pick(x, y, salt, 5) - 2) * 0.08;
    // The half pixel lets the patch reach its full radius: with rx 9, an offset of 9 gives 0.90
    // when squared and 10 gives 1.11.
    double fx = double(x - p.x) / (p.rx + 0.5), fy = double(y - p.y) / (p.ry + 0.5);
    return fx * fx + fy * fy <= 1.0 + jitter;
}

bool is_hall(int x, int y)
{
    bool gate = x >= DOOR_LEFT && x <= GATE_RIGHT + 6 && y >= DOOR_TOP && y < WALL_FOOT;
    bool hall = x >= HALL_LEFT && x <= HALL_RIGHT && y >= HALL_FLOOR_TOP && y < WALL_FOOT;
    return gate || hall;
}

}  // namespace

double river_half_width(double x)
{
    // Swings between 4 and 7 pixels along x; the sine takes radians, so the width peaks near x =
    // 35 and is least near x = 105.
    return 5.5 + 1.5 * std::sin(x * 0.045);
}

double river_distance(double x, double y)
{
    return line_distance(RIVER, x, y);
}

double road_distance(double x, double y)
{
    return std::min({line_distance(ROAD_WEST, x, y), line_distance(ROAD_SOUTH, x, y), line_distance(ROAD_EAST, x, y)});
}

namespace {

template <size_t N>
void frame_on(const Pt (&pts)[N], double x, double y, double& best, RoadFrame& out)
{
    double walked = 0.0;
    for (size_t i = 0; i + 1 < N; i++) {
        Pt a = pts[i], b = pts[i + 1];
        double dx = b.x - a.x, dy = b.y - a.y;
        double length = std::sqrt(dx * dx + dy * dy);
        double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (length * length), 0.0, 1.0);
        double ex = x - (a.x + t * dx), ey = y - (a.y + t * dy);
        double d = std::sqrt(ex * ex + ey * ey);
        // best carries over between calls, so a later road replaces the frame only when strictly
        // nearer; a tie keeps the earlier one.
        if (d < best) {
            best = d;
            out.ux = dx / length;
            out.uy = dy / length;
            // walked holds the full length of the segments already passed: on the west road the
            // second segment starts at about 30.3.
            out.along = walked + t * length;
            // Uses the direction just stored above, so it must come after it. With y growing
            // downward, a road heading east (1,0) gives side = ey, so a point 3 below it has side
            // 3.
            out.side = ex * -out.uy + ey * out.ux;
        }
        walked += length;
    }
}

}  // namespace

RoadFrame road_frame(double x, double y)
{
    double best = 1e9;
    RoadFrame f{};
    frame_on(ROAD_WEST, x, y, best, f);
    frame_on(ROAD_SOUTH, x, y, best, f);
    frame_on(ROAD_EAST, x, y, best, f);
    return f;
}

Picture make_terrain()
{
    Picture t(FIELD_W, FIELD_H);
    for (int y = 0; y < FIELD_H; y++)
        for (int x = 0; x < FIELD_W; x++) {
            uint8_t kind;
            if (y < WALL_FOOT) {
                kind = y < castle_top(x) ? T_SKY : T_CASTLE;
                if (is_hall(x, y))
                    kind = T_PASSAGE;
            } else {
                // Roads, square and river are measured from the pixel's centre, while patches use
                // its whole coordinates.
                double cx = x + 0.5, cy = y + 0.5;
                double edge = (hash_pick(x, y, 11, 3) - 1) * 0.35;
                bool road = road_distance(cx, cy) <= ROAD_HALF + edge;
                double sx = (cx - SQUARE_X) / SQUARE_RX, sy = (cy - SQUARE_Y) / SQUARE_RY;
                if (sx * sx + sy * sy <= 1.0)
                    road = true;
                bool river = river_distance(cx, cy) <= river_half_width(cx);
                // Brush grows only off the roads; mud churns up roads and grass alike.
                kind = road ? T_ROAD : T_GRASS;
                for (const Patch& b : BUSHES)
                    if (!road && in_patch(b, x, y, 31))
                        kind = T_BRUSH;
                for (const Patch& p : MUD_PATCHES)
                    if (in_patch(p, x, y, 21))
                        kind = T_MUD;
                // The river comes last and replaces brush and mud. It tests road rather than kind,
                // so mud on a crossing still leaves a ford.
                if (river) {
                    // The bridge leaves out the ragged edge term, so its sides stay even at 5.7
                    // pixels from the road's middle line.
                    if (line_distance(ROAD_WEST, cx, cy) <= ROAD_HALF + BRIDGE_RAIL)
                        kind = T_BRIDGE;
                    else
                        kind = road ? T_FORD : T_WATER;
                }
            }
            t.at(x, y) = kind;
        }
    return t;
}
