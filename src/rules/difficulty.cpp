/*
 * A held number key becomes an answer, and that answer less one picks the row of a single table
 * that supplies both the dialog's words and the World's settings.
 */
#include "rules/difficulty.h"

#include "world/world.h"

// The table fills these fields by position, so a change of order here must be made in its rows
// too.
struct DifficultyRow {
    const char* answer;
    int32_t score_factor;
    double walk_speed[2];
    // The spawn itself takes a tick after the countdown reaches 0: 30 gives an attacker every 31
    // ticks.
    int32_t spawn_interval;
    int32_t arrow_reload;
    int32_t bomb_reload;
    // Each attacker at the door takes one off per tick: two wear down 512 in 256 ticks.
    int32_t door_strength;
    int32_t arrow_ammo;
    int32_t bomb_ammo;
};

// Answer 1 is the hardest and scores eightfold; answer 4 is the easiest.
static const DifficultyRow difficulty_rows[4] = {
    {"1. Yeah, you suck!!!", 8, {0.1, 0.2}, 30, 40, 120, 512, 1024, 16},
    {"2. Of course I do.", 4, {0.15, 0.35}, 90, 25, 50, 1024, 2048, 128},
    {"3. We will see..", 2, {0.2, 0.4}, 120, 20, 40, 2048, 4096, 256},
    {"4. No, please leave :'(", 1, {0.25, 0.5}, 150, 15, 30, 4096, 8192, 512},
};

void apply_difficulty(int answer)
{
    // Needs 1 to 4: the 0 for no key would index before the table.
    const DifficultyRow& row = difficulty_rows[answer - 1];
    world.score_factor = row.score_factor;
    world.walk_speed[0] = row.walk_speed[0];
    world.walk_speed[1] = row.walk_speed[1];
    world.spawn_interval = row.spawn_interval;
    world.arrow_reload = row.arrow_reload;
    world.bomb_reload = row.bomb_reload;
    world.door_strength = row.door_strength;
    world.arrow_ammo = row.arrow_ammo;
    world.bomb_ammo = row.bomb_ammo;
    world.arrow_cooldown = 0;
    world.bomb_cooldown = 0;
}

int difficulty_answer(const Input& in)
{
    int answer = 0;
    // Later tests overwrite earlier ones: 2 and 4 together give 4.
    if (in.held[GK_1]) answer = 1;
    if (in.held[GK_2]) answer = 2;
    if (in.held[GK_3]) answer = 3;
    if (in.held[GK_4]) answer = 4;
    return answer;
}

const char* difficulty_answer_text(int answer)
{
    return difficulty_rows[answer - 1].answer;
}
