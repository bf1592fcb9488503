// The attackers: spawning, walking by the maps, the door, flights, dying, drawing.
#include <cstdlib>
#include <string>

#include "rules/enemies.h"
#include "rules_fixture.h"

using EnemiesTest = RulesTest;

// Predicts each spawn by making the same draws from the same seed, so the order of the rand()
// calls here has to match the order in spawn_enemy().
TEST_F(EnemiesTest, SpawnDrawsEdgeThenPlaceThenFrame)
{
    bool edge_seen[4] = {};
    for (unsigned seed = 1; seed <= 40; seed++) {
        srand(seed);
        int edge = rand() % 4;
        // Kept undivided because the range depends on the edge: 70 rows on the left, 160 columns
        // for either half of the bottom, 100 rows on the right.
        int place_draw = rand();
        int frame = rand() % 4;
        double x = 0, y = 0;
        switch (edge) {
        case 0: x = -10; y = 171 + place_draw % 70; break;
        case 1: x = place_draw % 160; y = 270; break;
        case 2: x = 160 + place_draw % 160; y = 270; break;
        case 3: x = 330; y = 135 + place_draw % 100; break;
        }
        edge_seen[edge] = true;
        // The fourth number of the sequence. If spawn_enemy() drew once more or once less, the
        // rand() after it would give another value.
        int after = rand();

        fresh();
        // Seeded after fresh(), so that nothing in the reset can use up a draw.
        srand(seed);
        world.enemy_next = 17;
        spawn_enemy();
        const Enemy& e = world.enemies[17];
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_DOUBLE_EQ(e.x, x);
        EXPECT_DOUBLE_EQ(e.y, y);
        EXPECT_EQ(e.frame, frame);
        EXPECT_EQ(e.state, ENEMY_WALKING);
        EXPECT_EQ(e.anim_timer, 20);
        EXPECT_EQ(world.enemy_next, 18);
        EXPECT_EQ(rand(), after) << "exactly three draws";
    }
    // Shows that the forty seeds reached all four edges; otherwise one branch of the switch could
    // go untested.
    for (bool seen : edge_seen)
        EXPECT_TRUE(seen);
}

TEST_F(EnemiesTest, SpawnOverwritesTheRingSlotAndInheritsItsLeftovers)
{
    // The last slot of the ring, so the next index has to wrap from 1023 to 0.
    world.enemy_next = 1023;
    Enemy& old = put_enemy(1023, 150.0, 120.0, ENEMY_FALLING);
    old.push_dx = 0.6;
    old.push_dy = -0.8;
    old.phase_timer = 7;
    old.dir = 5;
    old.wading = true;
    old.inside = true;
    old.lift = 12.0;
    spawn_enemy();
    EXPECT_EQ(world.enemy_next, 0);
    EXPECT_EQ(old.state, ENEMY_WALKING);
    EXPECT_DOUBLE_EQ(old.lift, 0.0);
    EXPECT_FALSE(old.inside);
    // The spawn does not clear the whole slot: push, phase timer, heading and wading keep the
    // values of the previous occupant. Code that reads them must not take them for zero in a new
    // attacker.
    EXPECT_DOUBLE_EQ(old.push_dx, 0.6);
    EXPECT_DOUBLE_EQ(old.push_dy, -0.8);
    EXPECT_EQ(old.phase_timer, 7);
    EXPECT_EQ(old.dir, 5);
    EXPECT_TRUE(old.wading);
}

TEST_F(EnemiesTest, SpawnStepCountsDownThenSpawnsAndRestarts)
{
    // Sixty ticks bring the countdown to 0 and the 61st finds it there, spawns and restarts it at
    // 3. Three more ticks count down again, so the next spawn is in tick 65.
    world.spawn_countdown = 60;
    world.spawn_interval = 3;
    std::vector<int> spawned_at;
    for (int tick = 1; tick <= 69; tick++) {
        int before = world.enemy_next;
        spawn_step();
        if (world.enemy_next != before)
            spawned_at.push_back(tick);
    }
    // The first in the 61st tick, then one every interval + 1 ticks.
    EXPECT_EQ(spawned_at, (std::vector<int>{61, 65, 69}));
    // Tick 69 has just spawned, so the countdown is at its restart value.
    EXPECT_EQ(world.spawn_countdown, 3);
}

