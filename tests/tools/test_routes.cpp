// The route map walked with the game's own walking step: every attacker, wherever it
// enters the field or lands after a blast, reaches the door, and once the door is
// broken every one in the doorway reaches the treasury.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "rules/enemies.h"
#include "world/world.h"
#include "support.h"

namespace {

// Far more than any walk needs: the slowest is a wade through the river.
const int TICK_LIMIT = 20000;

struct Walk {
    int ticks = -1;          // until the goal, -1 if never
    bool bad_route = false;  // a step read a heading outside 0..7
};

// One attacker in slot 0, stepped until it is at the door (outside) or the game is
// over (inside). Before each step the heading under its feet is read the way the
// walking step reads it, wherever the foot point is on the map.
// With `runs`, also how many ticks each heading was held on the way (on the map).
Walk walk_from(double x, double y, bool inside, std::vector<int>* runs = nullptr)
{
    Enemy& e = world.enemies[0];
    e = Enemy{};
    e.x = x;
    e.y = y;
    e.state = ENEMY_WALKING;
    e.anim_timer = 20;
    e.inside = inside;
    world.game_over = false;
    Walk w;
    int held = 0;
    for (int t = 1; t <= TICK_LIMIT; t++) {
        const int before = e.dir;
        if (e.y <= 239.0 && e.x >= 0.0 && e.x <= 319.0) {
            int heading = getpixel(world.route_map, to_pixel(e.x), to_pixel(e.y));
            if (heading < 0 || heading > 7) {
                w.bad_route = true;
                return w;
            }
        }
        const bool on_map = e.y <= 239.0 && e.x >= 0.0 && e.x <= 319.0;
        update_enemy(0);
        if (runs && on_map) {
            if (held > 0 && e.dir != before) {
                runs->push_back(held);
                held = 0;
            }
            held++;
        }
        if (inside ? world.game_over : e.state == ENEMY_AT_DOOR) {
            w.ticks = t;
            return w;
        }
        if (!inside && world.game_over)
            return w;   // reached the treasury without passing the door
    }
    return w;
}

struct Sweep {
    int starts = 0;
    int longest = 0;
    double from_x = 0, from_y = 0;
};

void expect_arrives(Sweep& s, double x, double y, bool inside)
{
    Walk w = walk_from(x, y, inside);
    s.starts++;
    ASSERT_FALSE(w.bad_route) << "heading outside 0..7 on the walk from " << x << "," << y;
    ASSERT_GT(w.ticks, 0) << "no arrival from " << x << "," << y << (inside ? " (inside)" : "");
    if (w.ticks > s.longest) {
        s.longest = w.ticks;
        s.from_x = x;
        s.from_y = y;
    }
}

void report(const char* what, const Sweep& s)
{
    std::printf("[  ROUTES  ] %s: %d starts, longest walk %d ticks (%.1f s) from %.0f,%.0f\n", what, s.starts,
                s.longest, s.longest / 60.0, s.from_x, s.from_y);
}

class Routes : public testing::Test {
protected:
    void SetUp() override
    {
        fresh_world();
        world.door_strength = 1 << 30;   // the door holds: outside walks end at it
    }
};

}  // namespace

TEST_F(Routes, EverySpawnPointLeadsToTheDoor)
{
    Sweep s;
    for (int y = 171; y <= 240; y++)
        ASSERT_NO_FATAL_FAILURE(expect_arrives(s, -10.0, y, false));
    for (int x = 0; x <= 319; x++)
        ASSERT_NO_FATAL_FAILURE(expect_arrives(s, x, 270.0, false));
    for (int y = 135; y <= 234; y++)
        ASSERT_NO_FATAL_FAILURE(expect_arrives(s, 330.0, y, false));
    report("spawn points", s);
}

// A flung attacker lands anywhere at or below row 134, at any fraction of a pixel:
// each pixel is tried at its corner and at its middle.
TEST_F(Routes, EveryLandingPlaceLeadsToTheDoor)
{
    Sweep s;
    for (double frac : {0.0, 0.5})
        for (int y = 134; y <= 239; y++)
            for (int x = 0; x <= 319; x++)
                ASSERT_NO_FATAL_FAILURE(expect_arrives(s, x + frac, y + frac, false));
    report("landing places", s);
}

TEST_F(Routes, EveryPlaceInTheDoorwayLeadsToTheTreasuryOnceTheDoorIsBroken)
{
    world.door_strength = 0;
    Sweep s;
    for (int y = 111; y <= 134; y++)
        for (int x = 148; x <= 179; x++)
            ASSERT_NO_FATAL_FAILURE(expect_arrives(s, x, y, true));
    report("doorway", s);
}

// An attacker's picture follows its heading, so a heading that changes every tick or
// two makes it flicker between two facings. Walked from every spawn point, half of all
// the headings taken on the field are held for at least a few ticks.
TEST_F(Routes, HeadingsHoldLongEnoughNotToFlicker)
{
    std::vector<int> runs;
    for (int y = 171; y <= 240; y++)
        walk_from(-10.0, y, false, &runs);
    for (int x = 0; x <= 319; x++)
        walk_from(x, 270.0, false, &runs);
    for (int y = 135; y <= 234; y++)
        walk_from(330.0, y, false, &runs);
    ASSERT_GT(runs.size(), 490u);
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    int median = runs[runs.size() / 2];
    std::printf("[  ROUTES  ] %zu headings held, median %d ticks\n", runs.size(), median);
    EXPECT_GE(median, 6);
}
