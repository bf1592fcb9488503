// Blasts and arrows against attackers and the bonus walker, and what they score.
#include <cmath>
#include <cstdlib>
#include <string>

#include "rules/hits.h"
#include "rules_fixture.h"
#include "sound/sound.h"

using HitsTest = RulesTest;

// An attacker part-way through a walking frame, to show what a hit resets.
static Enemy& enemy_at(int i, double x, double y, int state = ENEMY_WALKING)
{
    Enemy& e = put_enemy(i, x, y, state);
    e.anim_timer = 15;
    e.frame = 2;
    return e;
}

static void blast(int i, double x, double y)
{
    world.explosions[i] = {x, y, 20, 0, EXPLOSION_ACTIVE};
}

static Shot& arrow(int i, double x, double y)
{
    Shot& s = world.shots[i];
    s = {x, y, x, y + 50, 0.0, 1.0, WEAPON_ARROW, SHOT_FLYING, 0};
    return s;
}

// The walker is kept far from the action unless a test brings it in.
static void walker_away() { world.walker_x = -100.0; }

TEST_F(HitsTest, BlastKillsWithinThirtyTwoAndFlingsWithinFortyTwo)
{
    struct Case {
        double dx, dy;
        int state_before, state_after;
    };
    const Case cases[] = {
        {0, 0, ENEMY_WALKING, ENEMY_DYING},
        {32, 0, ENEMY_WALKING, ENEMY_DYING},
        {0, -32.0001, ENEMY_WALKING, ENEMY_RISING},
        {42, 0, ENEMY_AT_DOOR, ENEMY_RISING},
        {0, 42.0001, ENEMY_WALKING, ENEMY_WALKING},
        {-32, 0, ENEMY_FALLING, ENEMY_DYING},   // killed in the air
    };
    for (const Case& c : cases) {
        fresh();
        walker_away();
        Enemy& e = enemy_at(0, 100.0 + c.dx, 180.0 + c.dy, c.state_before);
        e.push_dx = 0.25;
        e.push_dy = -0.5;
        e.lift = 9.0;   // plays no part in a blast
        blast(5, 100.0, 180.0);
        resolve_hits();
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        EXPECT_EQ(e.state, c.state_after);
        if (c.state_after == ENEMY_DYING) {
            EXPECT_EQ(e.frame, 0);
            EXPECT_EQ(e.anim_timer, 10);
        }
        if (c.state_after == ENEMY_RISING && c.state_before != ENEMY_RISING) {
            EXPECT_EQ(e.phase_timer, 20);
        }
        // Knocked up from the ground it keeps the push vector it had.
        EXPECT_DOUBLE_EQ(e.push_dx, 0.25);
        EXPECT_DOUBLE_EQ(e.push_dy, -0.5);
        EXPECT_DOUBLE_EQ(e.lift, 9.0);
    }
}

// The radii hold as the rounded square root has them: a squared distance one unit in
// the last place above 32 * 32 (or 42 * 42) still has the root 32 (or 42), two
// units above it does not.
TEST_F(HitsTest, BlastRadiiHoldToTheLastPlaceOfTheRoot)
{
    const double ulp = std::ldexp(1.0, -42);   // of 1024 and of 1764 alike
    struct Case {
        double dx, dy;
        double above;        // the squared distance above dx * dx, in units of the last place
        int state_after;
    };
    const Case cases[] = {
        {32, 0, 0, ENEMY_DYING},
        {32, std::ldexp(1.0, -21), 1, ENEMY_DYING},
        {32, std::ldexp(1.5, -21), 2, ENEMY_RISING},
        {42, 0, 0, ENEMY_RISING},
        {42, std::ldexp(1.0, -21), 1, ENEMY_RISING},
        {42, std::ldexp(1.5, -21), 2, ENEMY_WALKING},
    };
    for (const Case& c : cases) {
        fresh();
        walker_away();
        SCOPED_TRACE(std::to_string(c.dx) + " and " + std::to_string(c.above) + " units");
        Enemy& e = enemy_at(0, 100.0 + c.dx, 180.0 + c.dy);
        double dx = e.x - 100.0, dy = e.y - 180.0;
        ASSERT_EQ(dx * dx + dy * dy, c.dx * c.dx + c.above * ulp) << "the case lies where it says";
        blast(5, 100.0, 180.0);
        resolve_hits();
        EXPECT_EQ(e.state, c.state_after);
    }
}

