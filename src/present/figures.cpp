#include "present/figures.h"

#include "rules/enemies.h"
#include "rules/shots.h"
#include "rules/world.h"

// A wading attacker is sunk this many rows, with this many rows cut off its bottom.
constexpr int WADE_SINK = 12;
constexpr int WADE_CUT = 10;

void blit_standing(BITMAP* pic, int px, int py)
{
    masked_blit(pic, world.back_buffer, 0, 0, px - pic->w / 2, py - pic->h, pic->w, pic->h);
}

void draw_defender()
{
    BITMAP* player = world.player_pic;
    masked_blit(player, world.back_buffer, 0, 0, to_pixel(world.player_x) - player->w / 2,
                defender_wall_y() - player->h, player->w, player->h);
}

// The walking picture of a heading and frame, or null for values that have none.
static BITMAP* walking_picture(int heading, int frame)
{
    if (heading < 0 || heading >= HEADING_COUNT || frame < 0 || frame > 3)
        return nullptr;
    return obj_bitmap(OBJ_ENEMY_WALK + 4 * heading + frame);
}

// Up to its knees in water: sunk, with its bottom cut off, and the ripple line
// under what shows.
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
        // Battering, it faces the door whatever its heading was.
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

void draw_walker()
{
    if (world.walker_frame < 0 || world.walker_frame > 3)
        return;
    int first = world.walker_hit ? OBJ_WALKER_HIT : OBJ_WALKER_WALK;
    BITMAP* pic = obj_bitmap(first + world.walker_frame);
    if (world.walker_dir == 0) {
        blit_standing(pic, to_pixel(world.walker_x), to_pixel(world.walker_y));
        return;
    }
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
        blit_standing(obj_bitmap(OBJ_BOMB), to_pixel(s.x), to_pixel(s.y));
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
    blit_standing(obj_bitmap(OBJ_EXPLOSION + e.frame), to_pixel(e.x), to_pixel(e.y));
}
