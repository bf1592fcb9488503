#include "scene.h"
#include "resources.h"

#include <algorithm>
#include <cmath>

#include "canvas.h"
#include "castle.h"
#include "palette.h"
#include "terrain.h"

namespace {

// Light comes from the upper left: every shape is lit on its left and top edges.

const int CORBEL_ROWS = 5;             // the band of corbels under a stone parapet
const int MERLON_W = 9;                // merlons and crenels of the curtains
const int CRENEL_W = 6;
const int TOWER_MERLON_W = 4;          // the towers' narrow tops: merlons and crenels alike
const int PLINTH_TOP = 126;            // the wall's sloping foot
const int SLIT_H = 10;
// Arrow slits in the wall face: column, and top row below the walk there.
const int SLITS[][2] = {{36, 12}, {66, 12}, {129, 34}, {193, 34}, {295, 12}};
// Banners: left column, and top row below the walk there.
const int BANNERS[][2] = {{48, CORBEL_ROWS}, {78, CORBEL_ROWS}, {125, 8}, {189, 8}};
const int BANNER_W = 9;
const int BANNER_H = 22;
const int SHIELD_TOP = 86;             // the coat of arms over the gate
const int TORCH_ROW = 104;
const int SHADOW_ROWS = 4;             // the wall's shadow on the field
const int TOWER_ROOF_TOP = 12;
const int TOWER_EAVES = CORNER_TOWER_TOP + 2;
// Coursing of the ashlar everywhere, so courses run on level across every stretch.
const int COURSE_TOP = 4;
// The gallery: its posts' spacing, and the dark gap under its floor where the
// joists rest on the wall.
const int POST_EVERY = 8;
const int GALLERY_GAP = 3;

const double GATE_CX = (GATE_LEFT + GATE_RIGHT + 1) / 2.0;
const double GATE_R = (GATE_RIGHT + 1 - GATE_LEFT) / 2.0;

bool is_fast(int x)
{
    return x >= FAST_LEFT && x <= FAST_RIGHT;
}

// Merlons along a stone stretch: as many as fit with crenels between them, a merlon
// at either end, the pattern stretched to fill the stretch exactly.
bool is_merlon(int x)
{
    int i = stretch_at(x);
    if (i < 0)
        return false;
    const Stretch& s = STRETCHES[i];
    bool tower = s.kind == STRETCH_TOWER;
    int merlon_w = tower ? TOWER_MERLON_W : MERLON_W;
    int crenel_w = tower ? TOWER_MERLON_W : CRENEL_W;
    int width = s.right + 1 - s.left;
    int n = (width + crenel_w + (merlon_w + crenel_w) / 2) / (merlon_w + crenel_w);
    int span = n * (merlon_w + crenel_w) - crenel_w;
    double u = (x - s.left + 0.5) * span / width;
    return std::fmod(u, merlon_w + crenel_w) < merlon_w;
}

// The side of a merlon a column is on: 0 its lit left column, 2 its shaded right
// one, 1 between.
int merlon_side(int x)
{
    if (!is_merlon(x - 1))
        return 0;
    return is_merlon(x + 1) ? 1 : 2;
}

// Inside the round-arched gate opening.
bool in_gate(int x, int y)
{
    if (x < GATE_LEFT || x > GATE_RIGHT || y > GATE_BOTTOM)
        return false;
    if (y >= GATE_SPRING)
        return true;
    double dx = x + 0.5 - GATE_CX, dy = y + 0.5 - GATE_SPRING;
    return dx * dx + dy * dy <= GATE_R * GATE_R;
}

// The ring of arch stones round the gate opening.
bool in_gate_ring(int x, int y)
{
    if (y >= GATE_SPRING || in_gate(x, y))
        return false;
    double dx = x + 0.5 - GATE_CX, dy = y + 0.5 - GATE_SPRING;
    double r = GATE_R + GATE_RING;
    return dx * dx + dy * dy <= r * r;
}

// Bay k of the arcade (0 = nearest the gate), or -1 on a pier or outside.
int arcade_bay(int x)
{
    int rel = x - ARCADE_LEFT - PIER_W;
    if (rel < 0 || x > HALL_RIGHT - PIER_W)
        return -1;
    int k = rel / (PIER_W + BAY_W);
    return rel % (PIER_W + BAY_W) < BAY_W ? k : -1;
}

bool in_arcade_opening(int x, int y)
{
    int k = arcade_bay(x);
    if (k < 0 || y > GATE_BOTTOM || y < HALL_TOP)
        return false;
    if (y >= ARCADE_SPRING)
        return true;
    double cx = ARCADE_LEFT + PIER_W + k * (PIER_W + BAY_W) + BAY_W / 2.0;
    double r = BAY_W / 2.0;
    double dx = x + 0.5 - cx, dy = y + 0.5 - ARCADE_SPRING;
    return dx * dx + dy * dy <= r * r;
}

// ---- the field ----

uint8_t grass_at(int x, int y)
{
    double patch = value_noise(x, y, 24, 5) * 0.6 + value_noise(x, y, 7, 6) * 0.4;
    int shade = 3 + int(patch * 5.0) + (dither(x, y, patch * 5.0 - int(patch * 5.0)) ? 1 : 0);
    int n = hash_pick(x, y, 7, 32);
    if (n == 0)
        shade += 2;            // a lit blade
    else if (n == 1)
        shade -= 2;
    return GRASS(shade);
}

uint8_t road_at(int x, int y)
{
    double d = road_distance(x + 0.5, y + 0.5);
    int shade = 7 - int(d * 0.6);
    if (d > 1.2 && d < 2.2)
        shade -= 2;            // cart ruts
    shade += hash_pick(x, y, 8, 3) - 1;
    if (hash_pick(x, y, 9, 40) == 0)
        return STONE(11);      // a pebble
    return EARTH(shade);
}

uint8_t water_at(int x, int y)
{
    double depth = 1.0 - river_distance(x + 0.5, y + 0.5) / river_half_width(x + 0.5);   // 1 mid-stream, 0 at the bank
    int shade = 8 - int(depth * 7.0 + (dither(x, y, depth * 7.0 - int(depth * 7.0)) ? 1 : 0));
    // Ripples: short streaks along the current.
    if (hash_pick(x / 4, y, 12, 9) == 0 && depth > 0.25)
        shade += 3;
    return WATER(shade);
}

uint8_t ford_at(int x, int y)
{
    if (hash_pick(x / 2, y / 2, 13, 5) == 0)
        return STONE(9 + hash_pick(x, y, 14, 3));   // stepping stones
    return WATER(7 + hash_pick(x / 3, y, 15, 3));
}

uint8_t mud_at(int x, int y)
{
    double wet = value_noise(x, y, 4, 16);
    if (wet > 0.72)
        return hash_pick(x, y, 17, 6) ? MUD(0) : SKY(2);   // a puddle, the sky in it
    if (wet > 0.66)
        return MUD(7);                             // its wet rim catching the light
    return MUD(2 + int(wet * 4.0) + hash_pick(x, y, 18, 2));
}

void paint_field(Picture& p, const Picture& terrain)
{
    for (int y = WALL_FOOT; y < FIELD_H; y++)
        for (int x = 0; x < FIELD_W; x++) {
            uint8_t c;
            switch (terrain.at(x, y)) {
            case T_ROAD:
                c = road_at(x, y);
                break;
            case T_MUD:
                c = mud_at(x, y);
                break;
            case T_WATER:
                c = water_at(x, y);
                break;
            case T_FORD:
                c = ford_at(x, y);
                break;
            case T_BRIDGE: {
                bool rail = road_distance(x + 0.5, y + 0.5) > 4.0;
                int plank = int((x + 0.5) * 0.58 + (y + 0.5) * 0.81);   // across the road
                c = rail ? WOOD(hash_pick(x / 3, y, 19, 3) == 0 ? 8 : 3) : WOOD(plank % 3 == 0 ? 4 : 7);
                break;
            }
            case T_BRUSH:
                c = LEAF(5);   // shaded with the bushes below
                break;
            default:
                c = grass_at(x, y);
                break;
            }
            p.at(x, y) = c;
        }
}

// The grass at a bank and under a bush is darker; so is the strip the wall shades.
void paint_field_shading(Picture& p, const Picture& terrain)
{
    for (int y = WALL_FOOT; y < FIELD_H; y++)
        for (int x = 0; x < FIELD_W; x++) {
            if (terrain.at(x, y) != T_GRASS)
                continue;
            bool bank = false;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    if (terrain.inside(x + dx, y + dy) && terrain.at(x + dx, y + dy) == T_WATER)
                        bank = true;
            bool under_bush = terrain.inside(x - 1, y - 1) && terrain.at(x - 1, y - 1) == T_BRUSH;
            if (bank || under_bush)
                p.at(x, y) = GRASS(1 + hash_pick(x, y, 20, 2));
            else if (y < WALL_FOOT + SHADOW_ROWS && dither(x, y, 1.0 - double(y - WALL_FOOT) / SHADOW_ROWS))
                p.at(x, y) = GRASS(2);
        }
}

// Bushes: rounded clumps of leaves lit from the upper left.
void paint_brush(Picture& p, const Picture& terrain)
{
    for (int y = WALL_FOOT; y < FIELD_H; y++)
        for (int x = 0; x < FIELD_W; x++) {
            if (terrain.at(x, y) != T_BRUSH)
                continue;
            // How far into the clump from the lit side.
            int lit = 0;
            for (int k = 1; k <= 3; k++)
                if (terrain.inside(x - k, y - k) && terrain.at(x - k, y - k) == T_BRUSH)
                    lit++;
            bool edge_below = !terrain.inside(x, y + 1) || terrain.at(x, y + 1) != T_BRUSH;
            int shade = 9 - lit * 2 + hash_pick(x, y, 22, 3) - 1;
            if (edge_below)
                shade = 1;
            if (hash_pick(x, y, 23, 23) == 0)
                p.at(x, y) = RED(6);   // berries
            else
                p.at(x, y) = LEAF(shade);
        }
}

// Flowers and stones scattered over the grass.
void paint_flowers(Picture& p, const Picture& terrain)
{
    for (int y = WALL_FOOT + SHADOW_ROWS; y < FIELD_H; y++)
        for (int x = 0; x < FIELD_W; x++) {
            if (terrain.at(x, y) != T_GRASS)
                continue;
            int n = hash_pick(x, y, 24, 700);
            if (n < 3)
                p.at(x, y) = n == 0 ? GOLD(7) : n == 1 ? COLOR_LIGHT : PURPLE(6);
            else if (n == 3 && x + 1 < FIELD_W && terrain.at(x + 1, y) == T_GRASS) {
                p.at(x, y) = GREY(11);
                p.at(x + 1, y) = GREY(7);
            }
        }
}

// ---- the castle ----

// Coursed ashlar: courses 5 rows high, blocks of varying length, each block with its
// own tone, a lit top-left edge and dark mortar.
uint8_t ashlar(int x, int y, int top, int light)
{
    int course = (y - top) / 5;
    int row = (y - top) % 5;
    int offset = hash_pick(course, 0, 30, 8);
    int len = 9 + hash_pick(course, 1, 31, 4);
    int bx = (x + offset + course * 5) / len;
    int col = (x + offset + course * 5) % len;
    if (row == 4 || col == len - 1)
        return STONE(light - 5);
    int tone = light + hash_pick(bx, course, 32, 3) - 1;
    if (row == 0 || col == 0)
        tone += 2;
    if (hash_pick(x, y, 33, 11) == 0)
        tone -= 1;
    return STONE(tone);
}

// The wall face, from each column's walk down to the foot: lighter up high, darker
// toward the foot; the towers a shade lighter than the curtains.
void paint_wall_face(Picture& p)
{
    for (int x = WALL_LEFT; x <= WALL_RIGHT; x++) {
        // The towers a shade lighter, the walls under the stairs, set back between
        // them and the curtains, a shade darker.
        int tone = stretch_at(x) < 0 ? -1 : STRETCHES[stretch_at(x)].kind == STRETCH_TOWER ? 1 : 0;
        for (int y = walk_row(x); y < WALL_FOOT; y++) {
            int light = 11 - (y - TOWER_ROW) / 26 + tone;
            if (y >= PLINTH_TOP)
                light = 8;
            p.at(x, y) = ashlar(x, y, COURSE_TOP, light);
        }
    }
    // The towers stand proud of the wall: a lit left edge, a shaded right one, and
    // their shadow on the stair beside them.
    for (int i = 0; i < STRETCH_COUNT; i++) {
        const Stretch& s = STRETCHES[i];
        if (s.kind != STRETCH_TOWER)
            continue;
        for (int y = s.row + CORBEL_ROWS; y < PLINTH_TOP; y++) {
            p.at(s.left, y) = STONE(14);
            p.at(s.right, y) = STONE(5);
            if (y > walk_row(s.right + 1) + CORBEL_ROWS)
                p.at(s.right + 1, y) = STONE(3);
        }
    }
    // The plinth's sloping top edge catches the light.
    for (int x = WALL_LEFT; x <= WALL_RIGHT; x++)
        p.at(x, PLINTH_TOP) = STONE(12);
    // Moss and damp along the foot.
    for (int y = PLINTH_TOP - 6; y < WALL_FOOT; y++)
        for (int x = WALL_LEFT; x <= WALL_RIGHT; x++)
            if (value_noise(x, y, 6, 34) > 0.62 + (y - PLINTH_TOP + 6) * -0.02 && hash_pick(x, y, 35, 3))
                p.at(x, y) = LEAF(3 + hash_pick(x, y, 36, 3));
}

// Under a stone parapet: the string course and the corbels it stands out on. Under
// the gallery: the floor's edge beam, and the joists' ends over a dark gap.
void paint_corbels(Picture& p)
{
    for (int x = WALL_LEFT; x <= WALL_RIGHT; x++) {
        int w = walk_row(x);
        if (is_fast(x)) {
            p.at(x, w) = WOOD(9);
            p.at(x, w + 1) = WOOD(4);
            bool joist = (x - FAST_LEFT) % 4 == 1;
            for (int r = 0; r < GALLERY_GAP; r++)
                p.at(x, w + 2 + r) = joist && r < 2 ? WOOD(r == 0 ? 7 : 5) : DUSK(1);
            continue;
        }
        for (int r = 0; r < CORBEL_ROWS; r++) {
            int y = w + r;
            int k = (x - WALL_LEFT) % 6;
            bool corbel = k >= 1 && k <= 3 && r < CORBEL_ROWS - (k == 2 ? 0 : 1);
            if (r == 0)
                p.at(x, y) = STONE(13);   // the string course
            else if (corbel)
                p.at(x, y) = STONE(k == 1 ? 12 : 9);
            else
                p.at(x, y) = STONE(3 + (r == CORBEL_ROWS - 1));
        }
    }
}

// The parapet in front of the walk. On the level stone stretches merlons and the
// low wall between them; on the stone stairs a solid parapet stepping with the
// treads; on the gallery and its stairs upright planks with a rail, and posts.
void paint_parapet(Picture& p)
{
    for (int x = WALL_LEFT; x <= WALL_RIGHT; x++) {
        int w = walk_row(x);
        if (is_fast(x)) {
            bool level = stretch_at(x) == GALLERY;
            // A post at either end, where the stairs begin, and evenly between.
            int along = x - STRETCHES[GALLERY].left;
            bool post = level && (along % POST_EVERY < 2 || x >= STRETCHES[GALLERY].right - 1);
            int rail = w - (level ? GALLERY_PARAPET_H : STAIR_PARAPET_H);
            int top = post ? w - MERLON_H : rail;
            int plank = (x - FAST_LEFT) % 3;
            for (int y = top; y < w; y++) {
                uint8_t c = WOOD(plank == 0 ? 3 : plank == 1 ? 8 : 6);
                if (hash_pick(x, y, 37, 9) == 0)
                    c = WOOD(5);   // the grain
                if (y == rail || y == w - 3)
                    c = WOOD(y == w - 3 ? 4 : 10);   // the rail and a batten
                if (post)
                    c = WOOD(along % POST_EVERY == 0 || x == STRETCHES[GALLERY].right - 1 ? 9 : 4);
                p.at(x, y) = c;
            }
            if (post)
                p.at(x, top) = WOOD(11);
            continue;
        }
        if (stretch_at(x) < 0) {
            // A stair: coursed like the wall, with a lit coping on each step.
            for (int y = w - STAIR_PARAPET_H; y < w; y++)
                p.at(x, y) = ashlar(x, y, COURSE_TOP, 11);
            p.at(x, w - STAIR_PARAPET_H) = STONE(14);
            if (walk_row(x - 1) > w)
                for (int y = w - STAIR_PARAPET_H; y < w; y++)
                    p.at(x, y) = STONE(13);   // the riser faces the light
            continue;
        }
        if (!is_merlon(x)) {
            for (int y = w - SILL_H; y < w; y++)
                p.at(x, y) = ashlar(x, y, COURSE_TOP, 9);
            p.at(x, w - SILL_H) = STONE(12);   // the crenel's sill
            continue;
        }
        int side = merlon_side(x);
        for (int y = w - MERLON_H; y < w; y++) {
            uint8_t c = ashlar(x, y, COURSE_TOP, 11);
            if (side == 0 || y == w - MERLON_H)
                c = STONE(14);                 // lit edge
            else if (side == 2)
                c = STONE(5);                  // shaded side
            p.at(x, y) = c;
        }
    }
}

void paint_tower(Picture& p, int left, int right, bool flag_left)
{
    int w = right - left + 1;
    for (int y = TOWER_EAVES; y < WALL_FOOT; y++)
        for (int x = left; x <= right; x++) {
            // A round tower: lit on the left, in shade on the right.
            double u = (x - left + 0.5) / w;
            int light = 13 - int(std::fabs(u - 0.3) * 14.0);
            uint8_t c = ashlar(x, y, TOWER_EAVES, light);
            p.at(x, y) = c;
        }
    // Arrow slits.
    int cx = (left + right) / 2;
    for (int s = 0; s < 2; s++)
        fill_rect(p, cx, 60 + s * 34, cx, 68 + s * 34, DUSK(0));
    // Cone roof of red tiles.
    for (int y = TOWER_ROOF_TOP; y <= TOWER_EAVES + 1; y++) {
        double t = double(y - TOWER_ROOF_TOP) / (TOWER_EAVES + 1 - TOWER_ROOF_TOP);
        int half = int(t * (w / 2 + 2));
        for (int x = std::max(left, cx - half); x <= std::min(right, cx + half); x++) {
            double u = double(x - (cx - half)) / (2 * half + 1);
            int shade = 6 - int(u * 5.0) + ((y + (x & 1)) % 3 == 0 ? -1 : 0);
            plot(p, x, y, ROOF(shade));
        }
    }
    // A pennant on the roof's tip.
    int tip = TOWER_ROOF_TOP;
    fill_rect(p, cx, tip - 9, cx, tip - 1, WOOD(3));
    for (int i = 0; i < 5; i++) {
        int dx = flag_left ? -1 - i : 1 + i;
        fill_rect(p, cx + dx, tip - 9 + i / 2, cx + dx, tip - 6 - i / 2 + 1, BLUE(5 - i / 2));
    }
}

void paint_slits(Picture& p)
{
    for (const auto& slit : SLITS) {
        int sx = slit[0], top = walk_row(sx) + slit[1];
        fill_rect(p, sx - 1, top - 1, sx + 1, top + SLIT_H, STONE(12));
        fill_rect(p, sx, top, sx, top + SLIT_H - 1, DUSK(0));
        fill_rect(p, sx - 1, top + 3, sx + 1, top + 3, DUSK(0));
        fill_rect(p, sx + 1, top, sx + 1, top + SLIT_H, STONE(5));
    }
}

void paint_banners(Picture& p)
{
    for (const auto& banner : BANNERS) {
        int bx = banner[0], top = walk_row(bx) + banner[1];
        fill_rect(p, bx - 1, top, bx + BANNER_W, top, WOOD(6));   // the pole
        for (int y = top + 1; y <= top + BANNER_H; y++)
            for (int x = bx; x < bx + BANNER_W; x++) {
                int from_bottom = top + BANNER_H - y;
                int mid = bx + BANNER_W / 2;
                if (from_bottom < BANNER_W / 2 && std::abs(x - mid) > from_bottom)
                    continue;   // swallow-tail
                int shade = x == bx ? 6 : x == bx + BANNER_W - 1 ? 2 : 4;
                p.at(x, y) = BLUE(shade);
            }
        // A gold tower on each banner.
        int mx = bx + BANNER_W / 2;
        fill_rect(p, mx - 2, top + 7, mx + 2, top + 12, GOLD(6));
        plot(p, mx - 2, top + 6, GOLD(6));
        plot(p, mx, top + 6, GOLD(6));
        plot(p, mx + 2, top + 6, GOLD(6));
        plot(p, mx, top + 11, BLUE(1));
        plot(p, mx, top + 12, BLUE(1));
    }
}

// The gate: pilasters, the arch stones, the closed door and the arms above it.
void paint_gate(Picture& p)
{
    // The gatehouse front stands a little proud of the wall: lighter, with a capping
    // ledge, a lit left edge and a shaded right one.
    const int left = GATE_LEFT - 8, right = GATE_RIGHT + 8, top = SHIELD_TOP - 6;
    for (int y = top; y < WALL_FOOT; y++)
        for (int x = left; x <= right; x++)
            if (!in_gate(x, y) && !in_gate_ring(x, y))
                p.at(x, y) = ashlar(x, y, COURSE_TOP, 11);
    for (int x = left - 1; x <= right + 1; x++) {
        p.at(x, top - 1) = STONE(14);
        p.at(x, top) = STONE(12);
        p.at(x, top + 1) = STONE(4);
    }
    for (int y = top + 2; y < WALL_FOOT; y++) {
        p.at(left, y) = STONE(14);
        p.at(right, y) = STONE(5);
        if (right + 1 < FIELD_W)
            p.at(right + 1, y) = STONE(3);   // its shadow on the wall
    }
    // Arch stones, radiating.
    for (int y = ARCH_Y - 4; y < GATE_SPRING; y++)
        for (int x = GATE_LEFT - GATE_RING; x <= GATE_RIGHT + GATE_RING; x++) {
            if (!in_gate_ring(x, y))
                continue;
            double a = std::atan2(GATE_SPRING - (y + 0.5), x + 0.5 - GATE_CX);
            int stone = int(a / 3.14159265 * 9.0);
            double edge = a / 3.14159265 * 9.0 - stone;
            int shade = edge < 0.12 ? 5 : 12 - (stone % 2) - (x > GATE_CX ? 2 : 0);
            if (stone == 4)
                shade += 2;   // keystone
            p.at(x, y) = STONE(shade);
        }
    // The door: oak planks, iron bands and studs.
    for (int y = ARCH_Y; y <= GATE_BOTTOM; y++)
        for (int x = GATE_LEFT; x <= GATE_RIGHT; x++) {
            if (!in_gate(x, y))
                continue;
            int plank = (x - GATE_LEFT) % 6;
            uint8_t c = WOOD(plank == 0 ? 2 : plank == 1 ? 7 : 5 + hash_pick(x, y, 40, 2));
            bool band = y == GATE_SPRING - 2 || y == GATE_SPRING - 1 || y == GATE_BOTTOM - 5 || y == GATE_BOTTOM - 4;
            if (band)
                c = (y & 1) ? METAL(2) : METAL(4);
            if (band && plank == 3)
                c = METAL(7);
            p.at(x, y) = c;
        }
    // The seam between the two leaves and a ring to pull.
    int mid = (GATE_LEFT + GATE_RIGHT) / 2;
    for (int y = ARCH_Y; y <= GATE_BOTTOM; y++)
        if (in_gate(mid, y))
            p.at(mid, y) = WOOD(1);
    fill_ellipse(p, mid - 3, GATE_SPRING + 4, 1, 1, METAL(6));
    fill_ellipse(p, mid + 4, GATE_SPRING + 4, 1, 1, METAL(6));
    // The coat of arms: a blue shield with a gold tower.
    const int sx = int(GATE_CX) - 6;
    for (int y = 0; y < 13; y++)
        for (int x = 0; x < 12; x++) {
            int taper = y > 7 ? (y - 7) : 0;
            if (x < taper || x > 11 - taper)
                continue;
            bool rim = x == taper || x == 11 - taper || y == 0 || y == 12 - 0;
            p.at(sx + x, SHIELD_TOP + y) = rim ? GOLD(3) : BLUE(x < 6 ? 5 : 3);
        }
    fill_rect(p, sx + 4, SHIELD_TOP + 4, sx + 7, SHIELD_TOP + 8, GOLD(7));
    plot(p, sx + 4, SHIELD_TOP + 3, GOLD(7));
    plot(p, sx + 7, SHIELD_TOP + 3, GOLD(7));
}

// The hall behind the arcade: a dim vault, torches, a red carpet from the gate to
// the treasury, and the treasury's open door full of gold.
void paint_hall(Picture& p)
{
    for (int y = HALL_TOP; y < WALL_FOOT; y++)
        for (int x = ARCADE_LEFT; x <= HALL_RIGHT; x++) {
            if (!in_arcade_opening(x, y))
                continue;
            uint8_t c;
            if (y < HALL_FLOOR_TOP) {
                // The back wall, dark and coursed.
                bool joint = (y - HALL_TOP) % 5 == 4 || (x + ((y - HALL_TOP) / 5) * 4) % 9 == 0;
                c = DUSK(joint ? 1 : 3 + hash_pick(x, y, 41, 2));
            } else {
                // The floor: flagstones getting lighter toward the arcade.
                int depth = (y - HALL_FLOOR_TOP) / 4;
                bool joint = (y - HALL_FLOOR_TOP) % 4 == 3 || (x + depth * 3) % 8 == 0;
                c = STONE(3 + depth + (joint ? -2 : 0));
                if (y >= TREASURY_TOP + 2 && y <= TREASURY_BOTTOM - 3)
                    c = RED((x + y) % 7 == 0 ? 5 : 3 + (y == TREASURY_TOP + 2));   // carpet
            }
            p.at(x, y) = c;
        }
    // Torches on the piers' inner faces light the back wall.
    for (int k = 0; k < ARCADE_BAYS - 1; k++) {
        int tx = ARCADE_LEFT + PIER_W + k * (PIER_W + BAY_W) + BAY_W / 2;
        for (int y = TORCH_ROW - 6; y < HALL_FLOOR_TOP; y++)
            for (int x = tx - 6; x <= tx + 6; x++) {
                double d = std::hypot(x - tx, (y - TORCH_ROW) * 1.3);
                if (d < 6.5 && in_arcade_opening(x, y) && y < HALL_FLOOR_TOP)
                    p.at(x, y) = DUSK(d < 3.5 ? 7 : 5);
            }
        fill_rect(p, tx, TORCH_ROW, tx, TORCH_ROW + 3, WOOD(4));
        plot(p, tx, TORCH_ROW - 1, FIRE(11));
        plot(p, tx, TORCH_ROW - 2, FIRE(14));
        plot(p, tx - 1, TORCH_ROW - 1, FIRE(8));
        plot(p, tx + 1, TORCH_ROW - 1, FIRE(8));
    }
    // The treasury door: a gilded frame round a glowing room of gold.
    for (int y = HALL_TOP + 4; y < HALL_FLOOR_TOP; y++)
        for (int x = TREASURY_ROOM_LEFT; x <= TREASURY_ROOM_RIGHT; x++) {
            bool frame = x <= TREASURY_ROOM_LEFT + 1 || x >= TREASURY_ROOM_RIGHT - 1 || y <= HALL_TOP + 5;
            uint8_t c = frame ? GOLD(x == TREASURY_ROOM_LEFT || y == HALL_TOP + 4 ? 6 : 3) : FIRE(4 + (y - HALL_TOP) / 3);
            p.at(x, y) = c;
        }
    // Heaps of coins and a chest inside.
    for (int x = TREASURY_ROOM_LEFT + 2; x <= TREASURY_ROOM_RIGHT - 2; x++) {
        int heap = 5 - std::abs(x - (TREASURY_ROOM_LEFT + TREASURY_ROOM_RIGHT) / 2) / 2;
        for (int y = HALL_FLOOR_TOP - heap; y < HALL_FLOOR_TOP; y++)
            p.at(x, y) = GOLD(4 + hash_pick(x, y, 42, 4));
    }
    fill_rect(p, TREASURY_ROOM_LEFT + 4, HALL_FLOOR_TOP - 9, TREASURY_ROOM_LEFT + 9, HALL_FLOOR_TOP - 5, WOOD(5));
    fill_rect(p, TREASURY_ROOM_LEFT + 4, HALL_FLOOR_TOP - 7, TREASURY_ROOM_LEFT + 9, HALL_FLOOR_TOP - 7, GOLD(6));
    // A gold glint on the threshold: what the attackers come for.
    for (int x = TREASURY_ROOM_LEFT + 2; x <= TREASURY_ROOM_RIGHT - 2; x += 3)
        p.at(x, HALL_FLOOR_TOP) = GOLD(7);
    // The arcade's arches: stones round each opening, lit on their inner left.
    for (int y = HALL_TOP - 3; y < ARCADE_SPRING; y++)
        for (int x = ARCADE_LEFT; x <= HALL_RIGHT; x++) {
            if (in_arcade_opening(x, y))
                continue;
            bool near = false;
            for (int d = 1; d <= 2; d++)
                near |= in_arcade_opening(x, y + d) || in_arcade_opening(x + d, y) || in_arcade_opening(x - d, y);
            if (near)
                p.at(x, y) = STONE(((x + y) / 3) % 2 ? 12 : 10);
        }
    // Piers: lit left face, shaded right.
    for (int y = ARCADE_SPRING; y < WALL_FOOT; y++)
        for (int x = ARCADE_LEFT; x <= HALL_RIGHT; x++) {
            if (in_arcade_opening(x, y))
                continue;
            bool left_edge = in_arcade_opening(x - 1, y);
            bool right_edge = in_arcade_opening(x + 1, y);
            if (left_edge)
                p.at(x, y) = STONE(5);
            else if (right_edge)
                p.at(x, y) = STONE(13);
        }
}

}  // namespace

