// The stop rule: the timer's calls as the library's timer thread makes them
// (one every 1/60 s, and after a hold-up of the whole process one burst that
// makes up every tick due meanwhile), with the SIGCONT of a stop coming
// before the burst, in the middle of it, after it or not at all. Ticks that
// fell due while the process was stopped are not owed; every other tick is,
// a hold-up without a stop included, as a slow frame's are.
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