TEST_F(HitsTest, BlastReaimsAnAirborneAttackerAwayFromItsCentre)
{
    for (int state : {ENEMY_RISING, ENEMY_FLYING, ENEMY_FALLING}) {
        fresh();
        walker_away();
        Enemy& e = enemy_at(2, 100.0 - 24.0, 180.0 + 32.0, state);   // 40 away
        e.phase_timer = 7;
        blast(0, 100.0, 180.0);
        resolve_hits();
        EXPECT_EQ(e.state, state);
        EXPECT_EQ(e.phase_timer, 7);
        EXPECT_DOUBLE_EQ(e.push_dx, -0.6);
        EXPECT_DOUBLE_EQ(e.push_dy, 0.8);
    }
}

TEST_F(HitsTest, BlastTouchesOnlyTheFirstEligibleAttackerInReach)
{
    walker_away();
    blast(0, 100.0, 180.0);
    enemy_at(1, 100.0, 180.0, ENEMY_DYING);              // not eligible
    Enemy& inside = enemy_at(2, 100.0, 181.0);
    inside.inside = true;                                // not eligible
    enemy_at(3, 100.0, 250.0);                           // out of reach
    Enemy& flung = enemy_at(4, 140.0, 180.0);            // 40 away
    Enemy& spared = enemy_at(7, 110.0, 180.0);           // 10 away, in a later slot
    resolve_hits();
    EXPECT_EQ(world.enemies[1].state, ENEMY_DYING);
    EXPECT_EQ(world.enemies[1].anim_timer, 15);
    EXPECT_EQ(inside.state, ENEMY_WALKING);
    EXPECT_EQ(world.enemies[3].state, ENEMY_WALKING);
    EXPECT_EQ(flung.state, ENEMY_RISING);
    EXPECT_EQ(spared.state, ENEMY_WALKING);

    // In the next tick the flung one, now airborne and still in reach, is re-aimed
    // and again shields the later slot.
    resolve_hits();
    EXPECT_EQ(flung.state, ENEMY_RISING);
    EXPECT_DOUBLE_EQ(flung.push_dx, 1.0);
    EXPECT_EQ(spared.state, ENEMY_WALKING);

    // Once it is out of reach the blast finds the next one.
    flung.x = 150.0;
    resolve_hits();
    EXPECT_EQ(spared.state, ENEMY_DYING);
}

// Two attackers within killing range of one burst: only the one in the lower slot
// dies in this tick; the other is left for the blast's next tick.
TEST_F(HitsTest, ABlastKillsOneAttackerATickEvenWithTwoInRange)
{
    walker_away();
    Enemy& first = enemy_at(2, 100.0, 180.0);
    Enemy& second = enemy_at(6, 105.0, 185.0);
    blast(0, 102.0, 182.0);
    resolve_hits();
    EXPECT_EQ(first.state, ENEMY_DYING);
    EXPECT_EQ(second.state, ENEMY_WALKING);
    EXPECT_EQ(second.anim_timer, 15);
    resolve_hits();
    EXPECT_EQ(second.state, ENEMY_DYING);
}

TEST_F(HitsTest, SeveralBlastsInOneTickEachTakeTheirOwnFirstAttacker)
{
    walker_away();
    Enemy& a = enemy_at(0, 100.0, 180.0);
    Enemy& b = enemy_at(1, 100.0, 215.0);
    blast(3, 100.0, 180.0);   // kills a
    blast(9, 100.0, 180.0);   // a is dying now: b, 35 away, is flung
    blast(12, 100.0, 255.0);  // b is airborne now, 40 away: re-aimed south
    resolve_hits();
    EXPECT_EQ(a.state, ENEMY_DYING);
    EXPECT_EQ(b.state, ENEMY_RISING);
    EXPECT_DOUBLE_EQ(b.push_dx, 0.0);
    EXPECT_DOUBLE_EQ(b.push_dy, -1.0);
}

