// The game loop: the game start, the catch-up of owed ticks, frames between them,
// the fade after game over, the whole game from the dialog to shutdown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "program/loop.h"
#include "program/startup.h"
#include "rules/rules_fixture.h"
#include "sound/sound.h"
#include "present/frame.h"
#include "program/devices.h"
#include "program/tick.h"
#include "rules/schedule.h"

namespace {

Input scripted;
int reads = 0;

void scripted_reader(Input* in)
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
    input_source = scripted_reader;
    scripted = {};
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
        sound_log_clear();
        world.game_over = true;
        world.enemies[0] = Enemy{10.0, 200.0, 0, 0, 0, 0, 20, 0, 6, ENEMY_WALKING, false, false};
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
        // 319 down to 256 reach the library as its loudest, 255.
        const int expect[][2] = {{0, 255}, {64, 255}, {65, 254}, {318, 1}, {319, 0}, {320, 0}};
        for (auto [i, v] : expect) {
            EXPECT_EQ(sound_log_entry(i).call, CALL_SET_VOLUME);
            EXPECT_EQ(sound_log_entry(i).digi, v) << i;
            EXPECT_EQ(sound_log_entry(i).midi, v) << i;
        }
    }
}

TEST(CatchUp, EachOwedTickReadsTheInputBeforeItStepsTheWorld)
{
    fresh_world();
    start_game();
    static std::vector<int> seen;
    seen.clear();
    // What each read sees: the spawn countdown (stepped by update_world) and the
    // ticks still owed (lowered after update_world).
    auto saved = input_source;
    input_source = [](Input* in) {
        *in = {};
        seen.push_back(world.spawn_countdown * 100 + world.tick_count.load());
    };
    world.spawn_countdown = 10;
    world.tick_count = 3;
    run_owed_ticks();
    input_source = saved;
    EXPECT_EQ(seen, (std::vector<int>{1003, 902, 801}));
}

namespace {

// The loop driven as the timer would drive it, from the frames: every `frames_per_tick`
// frames one more tick is owed. Counts frames by the pointer, drawn once in each.
int frames = 0;
int frames_per_tick = 1;
int ticks_read = 0;
int esc_at_tick = -1;

void frame_clock(int* x, int* y)
{
    *x = *y = 0;
    if (++frames % frames_per_tick == 0)
        world.tick_count++;
}

// Key 1 is held all the while, which would answer the dialog if it read this.
void input_until_esc(Input* in)
{
    *in = {};
    in->held[GK_1] = true;
    in->held[GK_ESC] = ++ticks_read == esc_at_tick;
}

// A world ready for the loop, with a screen to show frames on and the clock above.
class GameLoop : public testing::Test {
protected:
    void SetUp() override
    {
        fresh_world();
        start_game();
        window = create_bitmap_ex(8, WINDOW_W, WINDOW_H);
        screen = window;
        input_source = input_until_esc;
        pointer_source = frame_clock;
        frames = ticks_read = 0;
        frames_per_tick = 1;
        esc_at_tick = -1;
        close_requested = false;
    }
    void TearDown() override
    {
        close_requested = false;
        destroy_bitmap(window);
    }
    KeptSeams kept;
    BITMAP* window = nullptr;
};

}  // namespace

TEST_F(GameLoop, FramesComeBetweenTicksAndTheLoopEndsAfterTheFrameOfTheEscTick)
{
    struct Case {
        int frames_per_tick, owed_at_start, esc_at_tick;
        int ticks, frames;
    };
    const Case cases[] = {
        {3, 0, 10, 10, 31},   // a fast machine: three frames to a tick, and the first before any
        {1, 0, 4, 4, 5},
        {1, 6, 2, 6, 1},      // six owed at once: all run, then the one frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames_per_tick) + " frames a tick, " + std::to_string(c.owed_at_start) +
                     " owed, Esc in tick " + std::to_string(c.esc_at_tick));
        fresh_world();
        start_game();
        frames = ticks_read = 0;
        frames_per_tick = c.frames_per_tick;
        esc_at_tick = c.esc_at_tick;
        world.tick_count = c.owed_at_start;
        run_game_loop();
        EXPECT_EQ(ticks_read, c.ticks);
        EXPECT_EQ(frames, c.frames);
        EXPECT_TRUE(world.quit_requested);
    }
}

// The loop runs while the fade lasts: 320 ticks after game over, one frame after each.
TEST_F(GameLoop, EndsWithTheFrameAfterTheLastTickOfTheFade)
{
    world.game_over = true;
    run_game_loop();
    EXPECT_EQ(world.fade_ticks, 0);
    EXPECT_EQ(ticks_read, 320);
    EXPECT_EQ(frames, 321) << "one before the first tick";
    EXPECT_FALSE(world.quit_requested);
}

// The pointer in each frame is where the mouse is as the frame is drawn, which
// may be ahead of the tick's snapshot that aims.
TEST_F(GameLoop, EachFrameDrawsThePointerWhereTheMouseIsNow)
{
    input_source = [](Input* in) {
        input_until_esc(in);
        in->mouse_x = 50;
        in->mouse_y = 150;
    };
    pointer_source = [](int* x, int* y) {
        frame_clock(x, y);
        *x = 220;
        *y = 100;
    };
    esc_at_tick = 2;
    run_game_loop();
    ASSERT_EQ(frames, 3);
    BITMAP* shown = create_bitmap_ex(8, FIELD_W, FIELD_H);
    blit(world.back_buffer, shown, 0, 0, 0, 0, FIELD_W, FIELD_H);
    compose_frame(220, 100);
    EXPECT_TRUE(buffer_equals(shown)) << "the pointer where the mouse is now";
    compose_frame(50, 150);
    EXPECT_FALSE(buffer_equals(shown)) << "a frame with the pointer at the snapshot looks different";
    destroy_bitmap(shown);
}

