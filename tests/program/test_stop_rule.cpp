// The stop rule: the timer's calls as the library's timer thread makes them
// (one every 1/60 s, and after a hold-up of the whole process one burst that
// makes up every tick due meanwhile), with the SIGCONT of a stop coming
// before the burst, in the middle of it, after it or not at all. Ticks that
// fell due while the process was stopped are not owed; every other tick is,
// a hold-up without a stop included, as a slow frame's are.
#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/stop_rule.h"
#include "program/signals.h"
#include "world/world.h"

namespace {

constexpr double TICK = 1.0 / 60;

// When the process is continued, counted from the burst's first call: before
// it (-1), after call N of it, once the loop has looked (the loop then sees
// it), or never.
constexpr int BEFORE = -1;
constexpr int NEVER = -2;

struct Case {
    const char* name;
    double held_up;      // seconds the timer's thread did not run (0: none)
    int continued_at;    // BEFORE, NEVER, or after that many calls of the burst
    bool loop_looks_mid_burst;
    int owed;            // ticks owed in the end
};

// 60 calls a second for one second, a hold-up, the burst, one more second,
// and the loop settling every frame meanwhile.
int owed_after(const Case& c)
{
    world.tick_count.store(0);
    double now = 1000.0;
    start_tick_clock(now);
    int continued_now = 0;
    auto cont = [&] {
        continued_count.fetch_add(1);
        continued_now = 1;
    };
    for (int i = 0; i < 60; i++) {
        now += TICK;
        count_timer_call(now);
        settle_held_ticks(now);
    }
    if (c.held_up > 0) {
        now += c.held_up;
        if (c.continued_at == BEFORE)
            cont();
        const int burst = int(c.held_up / TICK + 0.5);
        for (int i = 0; i < burst; i++) {
            if (i == c.continued_at)
                cont();
            count_timer_call(now);
            now += 0.00001;
            if (c.loop_looks_mid_burst && i == burst / 2)
                settle_held_ticks(now);
        }
    }
    if (c.continued_at >= 0 && !continued_now)
        cont();
    for (int i = 0; i < 60; i++) {
        now += TICK;
        count_timer_call(now);
        settle_held_ticks(now);
    }
    return world.tick_count.load();
}

}  // namespace

TEST(StopRule, TicksDueWhileStoppedAreNotOwedAndAllOthersAre)
{
    const Case cases[] = {
        {"no hold-up: every tick owed", 0, NEVER, false, 120},
        {"30 s stopped, continued before the burst", 30, BEFORE, false, 120},
        {"30 s stopped, continued in the middle of the burst", 30, 900, false, 120},
        {"30 s stopped, continued in the middle, the loop looking", 30, 900, true, 120},
        {"30 s stopped, continued after the burst", 30, 1800, true, 120},
        {"2 s stopped, continued after the burst", 2, 120, false, 120},
        {"the timer held up 1 s by the machine's load: owed after all", 1, NEVER, false, 180},
        {"held up 0.2 s: made up at once, as ever", 0.2, NEVER, false, 132},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(owed_after(c), c.owed);
    }
}

// A SIGCONT without a stop (kill -CONT to a game running) costs no tick, and a
// hold-up long after one is owed as any other.
TEST(StopRule, AContinueWithoutAStopCostsNothing)
{
    world.tick_count.store(0);
    double now = 50.0;
    start_tick_clock(now);
    for (int i = 0; i < 30; i++) {
        now += TICK;
        count_timer_call(now);
        settle_held_ticks(now);
    }
    continued_count.fetch_add(1);
    for (int i = 0; i < 30; i++) {
        now += TICK;
        count_timer_call(now);
        settle_held_ticks(now);
    }
    EXPECT_EQ(world.tick_count.load(), 60);
    now += 1.0;
    for (int i = 0; i < 60; i++)
        count_timer_call(now);
    for (int i = 0; i < 30; i++) {
        now += TICK;
        count_timer_call(now);
        settle_held_ticks(now);
    }
    EXPECT_EQ(world.tick_count.load(), 150);
}