TEST_F(HitsTest, ArrowBoxStandsOnTheRaisedFootPointEdgesIncluded)
{
    struct Case {
        double sx, sy, lift;
        bool hit;
    };
    // The attacker's feet are at (100, 180).
    const Case cases[] = {
        {96.0, 160.0, 0, true},     // top-left corner
        {104.0, 180.0, 0, true},    // bottom-right corner
        {95.99, 170.0, 0, false},
        {104.01, 170.0, 0, false},
        {100.0, 159.99, 0, false},
        {100.0, 180.01, 0, false},
        {100.0, 178.0, 5.0, false},   // at the shadow of a raised attacker
        {100.0, 175.0, 5.0, true},
        {100.0, 155.0, 5.0, true},
        {100.0, 154.99, 5.0, false},
    };
    for (const Case& c : cases) {
        fresh();
        walker_away();
        Enemy& e = enemy_at(0, 100.0, 180.0, c.lift > 0 ? ENEMY_FLYING : ENEMY_WALKING);
        e.lift = c.lift;
        Shot& s = arrow(0, c.sx, c.sy);
        resolve_hits();
        SCOPED_TRACE(std::to_string(c.sx) + "," + std::to_string(c.sy) + " lift " + std::to_string(c.lift));
        EXPECT_EQ(e.state, c.hit ? ENEMY_DYING : (c.lift > 0 ? ENEMY_FLYING : ENEMY_WALKING));
        EXPECT_EQ(s.state, c.hit ? SHOT_FREE : SHOT_FLYING);
    }
}

TEST_F(HitsTest, OnlyFlyingArrowsHitAndEachKillsOneAttacker)
{
    struct Case {
        const char* name;
        int type, state;
        bool kills;
    };
    const Case cases[] = {
        {"flying arrow", WEAPON_ARROW, SHOT_FLYING, true},
        {"landed arrow", WEAPON_ARROW, SHOT_LANDED, false},
        {"bomb in flight", WEAPON_BOMB, SHOT_FLYING, false},
    };
    for (const Case& c : cases) {
        fresh();
        walker_away();
        SCOPED_TRACE(c.name);
        Enemy& first = enemy_at(10, 100.0, 180.0);
        Enemy& second = enemy_at(11, 101.0, 181.0);
        Shot& s = arrow(4, 100.5, 175.0);
        s.type = c.type;
        s.state = c.state;
        resolve_hits();
        EXPECT_EQ(first.state, c.kills ? ENEMY_DYING : ENEMY_WALKING);
        EXPECT_EQ(second.state, ENEMY_WALKING);
        EXPECT_EQ(s.state, c.kills ? SHOT_FREE : c.state);
    }
}

TEST_F(HitsTest, BlastsComeBeforeArrows)
{
    walker_away();
    Enemy& e = enemy_at(0, 100.0, 180.0);
    Enemy& behind = enemy_at(1, 100.0, 260.0);
    blast(0, 100.0, 190.0);
    Shot& s = arrow(0, 100.0, 170.0);
    resolve_hits();
    EXPECT_EQ(e.state, ENEMY_DYING);
    EXPECT_EQ(e.anim_timer, 10);
    EXPECT_EQ(s.state, SHOT_FLYING) << "the blast's victim is no target for the arrow";
    EXPECT_EQ(behind.state, ENEMY_WALKING);
}

