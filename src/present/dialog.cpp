#include "present/dialog.h"

#include "present/figures.h"
#include "present/text.h"
#include "rules/difficulty.h"
#include "rules/world.h"

void draw_difficulty_dialog()
{
    BITMAP* bb = world.back_buffer;
    clear_to_color(bb, COLOR_SKY);
    draw_defender();
    masked_blit(obj_bitmap(OBJ_SCENE), bb, 0, 0, 0, 0, FIELD_W, FIELD_H);
    // The westward attacker, frame 0, in the field to the right of the gate.
    masked_blit(obj_bitmap(OBJ_ENEMY_WALK + 4 * HEADING_WEST), bb, 0, 0, 280, 130, 32, 32);

    rectfill(bb, 10, 20, 310, 40, COLOR_LIGHT);
    rect(bb, 10, 20, 310, 40, COLOR_DARK);
    text_centre(160, 23, "Muhaha do you think you can stop us?!");
    line(bb, 300, 40, 300, 125, COLOR_LIGHT);

    rectfill(bb, 10, 100, 200, 155, COLOR_LIGHT);
    rect(bb, 10, 100, 200, 155, COLOR_DARK);
    line(bb, 80, 100, 150, 80, COLOR_LIGHT);
    for (int answer = 1; answer <= DIFFICULTY_ANSWERS; answer++)
        text_left(12, 103 + 12 * (answer - 1), difficulty_answer_text(answer));
}
