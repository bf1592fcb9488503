#include "rules/enemies.h"

#include <cstdlib>

#include "world/world.h"

constexpr int WALK_FRAME_TIME = 20;
constexpr int KILL_POINTS = 10;
constexpr int FLYING_TIME = 5;
constexpr int FALLING_TIME = 20;
constexpr double LIFT_STEP = 1.0;

void spawn_step()
{
    if (world.spawn_countdown > 0) {
        world.spawn_countdown--;
        return;
    }
    world.spawn_countdown = world.spawn_interval;
    spawn_enemy();
}

void spawn_enemy()
{
    // The draws come in a fixed order: edge, place on the edge, first frame.
    double x = 0.0;
    double y = 0.0;
    switch (rand() % 4) {
    case 0:
        x = -10.0;
        y = 171 + rand() % 70;
        break;
    case 1:
        x = rand() % 160;
        y = 270.0;
        break;
    case 2:
        x = 160 + rand() % 160;
        y = 270.0;
        break;
    default:
        x = 330.0;
        y = 135 + rand() % 100;
        break;
    }
    // Whatever held the slot is gone. The push vector, phase timer, heading and
    // wading flag stay as they were: the first walking step and a blast set them.
    Enemy& e = world.enemies[world.enemy_next];
    e.state = ENEMY_WALKING;
    e.frame = rand() % FIGURE_FRAMES;
    e.anim_timer = WALK_FRAME_TIME;
    e.lift = 0.0;
    e.x = x;
    e.y = y;
    e.inside = false;
    world.enemy_next = (world.enemy_next + 1) % ENEMY_POOL;
}

// Moves an airborne attacker one tick along its push vector. Returns false when
// the phase has run out, without moving.
static bool fly(Enemy& e, double lift_change)
{
    if (e.phase_timer <= 0)
        return false;
    e.phase_timer--;
    e.x += e.push_dx;
    e.y += e.push_dy;
    // Never pushed north of the wall's foot, onto the wall.
    if (e.y <= WALL_FOOT)
        e.y = WALL_FOOT;
    e.lift += lift_change;
    return true;
}

static double ground_speed(int code)
{
    switch (code) {
    case GROUND_SLOW:
        return SPEED_SLOW;
    case GROUND_SLOWER:
        return SPEED_SLOWER;
    case GROUND_WATER:
        return SPEED_WATER;
    default:
        return SPEED_PLAIN;
    }
}

static void walk(Enemy& e)
{
    e.wading = false;
    int heading;
    int code = GROUND_PLAIN;
    // Off the map the attacker heads in; the maps are read only on the field.
    if (e.y > FIELD_H - 1) {
        heading = e.x < FIELD_W / 2 ? HEADING_NORTHEAST : HEADING_NORTHWEST;
    } else if (e.x < 0.0) {
        heading = HEADING_EAST;
    } else if (e.x > FIELD_W - 1) {
        heading = HEADING_WEST;
    } else {
        int px = to_pixel(e.x);
        int py = to_pixel(e.y);
        heading = getpixel(world.route_map, px, py);
        code = getpixel(world.ground_map, px, py);
    }
    double speed = ground_speed(code);
    e.dir = heading;

    // A heading outside 0..7 is not a direction: the attacker stands (water still
    // carries it). An axis the heading does not move along is left untouched, not
    // added 0 to, so a position stays the very same number.
    bool known = heading >= 0 && heading < HEADING_COUNT;
    int dx = known ? HEADING_DX[heading] : 0;
    int dy = known ? HEADING_DY[heading] : 0;
    if (dx != 0)
        e.x += dx * speed;
    if (code == GROUND_WATER) {
        e.wading = true;
        e.x += WATER_DRIFT;
    }
    if (dy != 0)
        e.y += dy * speed;

    // Inside the castle the door test still applies: an attacker in the doorway ends
    // the tick "at the door" and walks on in the next one, the door being broken.
    if (in_rect(DOOR_LEFT, DOOR_TOP, DOOR_RIGHT, DOOR_BOTTOM, e.x, e.y))
        e.state = ENEMY_AT_DOOR;
    if (in_rect(TREASURY_LEFT, TREASURY_TOP, TREASURY_RIGHT, TREASURY_BOTTOM, e.x, e.y))
        world.game_over = true;
}

void update_enemy(int index)
{
    Enemy& e = world.enemies[index];
    if (e.state == ENEMY_FREE)
        return;

    // The frames run in every state, airborne and battering too.
    const int s = e.state;
    if (e.anim_timer > 0) {
        e.anim_timer--;
    } else if (s == ENEMY_DYING && e.frame == FIGURE_FRAMES - 1) {
        e.state = ENEMY_FREE;
        world.score += KILL_POINTS * world.score_factor;
        return;
    } else {
        e.frame = (e.frame + 1) % FIGURE_FRAMES;
        e.anim_timer = s == ENEMY_DYING ? DYING_FRAME_TIME : WALK_FRAME_TIME;
    }

    switch (e.state) {
    case ENEMY_RISING:
        if (!fly(e, LIFT_STEP)) {
            e.state = ENEMY_FLYING;
            e.phase_timer = FLYING_TIME;
        }
        return;
    case ENEMY_FLYING:
        if (!fly(e, 0.0)) {
            e.state = ENEMY_FALLING;
            e.phase_timer = FALLING_TIME;
        }
        return;
    case ENEMY_FALLING:
        if (!fly(e, -LIFT_STEP))
            e.state = ENEMY_WALKING;   // it walks again from the next tick
        return;
    case ENEMY_AT_DOOR:
        if (world.door_strength > 0) {
            world.door_strength--;
            return;
        }
        e.state = ENEMY_WALKING;
        e.inside = true;
        walk(e);
        return;
    case ENEMY_WALKING:
        walk(e);
        return;
    default:
        return;
    }
}
