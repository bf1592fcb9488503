// Shared set-up for the rule tests: a reset World on the real resource file,
// small hand-made maps, scripted input and a readable sound log.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "support.h"

// A level wall from column `first` to column `last` with its top in `row`; every
// other column has none. The aim zone is recomputed for the current player_x.
void lay_wall(int row, int first, int last);

// The samples played since the log was last cleared, in order, and their pitches.
std::vector<int> played_samples();
std::vector<int> played_pitches();

// An attacker put straight into a slot: all other fields zero, a fresh walking frame.
Enemy& put_enemy(int slot, double x, double y, int state = ENEMY_WALKING);

// The input read_input acts on: the tick's snapshot in the World, written by the test.
extern Input& scripted_input;

// A fresh World with a 320x240 route map all heading 2 (south), a ground map all
// ordinary ground (0), a wall in row 60 from column 20 to 299 with the defender at
// 160, the pools emptied as at game start, no input, an empty sound log.
class RulesTest : public testing::Test {
protected:
    void SetUp() override;
    // The same fresh start again, for each row of a table of cases.
    void fresh();
    KeptSeams kept;
};

// True when the back buffer holds exactly what the 320x240 `expected` holds.
bool buffer_equals(BITMAP* expected);

// True when the back buffer holds exactly the picture masked onto an empty buffer
// at (left, top), and nothing else.
bool buffer_shows_only(BITMAP* pic, int left, int top);

// True when nothing has been drawn into the back buffer since it was cleared to 0.
bool buffer_empty();
