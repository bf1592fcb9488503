// The reference player: plays whole games of the real game code with no display,
// within a person's limits, seeing only what the screen shows. It measures how long
// a steady player lasts on each answer; a player who does nothing is the baseline.
#pragma once

#include <cstdint>

#include "world/input.h"

enum PlayerKind { PLAYER_IDLE, PLAYER_STEADY };

// A person's limits, as the steady player keeps them.
constexpr int REACTION_TICKS = 15;     // a new attacker is acted on this long after it shows
constexpr int AIM_ERROR = 4;           // pixels off, at most, on either axis
constexpr int CLICK_GAP = 15;          // ticks between two presses of a button: four a second
constexpr int TICKS_PER_SECOND = 60;

// Long enough that no measured game reaches it; a game that does is reported so.
constexpr long DEFAULT_TICK_CAP = 90L * 60 * TICKS_PER_SECOND;

struct GameResult {
    long ticks;      // until game over, or the cap
    int score;
    bool capped;     // the cap came first
    int arrows;      // shots taken
    int bombs;
    int fire_presses;        // the left button pressed with the pointer at or below the frame's top
    int presses_that_shot;   // of those, the presses held while a shot left the bow
    int walker_hits;
    int walker_points;       // the part of the score the walker's hits made
};

// One game from the answer to game over, on the loaded resource file (world.data
// and world.back_buffer set). The World is reset first and rand() put back to
// where a freshly started game has it, so the attackers come as in the real game;
// the player's own aiming errors come from its own generator, seeded by `seed`.
// The game runs as a game with sound does (its calls only logged).
GameResult play_reference_game(int answer, PlayerKind kind, uint32_t seed, long tick_cap = DEFAULT_TICK_CAP);

// When set, shown every tick's input as the game reads it, with the tick's number
// from the answer on: a test watches the player's hands through it.
extern void (*reference_input_seen)(const Input& in, long tick);
