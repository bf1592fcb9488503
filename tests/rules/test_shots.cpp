// Arrows and bombs in flight, landing, lingering, bursting, and their explosions.
#include <cmath>
#include <string>

#include "rules/shots.h"
#include "rules_fixture.h"
#include "sound/sound.h"

using ShotsTest = RulesTest;

TEST_F(ShotsTest, FireTakesTheRingSlotWhateverItHolds)
{
    world.shot_next = 255;
    Shot& old = world.shots[255];
    old.state = SHOT_LANDED;
    old.linger = 9;
    old.type = WEAPON_ARROW;
    fire_shot(WEAPON_BOMB, 10.0, 20.0, 13.0, 24.0);
    EXPECT_EQ(world.shot_next, 0);
    EXPECT_EQ(old.state, SHOT_FLYING);
    EXPECT_EQ(old.type, WEAPON_BOMB);
    EXPECT_EQ(old.linger, 9);   // firing leaves it; only landing sets it
    EXPECT_DOUBLE_EQ(old.dir_x, 0.6);
    EXPECT_DOUBLE_EQ(old.dir_y, 0.8);
    EXPECT_DOUBLE_EQ(old.x, 10.0);
    EXPECT_DOUBLE_EQ(old.target_y, 24.0);
}

TEST_F(ShotsTest, TypesOneAndThreeAreRefused)
{
    for (int type : {1, 3}) {
        world.shot_next = 4;
        fire_shot(type, 10.0, 20.0, 13.0, 24.0);
        EXPECT_EQ(world.shot_next, 4);
        for (const Shot& s : world.shots)
            EXPECT_EQ(s.state, SHOT_FREE);
    }
}

// Flies the shot in slot 0 until it is no longer flying; returns the ticks taken.
static int fly_until_down(int limit)
{
    for (int t = 1; t <= limit; t++) {
        update_shot(0);
        if (world.shots[0].state != SHOT_FLYING)
            return t;
    }
    return -1;
}

TEST_F(ShotsTest, ShotLandsOnTheFirstStepStrictlyPastItsPoint)
{
    struct Case {
        const char* name;
        double x, y, tx, ty, dir_x, dir_y;
        int ticks;   // -1: still flying after 100
        double end_x, end_y;
    };
    const Case cases[] = {
        // 2 per tick ends exactly on the point after 5 ticks, which is not yet past it.
        {"straight down", 100, 50, 100, 60, 0, 1, 6, 100, 60},
        {"sideways right, exactly on the point is not past it", 100, 50, 104, 50, 1, 0, 3, 104, 50},
        {"sideways left, the same", 100, 50, 96, 50, -1, 0, 3, 96, 50},
        {"down and right, put back on the point", 100, 50, 103, 54, 0.6, 0.8, 3, 103, 54},
        {"down and left, put back on the point", 100, 50, 97, 54, -0.6, 0.8, 3, 97, 54},
        {"the y test alone keeps the stepped x", 100, 50, 110, 51, 0.6, 0.8, 1, 101.2, 51},
        {"upward, landed by x alone", 100, 50, 90, 40, -0.6, -0.8, 9, 90, 40},
        {"upward with no x motion never lands", 100, 50, 100, 40, 0, -1, -1, 100, -150},
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(c.name);
        Shot& s = world.shots[0];
        s = {c.x, c.y, c.tx, c.ty, c.dir_x, c.dir_y, WEAPON_ARROW, SHOT_FLYING, 0};
        EXPECT_EQ(fly_until_down(100), c.ticks);
        EXPECT_EQ(s.state, c.ticks < 0 ? SHOT_FLYING : SHOT_LANDED);
        EXPECT_NEAR(s.x, c.end_x, 1e-9);
        EXPECT_NEAR(s.y, c.end_y, 1e-9);
    }
}

TEST_F(ShotsTest, BombsFlySlowerAndBurstWhereTheyLand)
{
    world.sound_ok = true;
    world.explosion_next = 255;
    fire_shot(WEAPON_BOMB, 100.0, 50.0, 100.0, 53.2);
    // 0.6 per tick: the sixth step is the first past the point (an arrow would take two).
    EXPECT_EQ(fly_until_down(100), 6);
    EXPECT_EQ(world.shots[0].state, SHOT_FREE);
    const Explosion& e = world.explosions[255];
    EXPECT_EQ(e.state, EXPLOSION_ACTIVE);
    EXPECT_DOUBLE_EQ(e.x, 100.0);
    EXPECT_DOUBLE_EQ(e.y, 53.2);
    EXPECT_EQ(e.frame, 0);
    EXPECT_EQ(e.frame_timer, 20);
    EXPECT_EQ(world.explosion_next, 0);
    EXPECT_EQ(played_samples(), std::vector<int>{OBJ_BLAST_SOUND});
    EXPECT_EQ(played_pitches(), std::vector<int>{1000});
}

TEST_F(ShotsTest, LandedArrowLiesSixteenTicksAndNothingElseChanges)
{
    fire_shot(WEAPON_ARROW, 100.0, 50.0, 100.0, 51.0);
    update_shot(0);   // tick t: lands
    ASSERT_EQ(world.shots[0].state, SHOT_LANDED);
    for (int t = 1; t <= 15; t++) {
        update_shot(0);
        EXPECT_EQ(world.shots[0].state, SHOT_LANDED) << "tick t+" << t;
        EXPECT_EQ(world.shots[0].linger, 15 - t);
        EXPECT_DOUBLE_EQ(world.shots[0].y, 51.0);
    }
    update_shot(0);
    EXPECT_EQ(world.shots[0].state, SHOT_FREE);
}

// Burst in tick t and aged in the same tick: frame 0 for 20 ticks, the others for
// 21, free from tick t + 83.
TEST_F(ShotsTest, ExplosionPlaysFourFramesOverEightyThreeTicks)
{
    spawn_explosion(40.0, 50.0);
    std::string frames;
    int freed_at = -1;
    for (int t = 0; t < 90 && freed_at < 0; t++) {
        age_explosions();
        if (world.explosions[0].state == EXPLOSION_FREE)
            freed_at = t;
        else
            frames += char('0' + world.explosions[0].frame);
    }
    EXPECT_EQ(freed_at, 83);
    EXPECT_EQ(frames, std::string(20, '0') + std::string(21, '1') + std::string(21, '2') + std::string(21, '3'));
}

