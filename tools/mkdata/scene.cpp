/*
 * Paints the still picture of the field with its wall, hall and gate, and two separate gate
 * pieces, the stone arch and the open doorway. make_scene() lays one part over another, so the
 * order of its calls decides what stays visible. The gate pieces add their own offset to each
 * pixel and test it in scene coordinates, so they line up with the gate when placed at that
 * offset.
 */
#include "scene.h"

#include "canvas.h"
#include "layout.h"
#include "palette.h"
#include "terrain.h"

namespace {

// The pattern starts with a merlon at WALL_LEFT and repeats every MERLON_W + CRENEL_W columns. x
// must not be less than WALL_LEFT: a negative remainder would pass the test and count as merlon.
bool is_merlon(int x)
{
    return (x - WALL_LEFT) % (MERLON_W + CRENEL_W) < MERLON_W;
}

// The ground of the field, textured by what it is.
void paint_field(Picture& p, const Picture& terrain)
{
    for (int y = WALL_FOOT; y < FIELD_H; y++)
        for (int x = 0; x < FIELD_W; x++) {
            // The integer divisions below set how strongly the texture shows: an n of 7 lifts
            // grass by 3 shades, road by 2 and the bridge by 1.
            int n = hash_pick(x, y, 1, 8);
            uint8_t c;
            switch (terrain.at(x, y)) {
            case T_ROAD:
                c = EARTH(6 + n / 3);
                break;
            case T_MUD:
                c = MUD(2 + n / 3);
                break;
            case T_BRUSH:
                c = LEAF(3 + n / 2);
                break;
            case T_WATER:
                c = WATER(3 + n / 3);
                break;
            case T_FORD:
                c = WATER(7 + n / 3);
                break;
            case T_BRIDGE:
                c = WOOD(5 + n / 4);
                break;
            default:
                c = GRASS(4 + n / 2);
                break;
            }
            p.at(x, y) = c;
        }
}

void paint_wall(Picture& p)
{
    // Face of the wall, coursed stone.
    for (int y = CRENEL_SILL; y < WALL_FOOT; y++)
        for (int x = 0; x < FIELD_W; x++) {
            int course = (y - CRENEL_SILL) / 5;
            // The fifth row of each course is mortar. Upright joints come every 11 columns and
            // shift by 5 per course: columns 0, 11, 22 in course 0, then 6, 17, 28 in course 1.
            bool joint = (y - CRENEL_SILL) % 5 == 4 || (x + course * 5) % 11 == 0;
            p.at(x, y) = joint ? STONE(4) : STONE(8 + hash_pick(x, y, 2, 3));
        }
    // The walk seen through the crenels, and the merlons.
    for (int x = WALL_LEFT; x <= WALL_RIGHT; x++) {
        bool fast = x >= FAST_LEFT && x <= FAST_RIGHT;
        for (int y = WALK_ROW; y < CRENEL_SILL; y++)
            p.at(x, y) = fast ? WOOD(8) : STONE(6);
        if (is_merlon(x))
            for (int y = MERLON_TOP; y < CRENEL_SILL; y++)
                p.at(x, y) = STONE(10 + hash_pick(x, y, 3, 3));
    }
    // Corner towers.
    fill_rect(p, 0, TOWER_TOP, LEFT_TOWER_RIGHT, WALL_FOOT - 1, STONE(7));
    fill_rect(p, RIGHT_TOWER_LEFT, TOWER_TOP, FIELD_W - 1, WALL_FOOT - 1, STONE(7));
}

void paint_gate(Picture& p)
{
    Picture arch = make_door_arch();
    // The closed door fills the opening.
    for (int y = GATE_SPRING - 6; y <= GATE_BOTTOM; y++)
        for (int x = GATE_LEFT; x <= GATE_RIGHT; x++)
            p.at(x, y) = (x - GATE_LEFT) % 4 == 0 ? WOOD(2) : WOOD(5);
    paste(p, arch, ARCH_X, ARCH_Y);
}

void paint_hall(Picture& p)
{
    fill_rect(p, HALL_LEFT + 4, HALL_TOP, HALL_RIGHT, HALL_FLOOR_TOP - 1, DUSK(2));
    fill_rect(p, HALL_LEFT + 4, HALL_FLOOR_TOP, HALL_RIGHT, WALL_FOOT - 1, STONE(5));
    // The treasury door at the far end.
    fill_rect(p, TARGET_LEFT - 2, TARGET_TOP - 14, TARGET_RIGHT + 2, TARGET_BOTTOM, GOLD(4));
    // Lies inside the gold rectangle, 2 pixels in from the sides and the top but level at the
    // bottom, which leaves a gold frame on three sides.
    fill_rect(p, TARGET_LEFT, TARGET_TOP - 12, TARGET_RIGHT, TARGET_BOTTOM, WOOD(3));
}

}  // namespace

Picture make_scene(const Picture& terrain)
{
    Picture p(FIELD_W, FIELD_H);
    paint_field(p, terrain);
    // The wall's face spans the full width of the field, so the hall and the gate must come after
    // it or they would be painted over.
    paint_wall(p);
    paint_hall(p);
    paint_gate(p);
    return p;
}

Picture make_doorway()
{
    Picture p(DOORWAY_W, DOORWAY_H);
    for (int y = 0; y < DOORWAY_H; y++)
        for (int x = 0; x < DOORWAY_W; x++) {
            int gx = DOORWAY_X + x, gy = DOORWAY_Y + y;
            // These are the bounds of the closed door in paint_gate() and must change together
            // with them. The lowest four rows become a stone sill, the rest is dark.
            if (gx >= GATE_LEFT && gx <= GATE_RIGHT && gy >= GATE_SPRING - 6 && gy <= GATE_BOTTOM)
                p.at(x, y) = gy > GATE_BOTTOM - 4 ? STONE(4) : DUSK(1);
        }
    return p;
}

Picture make_door_arch()
{
    Picture p(ARCH_W, ARCH_H);
    for (int y = 0; y < ARCH_H; y++)
        for (int x = 0; x < ARCH_W; x++) {
            int gx = ARCH_X + x, gy = ARCH_Y + y;
            // There is no lower limit on gy, so the opening runs to the bottom edge of the
            // picture.
            bool opening = gx >= GATE_LEFT && gx <= GATE_RIGHT && gy >= GATE_SPRING - 6;
            if (!opening)
                p.at(x, y) = STONE(12 + hash_pick(gx, gy, 4, 3));
        }
    return p;
}