namespace {

int keys_reads = 0;
int music_calls_before_answer = 0;
std::vector<std::string> events;

void answer_four_on_third_look(Input* in)
{
    for (int i = 0; i < sound_log_count(); i++)
        music_calls_before_answer++;
    in->held[GK_4] = ++keys_reads == 3;
    in->held[GK_ESC] = true;   // looked at by nothing in the dialog
}

int start_fake_timer()
{
    events.push_back("timer " + std::to_string(sound_log_count()) + " sound calls in");
    return 0;
}

void stop_fake_timer()
{
    events.push_back("timer stopped after " + std::to_string(ticks_read) + " ticks");
}

}  // namespace

// The whole game: the dialog answered from the keyboard, the pools emptied, the music
// started, then the timer, the loop until Esc, and the timer stopped.
TEST_F(GameLoop, PlayGameStartsTheMusicAfterTheAnswerAndTheTimerAfterTheMusic)
{
    world.sound_ok = true;
    world.enemies[5].state = ENEMY_WALKING;
    keys_reads = music_calls_before_answer = 0;
    events.clear();
    keys_source = answer_four_on_third_look;
    tick_timer_start = start_fake_timer;
    tick_timer_stop = stop_fake_timer;
    sound_log_clear();
    esc_at_tick = 5;
    input_source = input_until_esc;
    play_game();

    EXPECT_EQ(keys_reads, 3);
    EXPECT_EQ(music_calls_before_answer, 0);
    EXPECT_EQ(world.score_factor, 1) << "answer 4";
    EXPECT_EQ(world.enemies[5].state, ENEMY_FREE) << "the pools were emptied";
    ASSERT_GE(sound_log_count(), 2);
    const SoundLibraryCall& volume = sound_log_entry(0);
    const SoundLibraryCall& music = sound_log_entry(1);
    EXPECT_EQ(volume.call, CALL_SET_VOLUME);
    EXPECT_EQ(volume.digi, 255);
    EXPECT_EQ(volume.midi, 196);
    EXPECT_EQ(music.call, CALL_PLAY_MIDI);
    EXPECT_EQ(music.object, OBJ_MUSIC);
    EXPECT_EQ(music.loop, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"timer 2 sound calls in", "timer stopped after 5 ticks"}));
}

TEST_F(GameLoop, AGameWhoseTimerCannotStartRunsNoTick)
{
    keys_source = [](Input* in) { in->held[GK_2] = true; };
    tick_timer_start = [] { return -1; };
    tick_timer_stop = [] { FAIL() << "no timer to stop"; };
    world.tick_count = 3;
    play_game();
    EXPECT_EQ(ticks_read, 0);
    EXPECT_EQ(frames, 0);
}

namespace {

int close_at_look = -1;   // the dialog's look at the keys after which the window is asked to close
int close_at_tick = -1;   // the play tick after which it is

void close_on_look(Input* in)
{
    *in = {};
    if (++keys_reads == close_at_look)
        close_requested = true;
}

void close_on_tick(Input* in)
{
    input_until_esc(in);
    if (ticks_read == close_at_tick)
        close_requested = true;
}

}  // namespace

// The close button only asks (from the window's own thread); the game then ends
// from its loop as on Esc: no game after a closed dialog, and in play the frame
// of that tick is the last, the timer stopped as usual.
TEST_F(GameLoop, ACloseRequestEndsTheDialogOrThePlayLikeEsc)
{
    struct Case {
        const char* when;
        int at_look, at_tick;
        int looks, ticks, frames;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"while the dialog waits", 3, -1, 3, 0, 0, {}},
        {"in play", -1, 7, 1, 7, 8, {"timer 0 sound calls in", "timer stopped after 7 ticks"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        fresh_world();
        world.enemies[5].state = ENEMY_WALKING;
        close_requested = false;
        keys_reads = frames = ticks_read = 0;
        close_at_look = c.at_look;
        close_at_tick = c.at_tick;
        events.clear();
        keys_source = c.at_look > 0 ? close_on_look : [](Input* in) {
            *in = {};
            keys_reads++;
            in->held[GK_3] = true;
        };
        input_source = close_on_tick;
        tick_timer_start = start_fake_timer;
        tick_timer_stop = stop_fake_timer;
        play_game();

        EXPECT_EQ(keys_reads, c.looks);
        EXPECT_EQ(ticks_read, c.ticks);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(world.quit_requested) << "Esc was never read";
        EXPECT_EQ(world.enemies[5].state == ENEMY_WALKING, c.at_look > 0) << "a closed dialog starts no game";
    }
}

// Shutdown takes the library down, so it runs in a child process of its own.
// With sound the music is stopped first; a game without sound makes no sound
// call at all on its way out.
TEST(Shutdown, StopsTheMusicFirstOnlyWithSoundAndReleasesTheFileAndTheBackBuffer)
{
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "with sound" : "without sound");
        EXPECT_EXIT(
            {
                fresh_world();
                world.data = load_datafile(KELM_DATA_FILE);   // a copy of its own to release
                world.back_buffer = create_bitmap_ex(8, FIELD_W, FIELD_H);
                world.sound_ok = sound;
                sound_log_clear();
                shut_down();
                bool calls_right = sound ? sound_log_count() == 1 && sound_log_entry(0).call == CALL_STOP_MIDI
                                         : sound_log_count() == 0 && sound_log_dropped() == 0;
                // Straight out: the test program's own clean-up needs the library it took down.
                std::_Exit(calls_right && !world.data && !world.back_buffer ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}
