#include "rules/difficulty.h"

#include "present/frame.h"
#include "rules/world.h"

struct DifficultyRow {
    const char* answer;
    int32_t score_factor;
    double walk_speed[2];
    int32_t spawn_interval;
    int32_t arrow_reload;
    int32_t bomb_reload;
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
    if (in.held[GK_1]) answer = 1;
    if (in.held[GK_2]) answer = 2;
    if (in.held[GK_3]) answer = 3;
    if (in.held[GK_4]) answer = 4;
    return answer;
}

void draw_difficulty_dialog()
{
    BITMAP* bb = world.back_buffer;
    clear_to_color(bb, COLOR_SKY);
    BITMAP* player = world.player_pic;
    masked_blit(player, bb, 0, 0, to_pixel(world.player_x) - player->w / 2,
                defender_wall_y() - player->h, player->w, player->h);
    masked_blit(obj_bitmap(OBJ_SCENE), bb, 0, 0, 0, 0, 320, 240);
    masked_blit(obj_bitmap(OBJ_ENEMY_WALK + 16), bb, 0, 0, 280, 130, 32, 32);

    rectfill(bb, 10, 20, 310, 40, COLOR_LIGHT);
    rect(bb, 10, 20, 310, 40, COLOR_DARK);
    text_centre(160, 23, "Muhaha do you think you can stop us?!");
    line(bb, 300, 40, 300, 125, COLOR_LIGHT);

    rectfill(bb, 10, 100, 200, 155, COLOR_LIGHT);
    rect(bb, 10, 100, 200, 155, COLOR_DARK);
    line(bb, 80, 100, 150, 80, COLOR_LIGHT);
    for (int i = 0; i < 4; i++)
        text_left(12, 103 + 12 * i, difficulty_rows[i].answer);
}

void choose_difficulty()
{
    draw_difficulty_dialog();
    present_back_buffer();
    int answer = 0;
    while (answer == 0) {
        input_source(&world.input);
        answer = difficulty_answer(world.input);
        if (answer == 0)
            rest(1);   // the player takes seconds to answer: no need to spin
    }
    apply_difficulty(answer);
}
