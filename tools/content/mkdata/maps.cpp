#include "maps.h"
#include "resources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <vector>

#include "castle.h"
#include "terrain.h"

namespace {

const double UNREACHED = 1e30;

// How much an attacker would rather walk a road than the grass beside it. Moderate, so
// that it cuts across the grass at a slant toward the road it will follow, the way a
// person makes for a path, rather than straight at the nearest edge of it: under
// 1 + sqrt 2 a diagonal onto a road beats the square way onto it.
const double GRASS_DISLIKE = 2.2;
const double ROUGH_DISLIKE = 1.5;
// The routes are laid out by how far the attacker walks on the field, not by the
// game's clock: a diagonal step covers both axes in the time of a straight one, and
// counting it so would draw the field in lines along the grid.
const double DIAGONAL_LENGTH = 1.41421356237;
// Costs closer than this are the same length by other steps in another order.
const double SAME_COST = 1e-9;
// Road legs: the length of road over which both headings take their turn, and how
// strongly a walker off the middle line is steered back (share per pixel).
const double ROAD_LEG_PERIOD = 16.0;
const double ROAD_KEEP = 0.08;
// Legs are laid on the road's pixels this close to its middle line; its ragged
// edges keep the search's headings.
const double ROAD_LANE = 4.0;

bool in_field(int x, int y)
{
    return x >= 0 && y >= 0 && x < FIELD_W && y < FIELD_H;
}

uint8_t ground_code(uint8_t kind)
{
    switch (kind) {
    case T_MUD:
    case T_FORD:
        return GROUND_SLOW;
    case T_BRUSH:
        return GROUND_SLOWER;
    case T_WATER:
        return GROUND_WATER;
    case T_CASTLE:
        return GROUND_MASONRY;
    default:
        return GROUND_PLAIN;
    }
}

// The neighbouring pixels a step with heading d can end in, starting anywhere in a
// pixel: never more than one pixel away, since no step is as long as a pixel. Water
// carries every step east, so there every heading can end in the pixel to the east.
int exits(bool water, int d, int out_dx[3], int out_dy[3])
{
    int sx = water ? 1 : HEADING_DX[d];
    int sy = HEADING_DY[d];
    if (sx != 0 && sy != 0) {
        out_dx[0] = sx, out_dy[0] = 0;
        out_dx[1] = 0, out_dy[1] = sy;
        out_dx[2] = sx, out_dy[2] = sy;
        return 3;
    }
    out_dx[0] = sx, out_dy[0] = sy;
    return 1;
}

// Ticks to cross the pixel with heading d, weighted by how much the attacker dislikes
// the ground.
double step_cost(uint8_t kind, int d)
{
    bool diagonal = HEADING_DX[d] != 0 && HEADING_DY[d] != 0;
    double ticks;
    switch (ground_code(kind)) {
    case GROUND_SLOW:
        ticks = 1.0 / SPEED_SLOW;
        break;
    case GROUND_SLOWER:
        ticks = 1.0 / SPEED_SLOWER;
        break;
    case GROUND_WATER:
        ticks = HEADING_DY[d] != 0 ? 1.0 / SPEED_WATER : 1.0 / (HEADING_DX[d] * SPEED_WATER + WATER_DRIFT);
        return ticks * ROUGH_DISLIKE;
    default:
        ticks = 1.0 / SPEED_PLAIN;
        break;
    }
    double dislike = 1.0;
    if (kind == T_GRASS)
        dislike = GRASS_DISLIKE;
    else if (kind == T_MUD || kind == T_BRUSH)
        dislike = ROUGH_DISLIKE;
    return ticks * dislike * (diagonal ? DIAGONAL_LENGTH : 1.0);
}

// In water only three headings differ: every one drifts east, and north-west, north
// and north-east all end up in the same pixels (likewise to the south). North and
// south show the attacker facing the way it wades.
bool heading_allowed(bool water, int d)
{
    return !water || d == 0 || d == 2 || d == 6;
}

// The heading a road walker should take on a road pixel: the road runs between two
// of the eight headings, so it walks legs of both, in stripes across the road whose
// widths give the road's own direction on average and hold each heading for several
// pixels. Off the middle line the stripes favour the heading that leads back to it.
int road_heading(int x, int y)
{
    RoadFrame f = road_frame(x + 0.5, y + 0.5);
    double angle = std::atan2(f.uy, f.ux) * 180.0 / 3.14159265358979323846;
    if (angle < 0.0)
        angle += 360.0;
    int lower = int(angle / 45.0) % 8;
    int upper = (lower + 1) % 8;
    double t = std::tan((angle - lower * 45.0) * 3.14159265358979323846 / 180.0);
    const double c = 0.70710678118654752;
    double share = t / (c + t * (1.0 - c));   // of the upper heading, for the road's direction
    share = std::clamp(share - ROAD_KEEP * f.side, 0.0, 1.0);
    double phase = f.along / ROAD_LEG_PERIOD;
    phase -= std::floor(phase);
    return phase < share ? upper : lower;
}

// Where a road runs between two of the eight headings, the shortest way along it is
// a staircase of both, and an attacker on it would turn its picture from one to the
// other every tick or two. So on the road each pixel takes the heading of its leg
// instead, where that heading is safe: every pixel its steps can end in was settled
// before this one, so each step still goes nearer the goal in the search's order and
// the walk must arrive as before. Where it is not safe the search's heading stays.
void walk_roads_in_legs(const Picture& terrain, const std::vector<bool>& walkable, const std::vector<bool>& goal,
                        const std::vector<int>& rank, Picture& route)
{
    for (int y = 0; y < FIELD_H; y++)
        for (int x = 0; x < FIELD_W; x++) {
            size_t i = size_t(y) * FIELD_W + x;
            uint8_t kind = terrain.at(x, y);
            bool road = kind == T_ROAD || kind == T_FORD || kind == T_BRIDGE;
            if (!road || !walkable[i] || goal[i] || rank[i] < 0 || road_distance(x + 0.5, y + 0.5) >= ROAD_LANE)
                continue;
            int want = road_heading(x, y);
            int ex[3], ey[3];
            int k = exits(false, want, ex, ey);
            bool safe = true;
            for (int e = 0; e < k && safe; e++) {
                int nx = x + ex[e], ny = y + ey[e];
                size_t j = size_t(ny) * FIELD_W + nx;
                safe = in_field(nx, ny) && (goal[j] || (walkable[j] && rank[j] >= 0 && rank[j] < rank[i]));
            }
            if (safe)
                route.at(x, y) = uint8_t(want);
        }
}

// Headings toward the goal pixels over the walkable ones, chosen so that every pixel a
// step can end in is nearer the goal than the pixel it starts in. Whatever the exact
// position inside a pixel (and attackers land from the air anywhere), each step then
// goes nearer or stays, and the walk must arrive. Distances grow from the goal in the
// order of a shortest-path search; a pixel's heading is settled once all the pixels
// it can step into are settled, the last of them being the farthest.
void fill_routes(const Picture& terrain, const std::vector<bool>& walkable, const std::vector<bool>& goal,
                 Picture& route)
{
    const size_t n = size_t(FIELD_W) * FIELD_H;
    std::vector<double> cost(n, UNREACHED);
    std::vector<bool> settled(n, false);
    std::vector<uint8_t> waiting(n * 8, 0);
    std::vector<int> rank(n, -1);   // the order pixels were settled in
    int settled_count = 0;
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;

    for (int y = 0; y < FIELD_H; y++)
        for (int x = 0; x < FIELD_W; x++) {
            size_t i = size_t(y) * FIELD_W + x;
            if (goal[i]) {
                cost[i] = 0.0;
                open.push({0.0, int(i)});
                continue;
            }
            if (!walkable[i])
                continue;
            bool water = terrain.at(x, y) == T_WATER;
            for (int d = 0; d < 8; d++) {
                int ex[3], ey[3];
                int k = exits(water, d, ex, ey);
                bool possible = heading_allowed(water, d);
                for (int e = 0; e < k; e++) {
                    int nx = x + ex[e], ny = y + ey[e];
                    if (!in_field(nx, ny)) {
                        possible = false;
                        continue;
                    }
                    size_t j = size_t(ny) * FIELD_W + nx;
                    if (!walkable[j] && !goal[j])
                        possible = false;
                }
                waiting[i * 8 + d] = possible ? uint8_t(k) : uint8_t(0xff);
            }
        }

    while (!open.empty()) {
        auto [c, i] = open.top();
        open.pop();
        if (settled[size_t(i)] || c > cost[size_t(i)])
            continue;
        settled[size_t(i)] = true;
        rank[size_t(i)] = settled_count++;
        int x = i % FIELD_W, y = i / FIELD_W;
        // Every pixel next to this one whose steps may end here.
        for (int qy = y - 1; qy <= y + 1; qy++)
            for (int qx = x - 1; qx <= x + 1; qx++) {
                if ((qx == x && qy == y) || !in_field(qx, qy))
                    continue;
                size_t q = size_t(qy) * FIELD_W + qx;
                if (settled[q] || !walkable[q] || goal[q])
                    continue;
                bool water = terrain.at(qx, qy) == T_WATER;
                for (int d = 0; d < 8; d++) {
                    uint8_t& left = waiting[q * 8 + d];
                    if (left == 0xff || left == 0)
                        continue;
                    int ex[3], ey[3];
                    int k = exits(water, d, ex, ey);
                    bool lands_here = false;
                    for (int e = 0; e < k; e++)
                        lands_here |= qx + ex[e] == x && qy + ey[e] == y;
                    if (!lands_here)
                        continue;
                    if (--left != 0)
                        continue;
                    // On dry ground the step is counted from the pixel it makes for;
                    // in water, which carries the attacker wherever, from the farthest
                    // it may end in. Never below the cost being settled now, so the
                    // search still settles pixels in order.
                    double from = water ? c : cost[size_t(qy + HEADING_DY[d]) * FIELD_W + qx + HEADING_DX[d]];
                    double through = std::max(c, from + step_cost(terrain.at(qx, qy), d));
                    bool better = through < cost[q] - SAME_COST;
                    if (!better && through <= cost[q] + SAME_COST && !water) {
                        // As short as the heading found before: keep on in the heading
                        // of the pixel ahead, so walks over open ground are a few long
                        // legs rather than a staircase.
                        int ahead = route.at(qx + HEADING_DX[d], qy + HEADING_DY[d]);
                        int held = route.at(qx + HEADING_DX[route.at(qx, qy)], qy + HEADING_DY[route.at(qx, qy)]);
                        better = ahead == d && held != route.at(qx, qy);
                    }
                    if (better) {
                        cost[q] = through;
                        route.at(qx, qy) = uint8_t(d);
                        open.push({through, int(q)});
                    }
                }
            }
    }
    walk_roads_in_legs(terrain, walkable, goal, rank, route);
}

}  // namespace

