#include "rules/player.h"

#include "rules/shots.h"
#include "world/world.h"
#include "sound/sound.h"

constexpr int WEAPON_SWITCH_TIME = 10;
// From a wall top in row 0 the aim zone would reach down to row 267 and 155 pixels to
// either side; every row lower on the wall takes one row and one pixel off both.
constexpr int AIM_BOTTOM_FROM_ROW_0 = 267;
constexpr int AIM_HALF_WIDTH_FROM_ROW_0 = 155;
// Shots leave from this many rows above the wall top, where the defender's bow is.
constexpr double LAUNCH_HEIGHT = 8.0;

// Wall-top row under a position, its column the floor of x (to_pixel), as the
// rules place shots and the aim frame.
static int wall_y_floored(double x)
{
    return wall_y_clamped(to_pixel(x));
}

// Only the selected weapon is tried; a weapon that is reloading or spent stays silent.
static void fire_selected(double mx, double my)
{
    int32_t* cooldown;
    int32_t* ammo;
    int32_t reload;
    int cue;
    if (world.weapon == WEAPON_ARROW) {
        cooldown = &world.arrow_cooldown;
        ammo = &world.arrow_ammo;
        reload = world.arrow_reload;
        cue = OBJ_ARROW_SOUND;
    } else if (world.weapon == WEAPON_BOMB) {
        cooldown = &world.bomb_cooldown;
        ammo = &world.bomb_ammo;
        reload = world.bomb_reload;
        cue = OBJ_BOMB_SOUND;
    } else {
        return;
    }
    if (*cooldown != 0 || *ammo <= 0)
        return;
    sound_play(cue, 1000);
    fire_shot(world.weapon, world.player_x, wall_y_floored(world.player_x) - LAUNCH_HEIGHT, mx, my);
    (*ammo)--;
    *cooldown = reload;
}

void read_input()
{
    const Input& in = world.input;
    const bool left_button = (in.mouse_b & BUTTON_LEFT) != 0;

    if (in.mouse_y < WALK_BAND_END) {
        if (left_button)
            world.player_target_x = in.mouse_x;
    } else if (left_button) {
        double mx = in.mouse_x;
        double my = in.mouse_y;
        if (in_rect(world.player_x - world.aim_half_width, AIM_TOP,
                    world.player_x + world.aim_half_width, world.aim_bottom, mx, my))
            fire_selected(mx, my);
    }

    // Switching comes after firing, so a click in the same tick still uses the old weapon.
    if ((in.held[GK_SPACE] || (in.mouse_b & BUTTON_RIGHT)) && world.switch_cooldown == 0) {
        world.weapon = (world.weapon + 2) % 4;
        world.switch_cooldown = WEAPON_SWITCH_TIME;
    }

    // Later keys win: Down (stop here) overrides Right, which overrides Left.
    if (in.held[GK_LEFT])
        world.player_target_x = 0.0;
    if (in.held[GK_RIGHT])
        world.player_target_x = FIELD_W - 1;
    if (in.held[GK_DOWN])
        world.player_target_x = world.player_x;

    // The program writes the file, before this tick's world step.
    if (in.held[GK_F12])
        world.screenshot_requested = true;

    if (in.held[GK_ESC])
        world.quit_requested = true;
}

void update_aim_zone()
{
    int w = wall_y_floored(world.player_x);
    world.aim_bottom = AIM_BOTTOM_FROM_ROW_0 - w;
    world.aim_half_width = AIM_HALF_WIDTH_FROM_ROW_0 - w;
}

void player_step()
{
    // The speed belongs to the stretch the defender stands on before it moves.
    bool fast = getpixel(world.ground_map, to_pixel(world.player_x), FAST_STRETCH_ROW) == GROUND_FAST_STRETCH;
    double s = world.walk_speed[fast ? 1 : 0];
    // The second test sees the first step: an overshoot to the right is taken back at
    // once, while a step to the left may pass the target. That is where it comes to rest.
    if (world.player_target_x > world.player_x)
        world.player_x += s;
    if (world.player_target_x < world.player_x)
        world.player_x -= s;
    if (world.player_x < world.wall_min_x)
        world.player_x = world.wall_min_x;
    if (world.player_x > world.wall_max_x)
        world.player_x = world.wall_max_x;
    update_aim_zone();
    if (world.arrow_cooldown > 0)
        world.arrow_cooldown--;
    if (world.bomb_cooldown > 0)
        world.bomb_cooldown--;
}
