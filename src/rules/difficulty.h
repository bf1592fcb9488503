// The taunt before play: its answer sets the difficulty.
#pragma once

// The four answers, answer 1 the hardest.
constexpr int DIFFICULTY_ANSWERS = 4;

// The words of answer 1..4 as the dialog shows them, its number first.
const char* difficulty_answer_text(int answer);

// The answer (1..4) found in a snapshot, the highest held number winning; 0 for none.
int difficulty_answer(const struct Input& in);

// Writes the row of answer 1..4 into the World and zeroes both fire cooldowns.
void apply_difficulty(int answer);