Picture make_ground_map(const Picture& terrain)
{
    Picture g(FIELD_W, FIELD_H);
    for (int y = 0; y < FIELD_H; y++)
        for (int x = 0; x < FIELD_W; x++)
            g.at(x, y) = ground_code(terrain.at(x, y));
    for (int x = WALK_LEFT; x <= WALK_RIGHT; x++)
        g.at(x, walk_row(x)) = GROUND_WALL_TOP;
    for (int x = FAST_LEFT; x <= FAST_RIGHT; x++)
        g.at(x, FAST_STRETCH_ROW) = GROUND_FAST_STRETCH;
    return g;
}

Picture make_route_map(const Picture& terrain)
{
    const size_t n = size_t(FIELD_W) * FIELD_H;
    Picture route(FIELD_W, FIELD_H);

    // Outside: the whole field below the wall leads to the door. A foot point counts
    // as at the door only inside the rectangle, so the goal is the pixels wholly in it.
    std::vector<bool> walkable(n, false), goal(n, false);
    for (int y = 0; y < FIELD_H; y++)
        for (int x = 0; x < FIELD_W; x++) {
            size_t i = size_t(y) * FIELD_W + x;
            walkable[i] = y >= WALL_FOOT;
            goal[i] = x >= DOOR_LEFT && x < DOOR_RIGHT && y >= DOOR_TOP && y < DOOR_BOTTOM;
        }
    fill_routes(terrain, walkable, goal, route);

    // Inside, once the door is broken: from the gate along the hall to the treasury.
    // The outside routes never step into the hall except through the door itself.
    for (int y = 0; y < FIELD_H; y++)
        for (int x = 0; x < FIELD_W; x++) {
            size_t i = size_t(y) * FIELD_W + x;
            walkable[i] = terrain.at(x, y) == T_PASSAGE;
            goal[i] = x >= TREASURY_LEFT && x < TREASURY_RIGHT && y >= TREASURY_TOP && y < TREASURY_BOTTOM;
        }
    fill_routes(terrain, walkable, goal, route);
    return route;
}

// The maps of the resource file, painted from the terrain.
const std::vector<Maker> MAP_MAKERS = {
    {OBJ_ROUTE_MAP, [](const Making& m) { return bitmap_object(m.name, make_route_map(m.terrain)); }},
    {OBJ_GROUND_MAP, [](const Making& m) { return bitmap_object(m.name, make_ground_map(m.terrain)); }},
};
