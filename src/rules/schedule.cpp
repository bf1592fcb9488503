#include "rules/schedule.h"

#include "rules/enemies.h"
#include "rules/hits.h"
#include "rules/player.h"
#include "rules/shots.h"
#include "rules/sky.h"
#include "rules/walker.h"
#include "sound/sound.h"
#include "world/world.h"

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
