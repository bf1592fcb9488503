// The defender: what a tick's input does, the walk along the wall and the aim zone.
#include <string>

#include "program/loop.h"
#include "program/tick.h"
#include "rules/schedule.h"
#include "rules/player.h"
#include "rules_fixture.h"
#include "sound/sound.h"

using PlayerTest = RulesTest;

// With the wall top in row 60 the zone reaches down to row 207 and 95 columns to each side.
TEST_F(PlayerTest, PointerRegionsDecideBetweenWalkingFiringAndNothing)
{
    struct Case {
        double player_x;
        int mx, my, buttons;
        bool fires;
        double target_after;
    };
    const Case cases[] = {
        {160.0, 40, 127, BUTTON_LEFT, false, 40.0},      // walk band, any x
        {160.0, 40, 127, 0, false, 160.0},               // walk band without the button
        {160.0, 40, 128, BUTTON_LEFT, false, 160.0},     // row 128 is neither band nor zone
        {160.0, 65, 129, BUTTON_LEFT, true, 160.0},      // top-left corner of the zone
        {160.0, 255, 207, BUTTON_LEFT, true, 160.0},     // bottom-right corner
        {160.0, 64, 150, BUTTON_LEFT, false, 160.0},     // one column left of the zone
        {160.0, 256, 150, BUTTON_LEFT, false, 160.0},    // one column right of it
        {160.0, 160, 208, BUTTON_LEFT, false, 160.0},    // one row below it
        {160.0, 160, 150, BUTTON_RIGHT, false, 160.0},   // the right button never fires
        {160.5, 65, 150, BUTTON_LEFT, false, 160.5},     // edges follow the exact x, not its pixel
        {160.5, 255, 150, BUTTON_LEFT, true, 160.5},
    };
    for (const Case& c : cases) {
        fresh();
        world.player_x = c.player_x;
        world.player_target_x = c.player_x;
        scripted_input.mouse_x = c.mx;
        scripted_input.mouse_y = c.my;
        scripted_input.mouse_b = c.buttons;
        read_input();
        SCOPED_TRACE("pointer " + std::to_string(c.mx) + "," + std::to_string(c.my) + " player_x " +
                     std::to_string(c.player_x));
        EXPECT_EQ(world.shot_next, c.fires ? 1 : 0);
        EXPECT_EQ(world.shots[0].state, c.fires ? SHOT_FLYING : SHOT_FREE);
        EXPECT_EQ(world.arrow_ammo, c.fires ? 8191 : 8192);
        EXPECT_DOUBLE_EQ(world.player_target_x, c.target_after);
    }
}

TEST_F(PlayerTest, ShotLeavesFromAboveTheWallAtTheDefenderTowardThePointer)
{
    world.wall_y[171] = 50;   // the column of player_x, found by its floor
    world.wall_y[172] = 70;
    world.player_x = 171.75;
    world.aim_half_width = 95;
    scripted_input = {180, 140, BUTTON_LEFT, {}};
    read_input();
    const Shot& s = world.shots[0];
    EXPECT_DOUBLE_EQ(s.x, 171.75);
    EXPECT_DOUBLE_EQ(s.y, 42.0);
    EXPECT_DOUBLE_EQ(s.target_x, 180.0);
    EXPECT_DOUBLE_EQ(s.target_y, 140.0);
    EXPECT_EQ(s.type, WEAPON_ARROW);
}

