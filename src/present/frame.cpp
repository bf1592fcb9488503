#include "present/frame.h"

#include <cstdio>

#include "present/figures.h"
#include "present/text.h"
#include "rules/world.h"

// The sky with the scene over it never changes, so it is composed once and every
// frame starts from a copy of it. Only the cloud and the defender, which move under
// the scene, are laid in again, each where it lies.
static BITMAP* backdrop = nullptr;
static BITMAP* backdrop_scene = nullptr;   // the scene picture the backdrop was made of

// Live slots of the pools, in slot order, gathered once per frame so that the
// drawing passes visit only slots that hold something.
static int live_enemies[ENEMY_POOL];
static int live_shots[SHOT_POOL];
static int live_explosions[EXPLOSION_POOL];

static void draw_cloud()
{
    BITMAP* cloud = world.cloud_pic;
    masked_blit(cloud, world.back_buffer, 0, 0, to_pixel(world.cloud_x) - cloud->w, world.cloud_y, cloud->w, cloud->h);
}

void prepare_backdrop()
{
    if (!backdrop)
        backdrop = create_bitmap_ex(8, FIELD_W, FIELD_H);
    backdrop_scene = obj_bitmap(OBJ_SCENE);
    clear_to_color(backdrop, COLOR_SKY);
    masked_blit(backdrop_scene, backdrop, 0, 0, 0, 0, FIELD_W, FIELD_H);
}

void release_backdrop()
{
    if (backdrop)
        destroy_bitmap(backdrop);
    backdrop = nullptr;
    backdrop_scene = nullptr;
}

// Within the rectangle, the back of the picture as it is built up: sky, cloud,
// defender, and the scene over them, clipped to the rectangle.
static void relayer_under_scene(int x, int y, int w, int h)
{
    BITMAP* bb = world.back_buffer;
    int left = MAX(x, 0), top = MAX(y, 0);
    int right = MIN(x + w, FIELD_W) - 1, bottom = MIN(y + h, FIELD_H) - 1;
    if (left > right || top > bottom)
        return;
    set_clip_rect(bb, left, top, right, bottom);
    rectfill(bb, left, top, right, bottom, COLOR_SKY);
    draw_cloud();
    draw_defender();
    masked_blit(backdrop_scene, bb, 0, 0, 0, 0, FIELD_W, FIELD_H);
    set_clip_rect(bb, 0, 0, FIELD_W - 1, FIELD_H - 1);
}

static void draw_backdrop()
{
    if (backdrop_scene != obj_bitmap(OBJ_SCENE))
        prepare_backdrop();
    blit(backdrop, world.back_buffer, 0, 0, 0, 0, FIELD_W, FIELD_H);
    BITMAP* cloud = world.cloud_pic;
    relayer_under_scene(to_pixel(world.cloud_x) - cloud->w, world.cloud_y, cloud->w, cloud->h);
    BITMAP* player = world.player_pic;
    relayer_under_scene(to_pixel(world.player_x) - player->w / 2, defender_wall_y() - player->h, player->w, player->h);
}

// The weapon icons along the top left, each with its ammunition centred under it.
constexpr int ARROW_ICON_X = 0;
constexpr int BOMB_ICON_X = 64;

static void draw_hud()
{
    BITMAP* bb = world.back_buffer;
    masked_blit(world.weapon == WEAPON_ARROW ? world.arrow_icon_lit : world.arrow_icon_dim, bb, 0, 0, ARROW_ICON_X, 0,
                ICON_SIZE, ICON_SIZE);
    masked_blit(world.weapon == WEAPON_BOMB ? world.bomb_icon_lit : world.bomb_icon_dim, bb, 0, 0, BOMB_ICON_X, 0,
                ICON_SIZE, ICON_SIZE);

    char text[48];
    snprintf(text, sizeof text, "Score: %i", static_cast<int>(world.score));
    text_right(310, 0, text);
    snprintf(text, sizeof text, "Doorstrength: %i", static_cast<int>(world.door_strength));
    text_right(310, 12, text);
    snprintf(text, sizeof text, "%i", static_cast<int>(world.arrow_ammo));
    text_centre(ARROW_ICON_X + ICON_SIZE / 2, ICON_SIZE, text);
    snprintf(text, sizeof text, "%i", static_cast<int>(world.bomb_ammo));
    text_centre(BOMB_ICON_X + ICON_SIZE / 2, ICON_SIZE, text);
}

void compose_frame()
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
        BITMAP* doorway = world.doorway_pic;
        masked_blit(doorway, bb, 0, 0, DOORWAY_X, DOORWAY_Y, doorway->w, doorway->h);
        for (int k = 0; k < enemies; k++)
            draw_inside_enemy(live_enemies[k]);
        BITMAP* arch = world.door_arch_pic;
        masked_blit(arch, bb, 0, 0, ARCH_X, ARCH_Y, arch->w, arch->h);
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

    // The pointer follows the mouse as it is now, whatever tick aimed last.
    int px, py;
    pointer_source(&px, &py);
    BITMAP* pointer = obj_bitmap(OBJ_POINTER);
    masked_blit(pointer, bb, 0, 0, px - POINTER_FOCUS, py - POINTER_FOCUS, pointer->w, pointer->h);

    if (world.game_over)
        text_centre(FIELD_W / 2, 120, "GAME OVER!");
}

void present_back_buffer()
{
    stretch_blit(world.back_buffer, screen, 0, 0, FIELD_W, FIELD_H, 0, 0, WINDOW_W, WINDOW_H);
}

void draw_frame()
{
    compose_frame();
    present_back_buffer();
}