// The route map holds 2 (south) everywhere and the ground map 0 (ordinary, 0.5).
TEST_F(EnemiesTest, HeadingComesFromTheEdgesOffTheMapAndFromTheMapOnIt)
{
    struct Case {
        double x, y;
        int dir;
        double x_after, y_after;
    };
    // Each step is 0.5 on the axes the heading uses. Below the map the left half goes north-east
    // and the right half north-west, with x = 160 belonging to the right: (160.0, 239.5) takes
    // heading 5 and ends at (159.5, 239.0).
    const Case cases[] = {
        {-10.0, 240.0, 7, -9.5, 239.5},    // below and to the left: north-east first
        {159.5, 239.5, 7, 160.0, 239.0},
        {160.0, 239.5, 5, 159.5, 239.0},
        {-0.5, 239.0, 0, 0.0, 239.0},      // y = 239 is on the map, x < 0 is not
        {0.0, 100.0, 2, 0.0, 100.5},       // exactly 0 reads the map
        {319.0, 100.0, 2, 319.0, 100.5},   // exactly 319 reads the map
        {319.25, 100.0, 4, 318.75, 100.0},
        {330.0, 300.0, 5, 329.5, 299.5},   // below wins over right
    };
    for (const Case& c : cases) {
        Enemy& e = put_enemy(0, c.x, c.y);
        update_enemy(0);
        EXPECT_EQ(e.dir, c.dir) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(e.x, c.x_after) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(e.y, c.y_after) << c.x << "," << c.y;
    }
}

TEST_F(EnemiesTest, EveryHeadingMovesBySpeedOnEachAxisItUses)
{
    // Headings run clockwise from 0 = east, with y growing downwards. A diagonal takes the full
    // speed on both axes: heading 1 goes from (60.75, 70.5) to (61.25, 71.0).
    const double dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    const double dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    for (int heading = 0; heading < 8; heading++) {
        // The position is cut down to a pixel, not rounded: (60.75, 70.5) reads (60, 70). The
        // pixels around it still hold 2, so a rounded lookup would fail for the other headings.
        putpixel(world.route_map, 60, 70, heading);
        Enemy& e = put_enemy(0, 60.75, 70.5);
        update_enemy(0);
        EXPECT_DOUBLE_EQ(e.x, 60.75 + 0.5 * dx[heading]) << heading;
        EXPECT_DOUBLE_EQ(e.y, 70.5 + 0.5 * dy[heading]) << heading;
        EXPECT_EQ(e.dir, heading);
    }
}

TEST_F(EnemiesTest, GroundUnderTheFeetSetsSpeedAndWaterCarriesEast)
{
    struct Case {
        int ground, heading;
        double dx, dy;
        bool wading;
    };
    // On water the walking speed is 0.03175 and the current adds 0.0625 east. Heading west
    // therefore still ends 0.03075 further east.
    const Case cases[] = {
        {1, 0, 0.125, 0, false},
        {2, 6, 0, -0.0625, false},
        {3, 4, 0.0625 - 0.03175, 0, true},
        {3, 0, 0.03175 + 0.0625, 0, true},
        {3, 2, 0.0625, 0.03175, true},
        {4, 2, 0, 0.5, false},
        {5, 2, 0, 0.5, false},
    };
    for (const Case& c : cases) {
        putpixel(world.route_map, 80, 90, c.heading);
        putpixel(world.ground_map, 80, 90, c.ground);
        Enemy& e = put_enemy(0, 80.5, 90.5);
        // Starts as the opposite of the expected value, so the update has to both set and clear
        // the flag.
        e.wading = !c.wading;
        update_enemy(0);
        // 0.03175 has no exact binary form, so the sums may differ in the last bits depending on
        // the order of the additions.
        EXPECT_NEAR(e.x, 80.5 + c.dx, 1e-12) << "ground " << c.ground << " heading " << c.heading;
        EXPECT_NEAR(e.y, 90.5 + c.dy, 1e-12) << "ground " << c.ground << " heading " << c.heading;
        EXPECT_EQ(e.wading, c.wading);
    }
}

