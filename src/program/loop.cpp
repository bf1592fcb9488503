#include "program/loop.h"

#include "present/dialog.h"
#include "present/frame.h"
#include "program/devices.h"
#include "program/stop_rule.h"
#include "program/tick.h"
#include "rules/difficulty.h"
#include "sound/sound.h"
#include "world/world.h"

#include <atomic>

namespace {

// The 60 Hz timer callback.
void on_tick()
{
    count_timer_call(clock_now());
}

}  // namespace

static int install_tick_timer()
{
    start_tick_clock(clock_now());
    return install_int_ex(on_tick, BPS_TO_TIMER(60));
}

static void remove_tick_timer()
{
    remove_int(on_tick);
}

int (*tick_timer_start)() = install_tick_timer;
void (*tick_timer_stop)() = remove_tick_timer;

// Shows the taunt, waits for a number key and applies its row of difficulty;
// false, with nothing applied, when a close request ends the wait.
static bool choose_difficulty()
{
    draw_difficulty_dialog();
    present_back_buffer();
    int answer = 0;
    while (answer == 0) {
        if (close_requested.load())
            return false;
        keys_source(&world.input);
        answer = difficulty_answer(world.input);
        if (answer == 0)
            rest(1);   // the player takes seconds to answer: no need to spin
    }
    apply_difficulty(answer);
    return true;
}

void start_game()
{
    empty_pools();
    sound_set_volume(255, 196);
    sound_start_music();
}

void run_owed_ticks()
{
    // No upper bound: a slow frame is made up with more ticks, never longer ones.
    while (world.tick_count.load() > 0) {
        run_tick();
        world.tick_count.fetch_sub(1);
    }
}

// One frame: the world as it stands, with the pointer where the mouse is now,
// whatever tick aimed last.
static void show_frame()
{
    int x, y;
    pointer_source(&x, &y);
    draw_frame(x, y);
}

void run_game_loop()
{
    while (!world.quit_requested && !close_requested.load() && world.fade_ticks > 0) {
        settle_held_ticks(clock_now());
        run_owed_ticks();
        show_frame();
    }
}

bool play_game()
{
    if (!choose_difficulty())
        return true;
    start_game();
    // Without the timer no tick would ever run, not even the one that reads Esc.
    if (tick_timer_start() != 0)
        return false;
    run_game_loop();
    tick_timer_stop();
    return true;
}
