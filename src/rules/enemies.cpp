#include "rules/enemies.h"

#include <cstdlib>

#include "rules/shots.h"
#include "rules/world.h"

constexpr int WALK_FRAME_TIME = 20;
constexpr int DYING_FRAME_TIME = 10;
constexpr int KILL_POINTS = 10;
constexpr int FLYING_TIME = 5;
constexpr int FALLING_TIME = 20;
constexpr double LIFT_STEP = 1.0;
// Flung attackers cannot be pushed north of this row, onto the wall.
constexpr double AIR_MIN_Y = 134.0;
constexpr double WATER_DRIFT = 0.0625;
constexpr int GROUND_SLOW = 1;
constexpr int GROUND_SLOWER = 2;
constexpr int GROUND_WATER = 3;
// An attacker battering the door faces it, whatever its heading was.
constexpr int HEADING_NORTH = 6;
constexpr int WADE_SINK = 12;
constexpr int WADE_CUT = 10;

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
    e.frame = rand() % 4;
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
    if (e.y <= AIR_MIN_Y)
        e.y = AIR_MIN_Y;
    e.lift += lift_change;
    return true;
}

static double ground_speed(int code)
{
    switch (code) {
    case GROUND_SLOW:
        return 0.125;
    case GROUND_SLOWER:
        return 0.0625;
    case GROUND_WATER:
        return 0.03175;
    default:
        return 0.5;
    }
}

static void walk(Enemy& e)
{
    e.wading = false;
    int heading;
    int code = 0;
    // Off the map the attacker heads in; the maps are read only on the field.
    if (e.y > 239.0) {
        heading = e.x < 160.0 ? 7 : 5;
    } else if (e.x < 0.0) {
        heading = 0;
    } else if (e.x > 319.0) {
        heading = 4;
    } else {
        int px = to_pixel(e.x);
        int py = to_pixel(e.y);
        heading = getpixel(world.route_map, px, py);
        code = getpixel(world.ground_map, px, py);
    }
    double speed = ground_speed(code);
    e.dir = heading;

    // A heading outside 0..7 is not a direction: the attacker stands (water still carries it).
    switch (heading) {
    case 0: case 1: case 7:
        e.x += speed;
        break;
    case 3: case 4: case 5:
        e.x -= speed;
        break;
    default:
        break;
    }
    if (code == GROUND_WATER) {
        e.wading = true;
        e.x += WATER_DRIFT;
    }
    switch (heading) {
    case 1: case 2: case 3:
        e.y += speed;
        break;
    case 5: case 6: case 7:
        e.y -= speed;
        break;
    default:
        break;
    }

    // Inside the castle the door test still applies: an attacker in the doorway ends
    // the tick "at the door" and walks on in the next one, the door being broken.
    if (in_rect(148, 111, 179, 134, e.x, e.y))
        e.state = ENEMY_AT_DOOR;
    if (in_rect(270, 122, 281, 133, e.x, e.y))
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
    } else if (s == ENEMY_DYING && e.frame == 3) {
        e.state = ENEMY_FREE;
        world.score += KILL_POINTS * world.score_factor;
        return;
    } else {
        e.frame = (e.frame + 1) % 4;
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

// The walking picture of a heading and frame, or null for values that have none.
static BITMAP* walking_picture(int heading, int frame)
{
    if (heading < 0 || heading > 7 || frame < 0 || frame > 3)
        return nullptr;
    return obj_bitmap(OBJ_ENEMY_WALK + 4 * heading + frame);
}

// Up to its knees in water: sunk 12 rows, with its bottom 10 rows cut off, and
// the ripple line under what shows.
static void blit_on_ground(BITMAP* pic, const Enemy& e)
{
    int px = to_pixel(e.x);
    int py = to_pixel(e.y);
    if (!e.wading) {
        blit_standing(pic, px, py);
        return;
    }
    masked_blit(pic, world.back_buffer, 0, 0, px - pic->w / 2, py - pic->h + WADE_SINK, pic->w, pic->h - WADE_CUT);
    hline(world.back_buffer, px - 5, py + 2, px + 5, COLOR_RIPPLE);
}

void draw_enemy(int index)
{
    const Enemy& e = world.enemies[index];
    if (e.state == ENEMY_FREE || e.inside)
        return;
    BITMAP* pic = nullptr;
    switch (e.state) {
    case ENEMY_DYING:
        if (e.frame >= 0 && e.frame <= 3)
            pic = obj_bitmap(OBJ_ENEMY_DYING + e.frame);
        break;
    case ENEMY_RISING:
    case ENEMY_FLYING:
    case ENEMY_FALLING: {
        // Airborne: the shadow stays on the ground under the raised figure.
        int px = to_pixel(e.x);
        int py = to_pixel(e.y);
        circlefill(world.back_buffer, px, py, 2, COLOR_SHADOW);
        blit_standing(obj_bitmap(OBJ_ENEMY_DYING), px, py - to_pixel(e.lift));
        return;
    }
    case ENEMY_WALKING:
        pic = walking_picture(e.dir, e.frame);
        break;
    case ENEMY_AT_DOOR:
        pic = walking_picture(HEADING_NORTH, e.frame);
        break;
    default:
        break;
    }
    if (pic)
        blit_on_ground(pic, e);
}

void draw_inside_enemy(int index)
{
    const Enemy& e = world.enemies[index];
    if (e.state == ENEMY_FREE || !e.inside)
        return;
    BITMAP* pic = walking_picture(e.dir, e.frame);
    if (pic)
        blit_standing(pic, to_pixel(e.x), to_pixel(e.y));
}
