#include "program/loop.h"

#include "present/dialog.h"
#include "present/frame.h"
#include "program/devices.h"
#include "program/signals.h"
#include "program/startup.h"
#include "program/tick.h"
#include "rules/difficulty.h"
#include "sound/sound.h"
#include "world/world.h"

#include <atomic>
#include <chrono>

namespace {

constexpr double TICK = 1.0 / 60;
// Calls this far apart: the timer's thread did not run meanwhile, nor did the
// rest of the process. Far longer than any frame the game draws.
constexpr double HELD_UP = 0.25;
// Calls closer than this: the timer making up ticks in one burst.
constexpr double IN_A_BURST = 0.004;

// The timer's thread's own.
struct TimerSide {
    double last_call = 0;
    long burst_left = 0;          // calls still to come in the burst after a hold-up
    unsigned burst_continued = 0; // continued_count before the hold-up
    unsigned continued_seen = 0;  // continued_count at the last tick counted
} timer_side;
// Between the timer's thread and the loop.
std::atomic<int> held_ticks{0};
std::atomic<double> held_since{0};
// The loop's own.
unsigned loop_continued_seen = 0;

double clock_now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The 60 Hz timer callback.
void on_tick()
{
    count_timer_call(clock_now());
}

}  // namespace

void start_tick_clock(double now)
{
    unsigned continued = continued_count.load();
    timer_side = TimerSide{now, 0, continued, continued};
    held_ticks.store(0);
    loop_continued_seen = continued;
}

void count_timer_call(double now)
{
    TimerSide& t = timer_side;
    double gap = now - t.last_call;
    t.last_call = now;
    unsigned continued = continued_count.load();
    if (gap > HELD_UP) {
        // As many calls as ticks fell due over the gap follow at once.
        t.burst_left = long(gap / TICK + 0.5);
        t.burst_continued = t.continued_seen;
    } else if (gap >= IN_A_BURST) {
        t.burst_left = 0;
    }
    if (t.burst_left > 0) {
        t.burst_left--;
        if (continued != t.burst_continued)
            return;   // the process was stopped: not owed
        if (held_ticks.load() == 0)
            held_since.store(now);
        held_ticks.fetch_add(1);
        return;
    }
    t.continued_seen = continued;
    world.tick_count.fetch_add(1);
}

void settle_held_ticks(double now)
{
    unsigned continued = continued_count.load();
    if (continued != loop_continued_seen) {
        loop_continued_seen = continued;
        held_ticks.store(0);
    } else if (held_ticks.load() > 0 && now - held_since.load() > HELD_UP) {
        world.tick_count.fetch_add(held_ticks.exchange(0));
    }
}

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

void play_game()
{
    if (!choose_difficulty())
        return;
    start_game();
    if (tick_timer_start() != 0) {
        // Without the timer no tick would ever run, not even the one that reads Esc.
        allegro_message("%s", STARTUP_FAILED_MESSAGE);
        return;
    }
    run_game_loop();
    tick_timer_stop();
}
