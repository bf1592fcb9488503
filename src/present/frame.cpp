#include "present/frame.h"

#include <cstdio>

#include "present/figures.h"
#include "present/sprites.h"
#include "present/text.h"
#include "world/world.h"

// The sky with the scene over it never changes, so it is composed once and every
// frame starts from a copy of it. The cloud and the defender, which move under the
// scene, are then drawn over that copy, and the scene's own pixels put back over
// them where the scene has any.
static BITMAP* backdrop = nullptr;
static BITMAP* backdrop_scene = nullptr;   // the scene picture the backdrop was made of
// The first and last column of every row where the scene is not see-through
// (first > last for a row that is see-through all along).
static int scene_first[FIELD_H];
static int scene_last[FIELD_H];

// Live slots of the pools, in slot order, gathered once per frame so that the
// drawing passes visit only slots that hold something.
static int live_enemies[ENEMY_POOL];
static int live_shots[SHOT_POOL];
static int live_explosions[EXPLOSION_POOL];

// The texts of the HUD, in the order they are drawn.
enum { HUD_SCORE, HUD_DOOR, HUD_ARROWS, HUD_BOMBS };

// The sky with the scene over it, alone.
static void prepare_backdrop()
{
    if (!backdrop)
        backdrop = create_bitmap_ex(8, FIELD_W, FIELD_H);
    backdrop_scene = picture_of(OBJ_SCENE);
    clear_to_color(backdrop, COLOR_SKY);
    masked_blit(backdrop_scene, backdrop, 0, 0, 0, 0, FIELD_W, FIELD_H);
    for (int y = 0; y < FIELD_H; y++) {
        scene_first[y] = FIELD_W;
        scene_last[y] = -1;
        for (int x = 0; y < backdrop_scene->h && x < MIN(backdrop_scene->w, FIELD_W); x++)
            if (getpixel(backdrop_scene, x, y) != COLOR_CLEAR) {
                scene_first[y] = MIN(scene_first[y], x);
                scene_last[y] = x;
            }
    }
}

void prepare_drawing()
{
    prepare_backdrop();
    prepare_sprites();
    prepare_hud_texts();
}

void release_drawing()
{
    if (backdrop)
        destroy_bitmap(backdrop);
    backdrop = nullptr;
    backdrop_scene = nullptr;
    release_sprites();
    release_hud_texts();
}

// Puts the scene's own pixels back over whatever was drawn in the rectangle, on
// the rows where the scene has any there.
static void restore_scene(int x, int y, int w, int h)
{
    int left = MAX(x, 0), right = MIN(x + w, FIELD_W) - 1;
    int top = FIELD_H, bottom = -1;
    for (int row = MAX(y, 0); row < MIN(y + h, FIELD_H); row++)
        if (scene_first[row] <= right && scene_last[row] >= left) {
            top = MIN(top, row);
            bottom = row;
        }
    if (left > right || top > bottom)
        return;
    BITMAP* bb = world.back_buffer;
    set_clip_rect(bb, left, top, right, bottom);
    masked_blit(backdrop_scene, bb, 0, 0, 0, 0, FIELD_W, FIELD_H);
    set_clip_rect(bb, 0, 0, FIELD_W - 1, FIELD_H - 1);
}

// Sky, cloud, defender and the scene over them, as if laid one over the other.
static void draw_backdrop()
{
    if (backdrop_scene != picture_of(OBJ_SCENE))
        prepare_backdrop();
    blit(backdrop, world.back_buffer, 0, 0, 0, 0, FIELD_W, FIELD_H);

    BITMAP* cloud = picture_of(OBJ_CLOUD);
    int cloud_left = to_pixel(world.cloud_x) - cloud->w;
    draw_object(OBJ_CLOUD, cloud_left, world.cloud_y);
    draw_player();
    restore_scene(cloud_left, world.cloud_y, cloud->w, cloud->h);
    BITMAP* player = picture_of(OBJ_PLAYER);
    restore_scene(to_pixel(world.player_x) - player->w / 2, player_wall_y_truncated() - player->h, player->w, player->h);
}