// A map that does not cover the feet, or a value that is no heading, leaves the
// attacker standing (only water moves it) and draws no walking picture.
TEST_F(EnemiesTest, UnsupportedRouteValuesMakeNoMoveAndNoPicture)
{
    struct Case {
        const char* name;
        int route_value;
        bool small_map;   // the feet lie off a 100x100 route map: getpixel gives -1
        int ground;
        double x_after;
    };
    const Case cases[] = {
        {"value 8", 8, false, 0, 150.5},
        {"value 255", 255, false, 0, 150.5},
        {"off the bitmap", 0, true, 0, 150.5},
        {"value 9 on water", 9, false, 3, 150.5625},
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(c.name);
        // Replaces the shared map for this case only; fresh() puts the shared one back for the
        // next.
        if (c.small_map)
            world.route_map = make_map(100, 100, 0);
        else
            putpixel(world.route_map, 150, 200, c.route_value);
        putpixel(world.ground_map, 150, 200, c.ground);
        Enemy& e = put_enemy(0, 150.5, 200.5);
        world.door_strength = 10;
        update_enemy(0);
        // The water case drifts by the current alone: 150.5 + 0.0625 = 150.5625.
        EXPECT_DOUBLE_EQ(e.x, c.x_after);
        EXPECT_DOUBLE_EQ(e.y, 200.5);
        EXPECT_EQ(e.state, ENEMY_WALKING);
        EXPECT_EQ(world.door_strength, 10);
        EXPECT_FALSE(world.game_over);
    }
}

TEST_F(EnemiesTest, DoorAndTargetRectanglesIncludeTheirEdges)
{
    struct Case {
        int heading;
        double x, y;   // before a 0.5 step
        bool at_door, game_over;
    };
    // The rectangles are tested at the position after the step. From (179.0, 120.0), itself on the
    // door's right edge, a step east ends at 179.5 and misses the door. For the inner target a
    // step west from 282.0 ends at 281.5, outside, while one from 281.5 ends at 281.0 and loses
    // the game.
    const Case cases[] = {
        {6, 148.0, 134.5, true, false},    // ends on the bottom-left corner of the door
        {0, 178.5, 120.0, true, false},    // ends on its right edge
        {0, 179.0, 120.0, false, false},   // one half step beyond
        {6, 160.0, 111.5, true, false},    // top edge
        {6, 160.0, 111.0, false, false},
        {0, 269.5, 133.0, false, true},    // ends on the inner target's corner
        {4, 282.0, 122.0, false, false},
        {4, 281.5, 122.0, false, true},
    };
    for (const Case& c : cases) {
        fresh();
        clear_to_color(world.route_map, c.heading);
        Enemy& e = put_enemy(5, c.x, c.y);
        update_enemy(5);
        EXPECT_EQ(e.state, c.at_door ? ENEMY_AT_DOOR : ENEMY_WALKING) << c.x << "," << c.y;
        EXPECT_EQ(world.game_over, c.game_over) << c.x << "," << c.y;
    }
}

TEST_F(EnemiesTest, DoorGivesWayInSlotOrderAndTheFirstThroughWalksAtOnce)
{
    clear_to_color(world.route_map, 0);   // inside, the way leads east
    // One blow is left. The update of slot 2 uses it up and leaves that attacker waiting; slot 6
    // then finds the door at 0, goes inside and steps to 160.5 in the same update.
    world.door_strength = 1;
    Enemy& a = put_enemy(2, 150.0, 120.0, ENEMY_AT_DOOR);
    Enemy& b = put_enemy(6, 160.0, 120.0, ENEMY_AT_DOOR);
    update_enemy(2);
    update_enemy(6);
    EXPECT_EQ(world.door_strength, 0);
    EXPECT_EQ(a.state, ENEMY_AT_DOOR);
    EXPECT_FALSE(a.inside);
    EXPECT_DOUBLE_EQ(a.x, 150.0);
    EXPECT_TRUE(b.inside);
    EXPECT_DOUBLE_EQ(b.x, 160.5);
    EXPECT_EQ(b.state, ENEMY_AT_DOOR) << "still in the doorway after its step";
    update_enemy(2);
    EXPECT_TRUE(a.inside);
    EXPECT_DOUBLE_EQ(a.x, 150.5);
    // An attacker passing an open door takes nothing more off, so the strength stays at 0 and does
    // not go negative.
    EXPECT_EQ(world.door_strength, 0);

    // Past the doorway it keeps walking inside.
    Enemy& c = put_enemy(9, 179.75, 120.0, ENEMY_AT_DOOR);
    update_enemy(9);
    EXPECT_EQ(c.state, ENEMY_WALKING);
    EXPECT_TRUE(c.inside);
}