TEST_F(HitsTest, WalkerIsHitByBlastOrArrowOnlyWhileNotAlreadyHit)
{
    struct Case {
        const char* name;
        bool by_arrow;
        double x, y;    // of the blast or the arrow; the walker stands at (100, 224)
        int walker_hit_before;
        bool hit;
    };
    const Case cases[] = {
        {"blast 32 away", false, 100.0, 192.0, 0, true},
        {"blast beyond 32", false, 132.0001, 224.0, 0, false},
        {"blast while hit", false, 100.0, 224.0, 1, false},
        {"arrow on the box's top-left corner", true, 90.0, 208.0, 0, true},
        {"arrow on the feet's right corner", true, 110.0, 224.0, 0, true},
        {"arrow below the feet", true, 100.0, 224.01, 0, false},
        {"arrow beside the box", true, 110.01, 220.0, 0, false},
        {"arrow while hit flies on", true, 100.0, 220.0, 3, false},
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(c.name);
        world.sound_ok = true;
        world.score_factor = 2;
        world.walker_x = 100.0;
        world.walker_hit = c.walker_hit_before;
        world.walker_frame = 2;
        world.walker_timer = 4;
        if (c.by_arrow)
            arrow(7, c.x, c.y);
        else
            blast(7, c.x, c.y);
        resolve_hits();
        EXPECT_EQ(world.score, c.hit ? 1000 : 0);
        EXPECT_EQ(world.walker_hit, c.hit ? 1 : c.walker_hit_before);
        EXPECT_EQ(world.walker_frame, c.hit ? 0 : 2);
        EXPECT_EQ(world.walker_timer, c.hit ? 10 : 4);
        EXPECT_EQ(played_samples(), c.hit ? std::vector<int>{OBJ_WALKER_SOUND} : std::vector<int>{});
        if (c.by_arrow) {
            EXPECT_EQ(world.shots[7].state, c.hit ? SHOT_FREE : SHOT_FLYING);
        }
    }
}

TEST_F(HitsTest, OneArrowCanKillAnAttackerAndHitTheWalker)
{
    world.sound_ok = true;
    world.walker_x = 100.0;
    Enemy& e = enemy_at(0, 101.0, 230.0);
    arrow(0, 100.0, 220.0);
    srand(5);
    int pitch_draw = rand();
    srand(5);
    resolve_hits();
    EXPECT_EQ(e.state, ENEMY_DYING);
    EXPECT_EQ(world.walker_hit, 1);
    EXPECT_EQ(world.score, 500);
    EXPECT_EQ(played_samples(), (std::vector<int>{OBJ_DEATH_SOUND, OBJ_WALKER_SOUND}));
    EXPECT_EQ(played_pitches(), (std::vector<int>{750 + pitch_draw % 500, 1000}));
}

TEST_F(HitsTest, BlastCanTakeAnAttackerAndTheWalkerTogether)
{
    world.walker_x = 100.0;
    Enemy& e = enemy_at(0, 120.0, 224.0);
    blast(0, 100.0, 224.0);
    resolve_hits();
    EXPECT_EQ(e.state, ENEMY_DYING);
    EXPECT_EQ(world.walker_hit, 1);
    EXPECT_EQ(world.score, 500);
}

// The death cue's pitch is the only draw, and only with sound.
TEST_F(HitsTest, EveryKillDrawsOnePitchOnlyWhenSoundIsOn)
{
    for (bool sound : {false, true}) {
        fresh();
        walker_away();
        world.sound_ok = sound;
        enemy_at(0, 100.0, 180.0);
        enemy_at(1, 200.0, 180.0);
        enemy_at(2, 300.0, 100.0);   // untouched
        blast(0, 100.0, 180.0);
        arrow(0, 200.0, 170.0);
        srand(77);
        int first = rand();
        int second = rand();
        int third = rand();
        srand(77);
        resolve_hits();
        ASSERT_EQ(world.enemies[0].state, ENEMY_DYING);
        ASSERT_EQ(world.enemies[1].state, ENEMY_DYING);
        if (sound) {
            EXPECT_EQ(played_pitches(), (std::vector<int>{750 + first % 500, 750 + second % 500}));
            EXPECT_EQ(played_samples(), (std::vector<int>{OBJ_DEATH_SOUND, OBJ_DEATH_SOUND}));
            EXPECT_EQ(rand(), third);
        } else {
            EXPECT_TRUE(played_samples().empty());
            EXPECT_EQ(rand(), first);
        }
    }
}

TEST_F(HitsTest, FreeAndInactiveSlotsAreIgnored)
{
    walker_away();
    Enemy& e = enemy_at(0, 100.0, 180.0);
    world.explosions[0] = {100.0, 180.0, 20, 0, EXPLOSION_FREE};
    Shot& s = arrow(0, 100.0, 170.0);
    s.state = SHOT_FREE;
    enemy_at(1, 100.0, 180.0, ENEMY_FREE);
    resolve_hits();
    EXPECT_EQ(e.state, ENEMY_WALKING);
    EXPECT_EQ(world.enemies[1].state, ENEMY_FREE);
    EXPECT_EQ(world.score, 0);
}
