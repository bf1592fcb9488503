/*
 * Paints the question scene in layers, each covering the last: sky, defender, castle scene,
 * attacker, then the two speech boxes with their tails and texts.
 */
#include "present/dialog.h"

#include "present/figures.h"
#include "present/text.h"
#include "rules/difficulty.h"
#include "world/world.h"

void draw_difficulty_dialog()
{
    BITMAP* bb = world.back_buffer;
    clear_to_color(bb, COLOR_SKY);
    // Drawn before the scene, so that the scene's opaque pixels cover the defender where they
    // overlap.
    draw_player();
    masked_blit(picture_of(OBJ_SCENE), bb, 0, 0, 0, 0, FIELD_W, FIELD_H);
    // The westward attacker, frame 0, in the field to the right of the gate.
    masked_blit(picture_of(OBJ_ENEMY_WALK + FIGURE_FRAMES * HEADING_WEST), bb, 0, 0, DIALOG_ENEMY_X,
                DIALOG_ENEMY_Y, DIALOG_ENEMY_SIZE, DIALOG_ENEMY_SIZE);

    const DialogBox& q = QUESTION_BOX;
    rectfill(bb, q.left, q.top, q.right, q.bottom, COLOR_LIGHT);
    rect(bb, q.left, q.top, q.right, q.bottom, COLOR_DARK);
    text_centre((q.left + q.right) / 2, q.top + DIALOG_TEXT_INSET_Y, "Muhaha do you think you can stop us?!");
    // Starting on q.bottom, the tail overwrites one pixel of the dark border and so joins the
    // box's fill.
    line(bb, QUESTION_TAIL_X, q.bottom, QUESTION_TAIL_X, QUESTION_TAIL_END_Y, COLOR_LIGHT);

    const DialogBox& a = ANSWER_BOX;
    rectfill(bb, a.left, a.top, a.right, a.bottom, COLOR_LIGHT);
    rect(bb, a.left, a.top, a.right, a.bottom, COLOR_DARK);
    line(bb, ANSWER_TAIL_X, a.top, ANSWER_TAIL_END_X, ANSWER_TAIL_END_Y, COLOR_LIGHT);
    // Answers count from 1, rows from 0: answer 4 starts at 100 + 3 + 12 * 3 = 139.
    for (int answer = 1; answer <= DIFFICULTY_ANSWERS; answer++)
        text_left(a.left + DIALOG_TEXT_INSET_X, a.top + DIALOG_TEXT_INSET_Y + ANSWER_ROW_HEIGHT * (answer - 1),
                  difficulty_answer_text(answer));
}