TEST_F(PlayerTest, OnlyTheSelectedWeaponFiresAndOnlyWhenReadyAndStocked)
{
    struct Case {
        const char* name;
        int weapon, arrow_cd, bomb_cd, arrows, bombs;
        int fired_type;   // -1: nothing fired
    };
    const Case cases[] = {
        {"arrow ready", WEAPON_ARROW, 0, 7, 5, 5, WEAPON_ARROW},
        {"arrow reloading", WEAPON_ARROW, 1, 0, 5, 5, -1},
        {"arrow cooldown below zero is not ready", WEAPON_ARROW, -1, 0, 5, 5, -1},
        {"no arrows left", WEAPON_ARROW, 0, 0, 0, 5, -1},
        {"bomb ready", WEAPON_BOMB, 7, 0, 5, 5, WEAPON_BOMB},
        {"bomb reloading", WEAPON_BOMB, 0, 2, 5, 5, -1},
        {"no bombs left, arrows not tried", WEAPON_BOMB, 0, 0, 5, 0, -1},
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(c.name);
        world.sound_ok = true;
        world.weapon = c.weapon;
        world.arrow_cooldown = c.arrow_cd;
        world.bomb_cooldown = c.bomb_cd;
        world.arrow_ammo = c.arrows;
        world.bomb_ammo = c.bombs;
        world.arrow_reload = 13;
        world.bomb_reload = 29;
        scripted_input = {160, 160, BUTTON_LEFT, {}};
        read_input();
        bool arrow = c.fired_type == WEAPON_ARROW;
        bool bomb = c.fired_type == WEAPON_BOMB;
        EXPECT_EQ(world.shot_next, c.fired_type < 0 ? 0 : 1);
        if (c.fired_type >= 0) {
            EXPECT_EQ(world.shots[0].type, c.fired_type);
        }
        EXPECT_EQ(world.arrow_ammo, c.arrows - (arrow ? 1 : 0));
        EXPECT_EQ(world.bomb_ammo, c.bombs - (bomb ? 1 : 0));
        EXPECT_EQ(world.arrow_cooldown, arrow ? 13 : c.arrow_cd);
        EXPECT_EQ(world.bomb_cooldown, bomb ? 29 : c.bomb_cd);
        std::vector<int> expected_cues;
        if (arrow)
            expected_cues.push_back(OBJ_ARROW_SOUND);
        if (bomb)
            expected_cues.push_back(OBJ_BOMB_SOUND);
        EXPECT_EQ(played_samples(), expected_cues);
        if (!expected_cues.empty()) {
            EXPECT_EQ(played_pitches(), std::vector<int>{1000});
        }
    }
}

TEST_F(PlayerTest, FiringAndSwitchingInOneTickShootsTheOldWeapon)
{
    struct Case {
        int buttons;
        bool space;
        int switch_cd;
        int weapon_after;
    };
    const Case cases[] = {
        {BUTTON_LEFT, true, 0, WEAPON_BOMB},
        {BUTTON_LEFT | BUTTON_RIGHT, false, 0, WEAPON_BOMB},
        {BUTTON_LEFT, true, 3, WEAPON_ARROW},   // still cooling down: no switch
    };
    for (const Case& c : cases) {
        fresh();
        world.switch_cooldown = c.switch_cd;
        scripted_input = {160, 160, c.buttons, {}};
        scripted_input.held[GK_SPACE] = c.space;
        read_input();
        EXPECT_EQ(world.shots[0].state, SHOT_FLYING);
        EXPECT_EQ(world.shots[0].type, WEAPON_ARROW);
        EXPECT_EQ(world.weapon, c.weapon_after);
        EXPECT_EQ(world.switch_cooldown, c.weapon_after == WEAPON_BOMB ? 10 : c.switch_cd);
    }
}

TEST_F(PlayerTest, WalkingKeysOverrideEachOtherAndTheMouse)
{
    struct Case {
        bool left, right, down;
        int buttons;
        double target;
    };
    const Case cases[] = {
        {true, false, false, 0, 0.0},
        {false, true, false, 0, 319.0},
        {true, true, false, 0, 319.0},
        {true, true, true, 0, 150.25},
        {false, false, true, 0, 150.25},
        {true, false, false, BUTTON_LEFT, 0.0},   // the click in the walk band loses to the key
        {false, false, false, BUTTON_LEFT, 90.0},
    };
    for (const Case& c : cases) {
        fresh();
        world.player_x = 150.25;
        world.player_target_x = 200.0;
        scripted_input = {90, 20, c.buttons, {}};
        scripted_input.held[GK_LEFT] = c.left;
        scripted_input.held[GK_RIGHT] = c.right;
        scripted_input.held[GK_DOWN] = c.down;
        read_input();
        EXPECT_DOUBLE_EQ(world.player_target_x, c.target) << c.left << c.right << c.down << c.buttons;
    }
}

// Esc and F12 are not the rules' to carry out: they leave requests in the World,
// which the program acts on (the loop ends, the screenshot is written).
TEST_F(PlayerTest, EscapeAndF12LeaveRequestsForTheProgram)
{
    read_input();
    EXPECT_FALSE(world.quit_requested);
    EXPECT_FALSE(world.screenshot_requested);
    scripted_input.held[GK_F12] = true;
    read_input();
    EXPECT_TRUE(world.screenshot_requested);
    EXPECT_FALSE(world.quit_requested);
    scripted_input = {};
    scripted_input.held[GK_ESC] = true;
    read_input();
    EXPECT_TRUE(world.quit_requested);
}