// Flung in tick T: rising to T+19, flying to T+25, falling to T+46, walking from T+47.
TEST_F(EnemiesTest, FlightTimelineMovesFortyFiveTimesAndLandsWalking)
{
    Enemy& e = put_enemy(0, 100.0, 200.0, ENEMY_RISING);
    e.phase_timer = 20;
    e.push_dx = 0.25;
    e.push_dy = 0.5;
    std::string states;
    double peak = 0;
    for (int t = 0; t <= 48; t++) {
        update_enemy(0);
        // Noted after the update, one digit per tick: 0 walking, 1 rising, 2 flying, 3 falling.
        // The 49 digits are 20 + 6 + 21 + 2.
        states += char('0' + e.state);
        if (e.lift > peak)
            peak = e.lift;
    }
    EXPECT_EQ(states, std::string(20, '1') + std::string(6, '2') + std::string(21, '3') + "00");
    EXPECT_DOUBLE_EQ(peak, 20.0);
    EXPECT_DOUBLE_EQ(e.lift, 0.0);
    // 45 pushes, then one walking step south at 0.5 in tick T+48.
    EXPECT_DOUBLE_EQ(e.x, 100.0 + 45 * 0.25);
    EXPECT_DOUBLE_EQ(e.y, 200.0 + 45 * 0.5 + 0.5);
}

TEST_F(EnemiesTest, AirborneAttackerIsHeldSouthOfTheWall)
{
    Enemy& e = put_enemy(0, 100.0, 136.0, ENEMY_FLYING);
    e.phase_timer = 5;
    e.push_dx = -1.0;
    e.push_dy = -1.5;
    // The first push ends at 134.5. The second would reach 133.0 and is held at 134.0, as are the
    // later ones.
    const double ys[] = {134.5, 134.0, 134.0, 134.0};
    for (double y : ys) {
        update_enemy(0);
        EXPECT_DOUBLE_EQ(e.y, y);
    }
    // Only y is held: x took all four pushes of -1.
    EXPECT_DOUBLE_EQ(e.x, 96.0);
}

// Killed in tick T (frame 0, timer 10): frame 0 to T+9, frames 1 to 3 for 11
// ticks each, freed and scored in tick T+43.
TEST_F(EnemiesTest, DyingTimelineEndsWithTheScore)
{
    world.score_factor = 3;
    Enemy& e = put_enemy(0, 100.0, 200.0, ENEMY_DYING);
    // Replaces the 20 from put_enemy(). Ten ticks count it down to 0 and the next one shows frame
    // 1; with three frames of 11 ticks after that, the slot is freed at 10 + 33 = 43.
    e.anim_timer = 10;
    e.frame = 0;
    std::string frames;
    int freed_at = -1;
    // The bound of 60 ends the loop even if the slot is never freed, and freed_at then stays -1.
    for (int t = 0; t < 60 && freed_at < 0; t++) {
        update_enemy(0);
        if (e.state == ENEMY_FREE)
            freed_at = t;
        else
            frames += char('0' + e.frame);
        EXPECT_DOUBLE_EQ(e.x, 100.0);
    }
    EXPECT_EQ(freed_at, 43);
    EXPECT_EQ(frames, std::string(10, '0') + std::string(11, '1') + std::string(11, '2') + std::string(11, '3'));
    EXPECT_EQ(world.score, 30);
}

TEST_F(EnemiesTest, WalkingFramesCycleEveryTwentyOneTicksInEveryLiveState)
{
    for (int state : {ENEMY_WALKING, ENEMY_AT_DOOR, ENEMY_RISING}) {
        fresh();
        // A strong door here and a long phase timer below keep the waiting and the rising attacker
        // in their states for all 64 ticks. The walking one moves 32 rows south, to y = 232, and
        // stays on the map.
        world.door_strength = 1000;
        Enemy& e = put_enemy(0, 100.0, 200.0, state);
        e.phase_timer = 1000;
        e.frame = 2;
        std::string frames;
        for (int t = 0; t < 64; t++) {
            update_enemy(0);
            frames += char('0' + e.frame);
        }
        // The first run is one tick shorter because the timer starts at 20 and the frame changes
        // in the tick that finds it at 0. After frame 3 the cycle goes on with 0.
        EXPECT_EQ(frames, std::string(20, '2') + std::string(21, '3') + std::string(21, '0') + "11") << state;
    }
}

TEST_F(EnemiesTest, FreeSlotIsLeftAlone)
{
    Enemy& e = put_enemy(0, 100.0, 200.0, ENEMY_FREE);
    // With the timer run out on the last frame, a live attacker would change its frame and a dying
    // one would be scored, so a free slot that was still processed would show.
    e.anim_timer = 0;
    e.frame = 3;
    update_enemy(0);
    EXPECT_EQ(e.frame, 3);
    EXPECT_DOUBLE_EQ(e.y, 200.0);
    EXPECT_EQ(world.score, 0);
}