static void draw_hud()
{
    draw_object(world.weapon == WEAPON_ARROW ? OBJ_ARROW_ICON_LIT : OBJ_ARROW_ICON_DIM, ARROW_ICON_X, HUD_ICON_Y);
    draw_object(world.weapon == WEAPON_BOMB ? OBJ_BOMB_ICON_LIT : OBJ_BOMB_ICON_DIM, BOMB_ICON_X, HUD_ICON_Y);

    char text[48];
    snprintf(text, sizeof text, "Score: %i", static_cast<int>(world.score));
    hud_text(HUD_SCORE, TEXT_RIGHT, HUD_RIGHT, HUD_SCORE_Y, text);
    snprintf(text, sizeof text, "Doorstrength: %i", static_cast<int>(world.door_strength));
    hud_text(HUD_DOOR, TEXT_RIGHT, HUD_RIGHT, HUD_DOOR_Y, text);
    snprintf(text, sizeof text, "%i", static_cast<int>(world.arrow_ammo));
    hud_text(HUD_ARROWS, TEXT_CENTRE, ARROW_ICON_X + ICON_SIZE / 2, HUD_AMMO_Y, text);
    snprintf(text, sizeof text, "%i", static_cast<int>(world.bomb_ammo));
    hud_text(HUD_BOMBS, TEXT_CENTRE, BOMB_ICON_X + ICON_SIZE / 2, HUD_AMMO_Y, text);
}

void compose_frame(int pointer_x, int pointer_y)
{
    BITMAP* bb = world.back_buffer;
    draw_backdrop();

    int enemies = 0, shots = 0, explosions = 0;
    for (int i = 0; i < ENEMY_POOL; i++)
        if (world.enemies[i].state != ENEMY_FREE)
            live_enemies[enemies++] = i;
    for (int i = 0; i < SHOT_POOL; i++)
        if (world.shots[i].state != SHOT_FREE)
            live_shots[shots++] = i;
    for (int i = 0; i < EXPLOSION_POOL; i++)
        if (world.explosions[i].state != EXPLOSION_FREE)
            live_explosions[explosions++] = i;

    if (world.door_strength == 0) {
        draw_object(OBJ_DOORWAY, DOORWAY_X, DOORWAY_Y);
        for (int k = 0; k < enemies; k++)
            draw_inside_enemy(live_enemies[k]);
        draw_object(OBJ_DOOR_ARCH, ARCH_X, ARCH_Y);
    }

    draw_walker();
    for (int k = 0; k < enemies; k++)
        draw_enemy(live_enemies[k]);
    for (int k = 0; k < shots; k++)
        draw_shot(live_shots[k]);
    for (int k = 0; k < explosions; k++)
        draw_explosion(live_explosions[k]);

    // The aim zone has no top edge; it hangs from the wall's foot.
    int col = to_pixel(world.player_x);
    vline(bb, col - world.aim_half_width, AIM_TOP, world.aim_bottom, COLOR_AIM);
    vline(bb, col + world.aim_half_width, AIM_TOP, world.aim_bottom, COLOR_AIM);
    hline(bb, col - world.aim_half_width, world.aim_bottom, col + world.aim_half_width, COLOR_AIM);

    draw_hud();

    draw_object(OBJ_POINTER, pointer_x - POINTER_FOCUS, pointer_y - POINTER_FOCUS);

    if (world.game_over)
        text_centre(FIELD_W / 2, GAME_OVER_Y, "GAME OVER!");
}

void compose_frame()
{
    compose_frame(world.input.mouse_x, world.input.mouse_y);
}

void present_back_buffer()
{
    stretch_blit(world.back_buffer, screen, 0, 0, FIELD_W, FIELD_H, 0, 0, WINDOW_W, WINDOW_H);
}

void draw_frame(int pointer_x, int pointer_y)
{
    compose_frame(pointer_x, pointer_y);
    present_back_buffer();
}