TEST_F(PlayerTest, AimZoneFollowsTheWallRowUnderTheDefender)
{
    struct Case {
        double player_x;
        int bottom, half_width;
    };
    world.wall_y[100] = 0;
    world.wall_y[101] = 84;
    world.wall_y[102] = 30;
    const Case cases[] = {
        {100.0, 267, 155},
        {100.999, 267, 155},   // still column 100: the floor, not rounding
        {101.0, 183, 71},
        {102.5, 237, 125},
    };
    for (const Case& c : cases) {
        world.player_x = c.player_x;
        update_aim_zone();
        EXPECT_EQ(world.aim_bottom, c.bottom) << c.player_x;
        EXPECT_EQ(world.aim_half_width, c.half_width) << c.player_x;
    }
}

// The defender comes to rest at target - s < x <= target from either side.
TEST_F(PlayerTest, DefenderRestsJustShortOfOrOnItsTarget)
{
    struct Case {
        double speed, start, target, rest;
    };
    const Case cases[] = {
        {0.5, 99.75, 100.0, 99.75},    // the step to 100.25 is taken back at once
        {0.5, 100.25, 100.0, 99.75},   // from the right it may pass the target
        {0.5, 98.0, 100.0, 100.0},
        {0.5, 102.0, 100.0, 100.0},
        {0.25, 90.1, 100.0, 99.85},
        {0.25, 110.1, 100.0, 99.85},
    };
    for (const Case& c : cases) {
        world.walk_speed[0] = c.speed;
        world.player_x = c.start;
        world.player_target_x = c.target;
        for (int t = 0; t < 200; t++)
            player_step();
        EXPECT_NEAR(world.player_x, c.rest, 1e-9) << c.start << " -> " << c.target;
    }
}

TEST_F(PlayerTest, SpeedComesFromRowZeroOfTheGroundMapBeforeTheStep)
{
    world.walk_speed[0] = 0.25;
    world.walk_speed[1] = 0.75;
    putpixel(world.ground_map, 100, 0, 1);   // the fast stretch is column 100
    putpixel(world.ground_map, 101, 1, 1);   // a 1 below row 0 means nothing here
    struct Case {
        double start, target, after;
    };
    const Case cases[] = {
        {100.5, 200.0, 101.25},   // fast while standing on column 100, though it ends on 101
        {101.0, 200.0, 101.25},
        {101.0, 0.0, 100.75},
        {100.9, 0.0, 100.15},
    };
    for (const Case& c : cases) {
        world.player_x = c.start;
        world.player_target_x = c.target;
        player_step();
        EXPECT_DOUBLE_EQ(world.player_x, c.after) << c.start;
    }
}

TEST_F(PlayerTest, DefenderStaysOnTheWallAndTheZoneMovesWithIt)
{
    lay_wall(40, 30, 200);
    world.wall_y[200] = 10;
    world.walk_speed[0] = 0.5;
    struct Case {
        double start, target, after;
        int bottom;
    };
    const Case cases[] = {
        {199.75, 319.0, 200.0, 257},
        {30.25, 0.0, 30.0, 227},
        {250.0, 250.0, 200.0, 257},   // a hand-set position off the wall is pulled back
    };
    for (const Case& c : cases) {
        world.player_x = c.start;
        world.player_target_x = c.target;
        player_step();
        EXPECT_DOUBLE_EQ(world.player_x, c.after);
        EXPECT_EQ(world.aim_bottom, c.bottom);
    }
}

// Held buttons and keys act again only as often as the cooldowns allow: one shot
// per reload period, one switch every 10 ticks.
TEST_F(PlayerTest, HoldingButtonsRepeatsOnlyAsFastAsTheCooldowns)
{
    struct Case {
        const char* name;
        int weapon, buttons;
        bool space;
        int32_t World::*watched;
        std::vector<int> changes_at;
    };
    const Case cases[] = {
        {"left button, arrows", WEAPON_ARROW, BUTTON_LEFT, false, &World::shot_next, {0, 15, 30, 45}},
        {"left button, bombs", WEAPON_BOMB, BUTTON_LEFT, false, &World::shot_next, {0, 30}},
        {"Space", WEAPON_ARROW, 0, true, &World::weapon, {0, 10, 20, 30, 40}},
        {"right button", WEAPON_ARROW, BUTTON_RIGHT, false, &World::weapon, {0, 10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        fresh();
        world.arrow_reload = 15;
        world.bomb_reload = 30;
        world.weapon = c.weapon;
        scripted_input = {160, 200, c.buttons, {}};
        scripted_input.held[GK_SPACE] = c.space;
        std::vector<int> changes;
        for (int t = 0; t < 46; t++) {
            int before = world.*c.watched;
            read_input();
            update_world();
            if (world.*c.watched != before)
                changes.push_back(t);
        }
        EXPECT_EQ(changes, c.changes_at) << c.name;
    }
}
