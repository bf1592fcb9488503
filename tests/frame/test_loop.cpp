// The tick: the game start, the catch-up of owed ticks, the fade after game over.
#include <gtest/gtest.h>

#include "frame/loop.h"
#include "present/sound.h"
#include "support.h"

namespace {

// What every scripted read hands out. The test fills it before ticks run, and reads counts how
// often the loop asked.
Input scripted;
int reads = 0;

// Stands in as input_source. The count shows how many ticks really ran, since each of them reads
// the input once.
void scripted_input(Input* in)
{
    *in = scripted;
    reads++;
}

}  // namespace

TEST(GameStart, EmptiesThePoolsAndStartsTheMusicOnlyWithSound)
{
    for (bool sound : {false, true}) {
        fresh_world();
        world.sound_ok = sound;
        // Slots at the start, middle and far end of the pools are dirtied and the next-slot
        // indexes set off zero, so a start that skipped any of them would be noticed.
        world.enemies[3].state = ENEMY_WALKING;
        world.enemies[3].x = 42.0;
        world.shots[255].state = SHOT_LANDED;
        world.explosions[0].state = EXPLOSION_ACTIVE;
        world.enemy_next = 9;
        world.shot_next = 8;
        world.explosion_next = 7;
        start_game();
        for (const Enemy& e : world.enemies)
            ASSERT_EQ(e.state, ENEMY_FREE);
        for (const Shot& s : world.shots)
            ASSERT_EQ(s.state, SHOT_FREE);
        for (const Explosion& x : world.explosions)
            ASSERT_EQ(x.state, EXPLOSION_FREE);
        EXPECT_EQ(world.enemy_next + world.shot_next + world.explosion_next, 0);
        EXPECT_EQ(world.enemies[3].x, 42.0) << "only the states are cleared";
        if (sound) {
            // The order matters as well as the count: the volume is set before the music begins.
            ASSERT_EQ(sound_log_count(), 2);
            EXPECT_EQ(sound_log_entry(0).call, CALL_SET_VOLUME);
            EXPECT_EQ(sound_log_entry(0).digi, 255);
            EXPECT_EQ(sound_log_entry(0).midi, 196);
            EXPECT_EQ(sound_log_entry(1).call, CALL_PLAY_MIDI);
        } else {
            EXPECT_EQ(sound_log_count(), 0);
        }
    }
}

TEST(CatchUp, RunsEveryOwedTickEvenAfterEscWasRead)
{
    fresh_world();
    start_game();
    input_source = scripted_input;
    scripted = {};
    // Esc is down in every read, so the first of the five ticks already asks to quit and the other
    // four must still run.
    scripted.held[GK_ESC] = true;
    reads = 0;
    world.tick_count = 5;
    run_owed_ticks();
    EXPECT_EQ(reads, 5);
    EXPECT_EQ(world.tick_count.load(), 0);
    EXPECT_TRUE(world.quit_requested);
    EXPECT_EQ(world.spawn_countdown, 55) << "every owed tick stepped the world";

    reads = 0;
    run_owed_ticks();
    EXPECT_EQ(reads, 0) << "nothing owed, nothing run";
}

TEST(Fade, LastsThreeHundredTwentyTicksAndSetsTheVolumeOnlyWithSound)
{
    for (bool sound : {false, true}) {
        fresh_world();
        start_game();
        world.sound_ok = sound;
        // Cleared after the start, so the counts below hold only what the fade itself logs.
        sound_log_clear();
        world.game_over = true;
        world.enemies[0] = Enemy{10.0, 200.0, 0, 0, 0, 0, 20, 0, 6, ENEMY_WALKING, false, false};
        // A spawn is due at once, so a world that still stepped would fill a slot and move
        // enemy_next.
        world.spawn_countdown = 0;
        const double cloud_x = world.cloud_x;

        int ticks = 0;
        while (world.fade_ticks > 0) {
            update_world();
            ticks++;
        }
        EXPECT_EQ(ticks, 320);
        update_world();   // an owed tick after the fade ran out lowers nothing
        EXPECT_EQ(world.fade_ticks, 0);

        // The world stood still the whole time.
        EXPECT_EQ(world.enemies[0].y, 200.0);
        EXPECT_EQ(world.enemy_next, 0) << "no spawn";
        EXPECT_EQ(world.cloud_x, cloud_x);

        if (!sound) {
            EXPECT_EQ(sound_log_count(), 0);
            continue;
        }
        ASSERT_EQ(sound_log_count(), 321);
        // Pairs of log entry and volume. Entry i carries 319 - i, held at 0: entry 64 gives 255,
        // and the entries before it go out above 255 unclipped. Entry 320 comes from the extra
        // update after the loop.
        const int expect[][2] = {{0, 319}, {64, 255}, {65, 254}, {318, 1}, {319, 0}, {320, 0}};
        for (auto [i, v] : expect) {
            EXPECT_EQ(sound_log_entry(i).call, CALL_SET_VOLUME);
            EXPECT_EQ(sound_log_entry(i).digi, v) << i;
            EXPECT_EQ(sound_log_entry(i).midi, v) << i;
        }
    }
}