namespace {

// The library's timer thread as it runs on Linux: it measures the time that
// passed since it last woke in its own units (TIMERS_PER_SECOND, truncated),
// calls on_tick for every tick due by then, back to back, and sleeps from
// there until the next one falls due, waking a little late. A stopped
// process's thread wakes at the resume, with every tick that fell due during
// the stop owed to it at once.
struct LibraryTimer {
    long counter = BPS_TO_TIMER(60);   // units until the next tick falls due
    double woke = 0;                   // when it last read the clock
    double slept_from = 0;             // when its calls were done
    int pause_after = -1;              // a burst's call after which the thread is held up
    double pause = 0;                  // for so long
    // Wakes at `t`; the calls it makes, each a microsecond after the last.
    int wake(double t)
    {
        counter -= long(long((t - woke) * 1e6) * (TIMERS_PER_SECOND / 1000000.));
        woke = t;
        int calls = 0;
        double now = t;
        while (counter <= 0) {
            counter += BPS_TO_TIMER(60);
            count_timer_call(now);
            now += 0.000001;
            calls++;
            if (calls == pause_after)
                now += pause;
        }
        slept_from = now;
        settle_held_ticks(now);   // the loop's frame
        return calls;
    }
    double next_due() const { return slept_from + double(counter) / TIMERS_PER_SECOND; }
};

constexpr double LIBRARY_TICK = double(BPS_TO_TIMER(60)) / TIMERS_PER_SECOND;

enum class Resumed { BEFORE_THE_BURST, AFTER_THE_BURST, NOT_A_STOP };

struct Counted {
    int before = 0;        // ticks counted before the stop
    int burst = 0;         // calls in the burst at the resume
    int after = 0;         // ordinary calls after the resume
    int counted_at_resume = 0;
    int first_off = 0;     // after the resume: counted minus owed, at the first ordinary call that differed
    int total = 0;
};

// One second of play, a stop (or a hold-up) of `length` seconds ending
// `phase` of a tick after a tick fell due, one more second; every ordinary
// wake `latency` seconds late.
Counted stop_and_resume(double length, double phase, double latency, Resumed resumed, int pause_after = -1,
                        double pause = 0)
{
    world.tick_count.store(0);
    LibraryTimer timer;
    timer.woke = timer.slept_from = 2000.0;
    start_tick_clock(timer.woke);
    Counted r;
    while (timer.next_due() < 2001.0)
        r.before += timer.wake(timer.next_due() + latency);
    const double resume = timer.next_due() + (int(length / LIBRARY_TICK) + phase) * LIBRARY_TICK;
    if (resumed == Resumed::BEFORE_THE_BURST)
        continued_count.fetch_add(1);
    timer.pause_after = pause_after;
    timer.pause = pause;
    r.burst = timer.wake(resume);
    timer.pause_after = -1;
    r.counted_at_resume = world.tick_count.load();
    if (resumed == Resumed::AFTER_THE_BURST)
        continued_count.fetch_add(1);
    while (timer.next_due() < resume + 1.0) {
        r.after += timer.wake(timer.next_due() + latency);
        const int off = world.tick_count.load() - (r.before + r.after);
        if (r.first_off == 0)
            r.first_off = off;
    }
    r.total = world.tick_count.load();
    return r;
}

}  // namespace

// The burst's accounting, exactly: over stops from a third of a second to
// twenty minutes, resumed early, midway and late in a tick, the timer waking
// on time or late, the SIGCONT before or after the burst: not one tick of the
// burst is owed, and every tick that falls due after the resume is, counted
// as it comes (none swallowed by a burst taken to run on). A hold-up of the
// same lengths without a stop (the machine's load) owes every call.
TEST(StopRule, AfterAStopOfAnyLengthExactlyTheTicksSinceTheResumeAreOwed)
{
    const double lengths[] = {0.3, 1, 2.5, 30, 600, 1200};
    const double phases[] = {0.02, 0.25, 0.5, 0.75, 0.9};
    const double latencies[] = {0.00002, 0.003};
    const struct {
        Resumed resumed;
        const char* name;
    } resumes[] = {{Resumed::BEFORE_THE_BURST, "SIGCONT before the burst"},
                   {Resumed::AFTER_THE_BURST, "SIGCONT after the burst"},
                   {Resumed::NOT_A_STOP, "no stop: the timer held up by the machine's load"}};
    for (double length : lengths)
        for (double phase : phases)
            for (double latency : latencies)
                for (const auto& how : resumes) {
                    SCOPED_TRACE(std::to_string(length) + " s, resumed " + std::to_string(phase) +
                                 " of a tick after one fell due, the timer " +
                                 std::to_string(latency * 1000) + " ms late, " + how.name);
                    const Counted r = stop_and_resume(length, phase, latency, how.resumed);
                    // The model itself: a burst of every tick due in the stop,
                    // then a second's ticks.
                    ASSERT_EQ(r.burst, int(length / LIBRARY_TICK) + 1);
                    ASSERT_NEAR(r.after, 60, 1);
                    if (how.resumed == Resumed::NOT_A_STOP) {
                        EXPECT_EQ(r.total, r.before + r.burst + r.after);
                        continue;
                    }
                    EXPECT_EQ(r.counted_at_resume, r.before) << "ticks of the stop owed at the resume";
                    EXPECT_EQ(r.first_off, 0) << "after the resume, counted minus owed";
                    EXPECT_EQ(r.total, r.before + r.after);
                }
}

// On a busy machine the timer's thread can be held up in the middle of the
// burst, its calls then far apart: the rest of the burst is the stop's all
// the same, owed no more than the first of it, up to the call before its last.
TEST(StopRule, ABurstHeldUpInItsMiddleStillOwesNothingOfTheStop)
{
    const double pauses[] = {0.002, 0.02, 0.2, 0.5};
    for (double length : {2.5, 40.0})
        for (double pause : pauses)
            for (double phase : {0.25, 0.9})
                for (Resumed resumed : {Resumed::BEFORE_THE_BURST, Resumed::AFTER_THE_BURST}) {
                    // A SIGCONT more than a quarter of a second after the burst
                    // began counts as none (the hold-up is owed, above).
                    if (resumed == Resumed::AFTER_THE_BURST && pause > 0.25)
                        continue;
                    const int burst = int(length / LIBRARY_TICK) + 1;
                    for (int pause_after : {1, burst / 2, burst - 2}) {
                        SCOPED_TRACE(std::to_string(length) + " s stopped, the burst held up " +
                                     std::to_string(pause * 1000) + " ms after its call " +
                                     std::to_string(pause_after) + ", resumed " + std::to_string(phase) +
                                     " of a tick after one fell due, SIGCONT " +
                                     (resumed == Resumed::BEFORE_THE_BURST ? "before" : "after") + " the burst");
                        const Counted r = stop_and_resume(length, phase, 0.00002, resumed, pause_after, pause);
                        ASSERT_EQ(r.burst, burst);
                        EXPECT_EQ(r.counted_at_resume, r.before) << "ticks of the stop owed at the resume";
                        EXPECT_EQ(r.total, r.before + r.after);
                    }
                }
}
