// Pool slots taken again after what they held has run its course: the ring of
// each pool comes round to a freed slot, and what starts there starts afresh,
// at its own place, and hits what it should.
#include <string>

#include "program/loop.h"
#include "program/tick.h"
#include "rules/schedule.h"
#include "rules/enemies.h"
#include "rules/hits.h"
#include "rules/shots.h"
#include "rules_fixture.h"

using PoolReuseTest = RulesTest;

namespace {

// No attacker comes on its own while a test runs.
void no_spawning()
{
    world.spawn_interval = 1 << 30;
    world.spawn_countdown = 1 << 30;
}

// The game run tick by tick until the slot is free again: one letter a tick,
// the explosion's frame or the shot's state, taken after each tick.
std::string play_out_explosion(int slot)
{
    std::string life;
    for (int t = 0; t < 200 && world.explosions[slot].state != EXPLOSION_FREE; t++) {
        life += char('0' + world.explosions[slot].frame);
        update_world();
    }
    return life;
}

std::string play_out_shot(int slot)
{
    std::string life;
    for (int t = 0; t < 200 && world.shots[slot].state != SHOT_FREE; t++) {
        life += char('0' + world.shots[slot].state);
        update_world();
    }
    return life;
}

}  // namespace

// The easiest game has 512 bombs and room for 256 explosions: from the 257th bomb
// on, each explosion takes a slot whose explosion has played out.
TEST_F(PoolReuseTest, The257thBombsExplosionStartsAtItsFirstFrameAndBlastsWhereItLands)
{
    no_spawning();
    const double old_x = 40.0, new_x = 260.0, others_x = 150.0, y = 200.0;
    // Each bomb lands on its second step, 1.1 below where it starts.
    auto fire = [&](double x) { fire_shot(WEAPON_BOMB, x, y - 1.2, x, y - 0.1); };
    fire(old_x);
    update_world();
    update_world();
    ASSERT_EQ(world.explosions[0].state, EXPLOSION_ACTIVE);
    const std::string first_life = play_out_explosion(0);
    ASSERT_EQ(first_life.front(), '0');
    for (int bomb = 1; bomb < EXPLOSION_POOL; bomb++) {
        fire(others_x);
        update_world();
    }
    update_world();
    ASSERT_EQ(world.explosions[0].state, EXPLOSION_FREE);
    ASSERT_EQ(world.explosion_next, 0);

    // Attackers where the slot's old explosion was and where the new one lands.
    Enemy& at_old = put_enemy(10, old_x, y);
    Enemy& at_new = put_enemy(11, new_x, y);
    fire(new_x);
    update_world();
    ASSERT_EQ(world.explosions[0].state, EXPLOSION_FREE);   // still in the air
    update_world();
    const Explosion& reused = world.explosions[0];
    ASSERT_EQ(reused.state, EXPLOSION_ACTIVE);
    EXPECT_EQ(world.explosion_next, 1);
    EXPECT_DOUBLE_EQ(reused.x, new_x);
    EXPECT_DOUBLE_EQ(reused.y, y - 0.1);
    EXPECT_EQ(at_new.state, ENEMY_DYING);
    EXPECT_EQ(at_old.state, ENEMY_WALKING);
    EXPECT_EQ(play_out_explosion(0), first_life);
}

// Arrows in slots whose arrows landed, lay and were cleared: each flies from its own
// start, lies as long as any arrow, and kills the attacker in its way.
TEST_F(PoolReuseTest, ArrowsInReusedSlotsFlyFromTheirOwnStartAndLieTheirFullTime)
{
    no_spawning();
    fire_shot(WEAPON_ARROW, 30.0, 100.0, 30.0, 110.0);
    const std::string first_life = play_out_shot(0);
    ASSERT_EQ(first_life.front(), '0');
    for (int arrow = 1; arrow < SHOT_POOL; arrow++) {
        fire_shot(WEAPON_ARROW, 100.0, 100.0, 100.0, 101.0);
        update_world();
    }
    for (int t = 0; t < 40; t++)
        update_world();
    for (const Shot& s : world.shots)
        ASSERT_EQ(s.state, SHOT_FREE);
    ASSERT_EQ(world.shot_next, 0);

    // The 257th, unhindered, lives as the slot's first arrow did.
    fire_shot(WEAPON_ARROW, 250.0, 100.0, 250.0, 110.0);
    EXPECT_EQ(play_out_shot(0), first_life);
    EXPECT_DOUBLE_EQ(world.shots[0].x, 250.0);
    EXPECT_DOUBLE_EQ(world.shots[0].y, 110.0);

    // The 258th, on its way from (250, 100) down to (250, 110), meets an attacker
    // whose box reaches up to row 100; another stands under the slot's old path.
    Enemy& in_the_way = put_enemy(20, 250.0, 120.0);
    Enemy& under_old_path = put_enemy(21, 100.0, 110.0);
    ASSERT_EQ(world.shot_next, 1);
    fire_shot(WEAPON_ARROW, 250.0, 100.0, 250.0, 110.0);
    update_world();
    update_world();
    EXPECT_EQ(in_the_way.state, ENEMY_DYING);
    EXPECT_EQ(under_old_path.state, ENEMY_WALKING);
    EXPECT_EQ(world.shots[1].state, SHOT_FREE);   // spent on the kill
}

// An attacker slot whose attacker was knocked into the air, killed there and has
// died out: the attacker the ring next brings there walks on the ground, and an
// arrow at its standing figure kills it.
TEST_F(PoolReuseTest, AnAttackerInASlotWhoseAttackerDiedInTheAirStandsOnTheGround)
{
    no_spawning();
    spawn_enemy();
    Enemy& e = world.enemies[0];
    ASSERT_EQ(e.state, ENEMY_WALKING);
    // A blast 37 to the side knocks it up; it rises for ten ticks.
    spawn_explosion(e.x - 37.0, e.y);
    resolve_hits();
    ASSERT_EQ(e.state, ENEMY_RISING);
    world.explosions[0].state = EXPLOSION_FREE;
    for (int t = 0; t < 10; t++)
        update_enemy(0);
    ASSERT_GT(e.lift, 5.0);
    // An arrow at its raised figure kills it; it dies out.
    fire_shot(WEAPON_ARROW, e.x, e.y - e.lift - 10.0, e.x, e.y + 50.0);
    resolve_hits();
    ASSERT_EQ(e.state, ENEMY_DYING);
    world.shots[0].state = SHOT_FREE;
    for (int t = 0; t < 100 && e.state != ENEMY_FREE; t++)
        update_enemy(0);
    ASSERT_EQ(e.state, ENEMY_FREE);

    for (int j = 1; j < ENEMY_POOL; j++)
        spawn_enemy();
    ASSERT_EQ(world.enemy_next, 0);
    spawn_enemy();
    EXPECT_EQ(world.enemy_next, 1);
    EXPECT_EQ(e.state, ENEMY_WALKING);
    EXPECT_EQ(e.lift, 0.0);
    EXPECT_FALSE(e.inside);
    // Its box stands on its foot point: an arrow 10 above the foot hits it.
    for (int j = 1; j < ENEMY_POOL; j++)
        world.enemies[j].state = ENEMY_FREE;
    fire_shot(WEAPON_ARROW, e.x, e.y - 10.0, e.x, e.y + 50.0);
    resolve_hits();
    EXPECT_EQ(e.state, ENEMY_DYING);
}
