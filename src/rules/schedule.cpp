#include "rules/schedule.h"

#include "rules/enemies.h"
#include "rules/hits.h"
#include "rules/player.h"
#include "rules/shots.h"
#include "rules/sky.h"
#include "rules/walker.h"
#include "sound/sound.h"
#include "world/world.h"

// The world's part of a tick, in its order. The tick's first steps come before
// it, in run_tick (program/tick.cpp): the devices sampled, the input read by
// read_input (rules/player.cpp), F12's screenshot written.
void update_world()
{
    if (world.game_over) {
        // The world stands still; only the fade goes on, and it is also the loudness.
        if (world.fade_ticks > 0)
            world.fade_ticks--;
        sound_set_volume(world.fade_ticks, world.fade_ticks);
        return;
    }
    if (world.switch_cooldown > 0)   // the weapon switch's wait (rules/player.cpp sets it)
        world.switch_cooldown--;
    move_cloud();                    // rules/sky.cpp
    update_walker();                 // rules/walker.cpp
    player_step();                   // the defender's walk, the aim frame, the reloads, rules/player.cpp
    for (int i = 0; i < SHOT_POOL; i++)   // each shot's flight, rules/shots.cpp
        update_shot(i);
    age_explosions();                // rules/shots.cpp
    resolve_hits();                  // blasts and arrows on attackers and walker, rules/hits.cpp
    spawn_step();                    // a new attacker when its time comes, rules/enemies.cpp
    for (int j = 0; j < ENEMY_POOL; j++)   // each attacker's step, rules/enemies.cpp
        update_enemy(j);
}
