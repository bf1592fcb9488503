// The taunt before play: its answer sets the difficulty.
#pragma once

// Draws the dialog, waits for a number key, applies its row.
void choose_difficulty();

// Composes the dialog into the back buffer (without showing it).
void draw_difficulty_dialog();

// The answer (1..4) found in a snapshot, the highest held number winning; 0 for none.
int difficulty_answer(const struct Input& in);

// Writes the row of answer 1..4 into the World and zeroes both fire cooldowns.
void apply_difficulty(int answer);