Picture make_scene(const Picture& terrain)
{
    Picture p(FIELD_W, FIELD_H);
    paint_field(p, terrain);
    paint_field_shading(p, terrain);
    paint_brush(p, terrain);
    paint_flowers(p, terrain);
    paint_wall_face(p);
    paint_corbels(p);
    paint_parapet(p);
    paint_slits(p);
    paint_banners(p);
    paint_hall(p);
    paint_gate(p);
    paint_tower(p, 0, LEFT_TOWER_RIGHT, false);
    paint_tower(p, RIGHT_TOWER_LEFT, FIELD_W - 1, true);
    return p;
}

// The gate broken in: the dark passage behind, the shattered leaves hanging from
// their hinges, and splinters on the threshold.
Picture make_doorway()
{
    Picture p(DOORWAY_W, DOORWAY_H);
    for (int y = 0; y < DOORWAY_H; y++)
        for (int x = 0; x < DOORWAY_W; x++) {
            int gx = DOORWAY_X + x, gy = DOORWAY_Y + y;
            if (!in_gate(gx, gy))
                continue;
            uint8_t c = DUSK(1 + (gy - ARCH_Y) / 8);
            if (gy >= HALL_FLOOR_TOP + 4)
                c = STONE(2 + (gy - HALL_FLOOR_TOP - 4) / 3);   // the passage floor
            // What is left of the leaves, hanging against the jambs.
            int from_left = gx - GATE_LEFT, from_right = GATE_RIGHT - gx;
            int ragged = hash_pick(gy, 0, 43, 3);
            if (from_left < 3 + ragged && gy > GATE_SPRING - 6)
                c = WOOD(from_left == 0 ? 2 : 5);
            if (from_right < 2 + ragged && gy > GATE_SPRING - 2 && gy < GATE_BOTTOM - 3)
                c = WOOD(from_right == 0 ? 2 : 4);
            p.at(x, y) = c;
        }
    // Splinters thrown out on the threshold.
    const int splinters[][3] = {{3, 27, 4}, {9, 26, 3}, {14, 27, 5}, {22, 26, 4}, {29, 27, 3}, {33, 26, 2}};
    for (const auto& s : splinters)
        for (int i = 0; i < s[2]; i++)
            plot(p, s[0] + i, s[1] - (i % 2), WOOD(i == 0 ? 8 : 4));
    return p;
}

// Everything of the scene in front of an attacker who has gone in: the gate's jambs
// and arch, and the walls and piers between the hall's openings. The same pixels as
// the scene, so the picture shows only in hiding what walks behind it.
Picture make_door_arch()
{
    Picture scene = make_scene(make_terrain());
    Picture p(ARCH_W, ARCH_H);
    for (int y = 0; y < ARCH_H; y++)
        for (int x = 0; x < ARCH_W; x++) {
            int gx = ARCH_X + x, gy = ARCH_Y + y;
            if (!in_gate(gx, gy) && !in_arcade_opening(gx, gy))
                p.at(x, y) = scene.at(gx, gy);
        }
    return p;
}

// The scene and the broken gate's pictures of the resource file.
const std::vector<Maker> SCENE_MAKERS = {
    {OBJ_SCENE, [](const Making& m) { return bitmap_object(m.name, make_scene(m.terrain)); }},
    {OBJ_DOORWAY, [](const Making& m) { return bitmap_object(m.name, make_doorway()); }},
    {OBJ_DOOR_ARCH, [](const Making& m) { return bitmap_object(m.name, make_door_arch()); }},
};
