#include "present/figures.h"

#include "present/sprites.h"
#include "rules/enemies.h"
#include "rules/shots.h"
#include "world/world.h"

// A wading attacker is sunk this many rows, with this many rows cut off its bottom.
constexpr int WADE_SINK = 12;
constexpr int WADE_CUT = 10;

// Draws picture object `obj` whole into the back buffer, standing with its bottom
// centre on the pixel (px, py), as every figure of the field is placed.
static void draw_standing(int obj, int px, int py)
{
    BITMAP* pic = picture_of(obj);
    draw_object(obj, px - pic->w / 2, py - pic->h);
}

int player_wall_y_truncated()
{
    double x = world.player_x;
    return wall_y_clamped(x <= 0.0 ? 0 : x >= FIELD_W - 1 ? FIELD_W - 1 : static_cast<int>(x));
}

void draw_player()
{
    BITMAP* player = picture_of(OBJ_PLAYER);
    draw_object(OBJ_PLAYER, to_pixel(world.player_x) - player->w / 2, player_wall_y_truncated() - player->h);
}

// The walking picture of a heading and frame, or -1 for values that have none.
static int walking_picture(int heading, int frame)
{
    if (heading < 0 || heading >= HEADING_COUNT || frame < 0 || frame >= FIGURE_FRAMES)
        return -1;
    return OBJ_ENEMY_WALK + FIGURE_FRAMES * heading + frame;
}

// Up to its knees in water: sunk, with its bottom rows cut off, and the ripple
// line under what shows.
static void draw_on_ground(int obj, const Enemy& e)
{
    int px = to_pixel(e.x);
    int py = to_pixel(e.y);
    if (!e.wading) {
        draw_standing(obj, px, py);
        return;
    }
    BITMAP* bb = world.back_buffer;
    BITMAP* pic = picture_of(obj);
    int top = py - pic->h + WADE_SINK;
    int shown = pic->h - WADE_CUT;
    if (shown > 0 && top + shown > 0) {
        set_clip_rect(bb, 0, 0, FIELD_W - 1, MIN(top + shown, FIELD_H) - 1);
        draw_object(obj, px - pic->w / 2, top);
        set_clip_rect(bb, 0, 0, FIELD_W - 1, FIELD_H - 1);
    }
    hline(bb, px - 5, py + 2, px + 5, COLOR_RIPPLE);
}

void draw_enemy(int index)
{
    const Enemy& e = world.enemies[index];
    if (e.state == ENEMY_FREE || e.inside)
        return;
    int pic = -1;
    switch (e.state) {
    case ENEMY_DYING:
        if (e.frame >= 0 && e.frame < FIGURE_FRAMES)
            pic = OBJ_ENEMY_DYING + e.frame;
        break;
    case ENEMY_RISING:
    case ENEMY_FLYING:
    case ENEMY_FALLING: {
        // Airborne: the shadow stays on the ground under the raised figure.
        int px = to_pixel(e.x);
        int py = to_pixel(e.y);
        circlefill(world.back_buffer, px, py, 2, COLOR_SHADOW);
        draw_standing(OBJ_ENEMY_DYING, px, py - to_pixel(e.lift));
        return;
    }
    case ENEMY_WALKING:
        pic = walking_picture(e.dir, e.frame);
        break;
    case ENEMY_AT_DOOR:
        // Battering, it faces the door whatever its heading was.
        pic = walking_picture(HEADING_NORTH, e.frame);
        break;
    default:
        break;
    }
    if (pic >= 0)
        draw_on_ground(pic, e);
}

void draw_inside_enemy(int index)
{
    const Enemy& e = world.enemies[index];
    if (e.state == ENEMY_FREE || !e.inside)
        return;
    int pic = walking_picture(e.dir, e.frame);
    if (pic >= 0)
        draw_standing(pic, to_pixel(e.x), to_pixel(e.y));
}

void draw_walker()
{
    if (world.walker_frame < 0 || world.walker_frame >= FIGURE_FRAMES)
        return;
    int obj = (world.walker_hit ? OBJ_WALKER_HIT : OBJ_WALKER_WALK) + world.walker_frame;
    if (world.walker_dir == 0) {
        draw_standing(obj, to_pixel(world.walker_x), to_pixel(world.walker_y));
        return;
    }
    BITMAP* pic = picture_of(obj);
    // Walking left it is mirrored, in the same place.
    draw_sprite_h_flip(world.back_buffer, pic, to_pixel(world.walker_x) - pic->w / 2,
                       to_pixel(world.walker_y) - pic->h);
}

void draw_shot(int i)
{
    const Shot& s = world.shots[i];
    if (s.state == SHOT_FREE)
        return;
    if (s.type == WEAPON_BOMB) {
        draw_standing(OBJ_BOMB, to_pixel(s.x), to_pixel(s.y));
        return;
    }
    int px = to_pixel(s.x);
    int py = to_pixel(s.y);
    if (s.state == SHOT_FLYING)
        circlefill(world.back_buffer, px, py, 2, COLOR_LIGHT);
    else
        hline(world.back_buffer, px - 3, py, px + 3, COLOR_DARK);
}

void draw_explosion(int i)
{
    const Explosion& e = world.explosions[i];
    // Only frames that have a picture are drawn; a hand-set frame elsewhere shows nothing.
    if (e.state == EXPLOSION_FREE || e.frame < 0 || e.frame >= EXPLOSION_FRAMES)
        return;
    draw_standing(OBJ_EXPLOSION + e.frame, to_pixel(e.x), to_pixel(e.y));
}
