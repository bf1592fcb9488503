// The world's step of a tick (update_world): every rule in its order, each
// shown by what it leaves behind after one tick. The steps before it (the
// input, the rules' reading of it, the screenshot) are run_tick's, tested in
// tests/program/test_tick.cpp.
#include <cstdlib>

#include "rules/schedule.h"
#include "rules_fixture.h"
#include "world/world.h"

namespace {

// The order of a tick's steps, each shown by what it leaves behind after one tick.
struct OrderCase {
    const char* name;
    void (*set)();
    void (*check)();
};

const OrderCase order_cases[] = {
    {"a spawned attacker takes its first step in its spawn tick",
     [] { world.spawn_countdown = 0; },
     [] {
         EXPECT_EQ(world.enemies[0].state, ENEMY_WALKING);
         EXPECT_EQ(world.enemies[0].anim_timer, 19);
     }},
    {"a bomb that bursts is aged in its burst tick",
     [] { world.shots[0] = {100.0, 180.0, 100.0, 180.3, 0.0, 1.0, WEAPON_BOMB, SHOT_FLYING, 0}; },
     [] {
         EXPECT_EQ(world.explosions[0].state, EXPLOSION_ACTIVE);
         EXPECT_EQ(world.explosions[0].frame_timer, 19);
     }},
    {"arrows hit where their step of this tick took them",
     [] {
         world.shots[0] = {100.0, 150.0, 100.0, 230.0, 0.0, 1.0, WEAPON_ARROW, SHOT_FLYING, 0};
         put_enemy(4, 100.0, 172.0);   // its box reaches up to row 152
     },
     [] { EXPECT_EQ(world.enemies[4].state, ENEMY_DYING); }},
    {"an attacker hit in a tick runs its new state in that tick",
     [] {
         world.explosions[0] = {60.0, 200.0, 20, 0, EXPLOSION_ACTIVE};
         put_enemy(2, 60.0, 200.0);
     },
     [] {
         EXPECT_EQ(world.enemies[2].state, ENEMY_DYING);
         EXPECT_EQ(world.enemies[2].anim_timer, 9);
     }},
    {"the walker steps before the arrows are tested against it",
     [] {
         world.walker_x = 100.0;
         world.walker_dir = 0;
         world.shots[0] = {110.25, 210.0, 110.25, 300.0, 0.0, 1.0, WEAPON_ARROW, SHOT_FLYING, 0};
     },
     [] { EXPECT_EQ(world.walker_hit, 1); }},
    {"the cloud draws its new row before the walker draws its side",
     [] {
         srand(4);
         world.cloud_x = picture_of(OBJ_CLOUD)->w + 320.0;
         world.walker_hit = 1;
         world.walker_frame = 3;
         world.walker_timer = 0;
     },
     [] {
         srand(4);
         int row = rand() % 60 + 10;
         int side = rand() % 2;
         EXPECT_EQ(world.cloud_y, row);
         EXPECT_EQ(world.walker_x, side == 0 ? -15.75 : 336.25);
     }},
};

using ScheduleTest = RulesTest;

}  // namespace

TEST_F(ScheduleTest, EachStepOfATickComesInItsPlace)
{
    for (const OrderCase& c : order_cases) {
        fresh();
        SCOPED_TRACE(c.name);
        world.walker_x = -100.0;
        world.spawn_countdown = 1000;
        c.set();
        update_world();
        c.check();
    }
}
