#include "program/stop_rule.h"

#include "program/signals.h"
#include "world/world.h"

#include <allegro.h>

#include <atomic>
#include <chrono>

namespace {

// The timer's own tick, as the library counts it: BPS_TO_TIMER(60) of its
// units, a little shorter than 1/60 s (60.001 calls a second), which over a
// stop of minutes is a whole tick more in the burst than 1/60 s would say.
constexpr double TICK = double(BPS_TO_TIMER(60)) / double(TIMERS_PER_SECOND);
// Calls this far apart: the timer's thread did not run meanwhile, nor did the
// rest of the process. Far longer than any frame the game draws.
constexpr double HELD_UP = 0.25;
// Calls closer than this: the timer making up ticks in one burst, its calls
// back to back in one loop. The first ordinary call after a burst comes when
// the next tick falls due, which after a resume late in a tick can be as
// little as a millisecond or two away; it must not be taken for the burst.
constexpr double IN_A_BURST = 0.001;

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

}  // namespace

double clock_now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
    // Two calls or more still to come of a burst: whatever the gap, this is
    // one of them, its thread held up in the middle of the burst (a busy
    // machine). Only the count's last call may be one too many.
    const bool mid_burst = t.burst_left >= 2;
    if (gap > HELD_UP && !mid_burst) {
        // As many calls as ticks fell due over the gap follow at once, this
        // one the first of them. The gap runs from the last call, which came a
        // little after its tick fell due: rounded, the count is the burst's
        // however late that call was (up to half a tick), or one more when the
        // resume came late in a tick; then the next ordinary call ends it.
        t.burst_left = long(gap / TICK + 0.5);
        t.burst_continued = t.continued_seen;
    } else if (gap >= IN_A_BURST && !mid_burst) {
        // An ordinary call: whatever the count said, the burst is over.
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

