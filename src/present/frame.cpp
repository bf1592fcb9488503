#include "present/frame.h"

#include <cstdio>

#include "rules/enemies.h"
#include "rules/shots.h"
#include "rules/walker.h"
#include "rules/world.h"

// Every text is drawn twice in one place: the outline font in the dark colour,
// then the text font in the light one over it.
void text_left(int x, int y, const char* text)
{
    textprintf_ex(world.back_buffer, world.outline_font, x, y, COLOR_DARK, -1, "%s", text);
    textprintf_ex(world.back_buffer, world.text_font, x, y, COLOR_LIGHT, -1, "%s", text);
}

void text_centre(int x, int y, const char* text)
{
    textprintf_centre_ex(world.back_buffer, world.outline_font, x, y, COLOR_DARK, -1, "%s", text);
    textprintf_centre_ex(world.back_buffer, world.text_font, x, y, COLOR_LIGHT, -1, "%s", text);
}

void text_right(int x, int y, const char* text)
{
    textprintf_right_ex(world.back_buffer, world.outline_font, x, y, COLOR_DARK, -1, "%s", text);
    textprintf_right_ex(world.back_buffer, world.text_font, x, y, COLOR_LIGHT, -1, "%s", text);
}

static void draw_hud()
{
    BITMAP* bb = world.back_buffer;
    masked_blit(world.weapon == WEAPON_ARROW ? world.arrow_icon_lit : world.arrow_icon_dim, bb, 0, 0, 0, 0, 32, 32);
    masked_blit(world.weapon == WEAPON_BOMB ? world.bomb_icon_lit : world.bomb_icon_dim, bb, 0, 0, 64, 0, 32, 32);

    char text[48];
    snprintf(text, sizeof text, "Score: %i", static_cast<int>(world.score));
    text_right(310, 0, text);
    snprintf(text, sizeof text, "Doorstrength: %i", static_cast<int>(world.door_strength));
    text_right(310, 12, text);
    snprintf(text, sizeof text, "%i", static_cast<int>(world.arrow_ammo));
    text_centre(16, 32, text);
    snprintf(text, sizeof text, "%i", static_cast<int>(world.bomb_ammo));
    text_centre(80, 32, text);
}

void compose_frame()
{
    BITMAP* bb = world.back_buffer;
    clear_to_color(bb, COLOR_SKY);

    BITMAP* cloud = world.cloud_pic;
    masked_blit(cloud, bb, 0, 0, to_pixel(world.cloud_x) - cloud->w, world.cloud_y, cloud->w, cloud->h);

    BITMAP* player = world.player_pic;
    masked_blit(player, bb, 0, 0, to_pixel(world.player_x) - player->w / 2,
                defender_wall_y() - player->h, player->w, player->h);

    masked_blit(obj_bitmap(OBJ_SCENE), bb, 0, 0, 0, 0, 320, 240);

    if (world.door_strength == 0) {
        BITMAP* doorway = world.doorway_pic;
        masked_blit(doorway, bb, 0, 0, 146, 107, doorway->w, doorway->h);
        for (int i = 0; i < ENEMY_POOL; i++)
            draw_inside_enemy(i);
        BITMAP* arch = world.door_arch_pic;
        masked_blit(arch, bb, 0, 0, 149, 105, arch->w, arch->h);
    }

    draw_walker();
    for (int i = 0; i < ENEMY_POOL; i++)
        draw_enemy(i);
    for (int i = 0; i < SHOT_POOL; i++)
        draw_shot(i);
    for (int i = 0; i < EXPLOSION_POOL; i++)
        draw_explosion(i);

    // The aim zone has no top edge; it hangs from the wall's foot.
    int col = to_pixel(world.player_x);
    vline(bb, col - world.aim_half_width, 129, world.aim_bottom, COLOR_AIM);
    vline(bb, col + world.aim_half_width, 129, world.aim_bottom, COLOR_AIM);
    hline(bb, col - world.aim_half_width, world.aim_bottom, col + world.aim_half_width, COLOR_AIM);

    draw_hud();

    // The pointer is drawn where the game aims, from the same snapshot.
    BITMAP* pointer = obj_bitmap(OBJ_POINTER);
    masked_blit(pointer, bb, 0, 0, world.input.mouse_x - 13, world.input.mouse_y - 13, pointer->w, pointer->h);

    if (world.game_over)
        text_centre(160, 120, "GAME OVER!");
}

void present_back_buffer()
{
    stretch_blit(world.back_buffer, screen, 0, 0, 320, 240, 0, 0, 640, 480);
}

void draw_frame()
{
    compose_frame();
    present_back_buffer();
}
