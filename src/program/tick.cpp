#include "program/tick.h"

#include "program/devices.h"
#include "program/screenshot.h"
#include "rules/enemies.h"
#include "rules/hits.h"
#include "rules/player.h"
#include "rules/shots.h"
#include "rules/sky.h"
#include "rules/walker.h"
#include "sound/sound.h"
#include "world/world.h"

// F12's screenshot, between the tick's input step and its world step: the
// picture is the frame the player saw when pressing.
static void take_screenshot_if_asked()
{
    if (!world.screenshot_requested)
        return;
    world.screenshot_requested = false;
    // A screenshot that cannot be written is let go: play goes on.
    save_screenshot(SCREENSHOT_NAME, world.back_buffer, static_cast<RGB*>(world.data[OBJ_PALETTE].dat));
    // Waiting for the release makes one press one file, however long it is held.
    input_wait_f12_release();
}

void run_tick()
{
    input_source(&world.input);
    read_input();
    take_screenshot_if_asked();
    update_world();
}

void update_world()
{
    if (world.game_over) {
        // The world stands still; only the fade goes on, and it is also the loudness.
        if (world.fade_ticks > 0)
            world.fade_ticks--;
        sound_set_volume(world.fade_ticks, world.fade_ticks);
        return;
    }
    if (world.switch_cooldown > 0)
        world.switch_cooldown--;
    move_cloud();
    update_walker();
    player_step();
    for (int i = 0; i < SHOT_POOL; i++)
        update_shot(i);
    age_explosions();
    resolve_hits();
    spawn_step();
    for (int j = 0; j < ENEMY_POOL; j++)
        update_enemy(j);
}
