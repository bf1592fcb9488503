// The taunt before play, as composed into the back buffer.
#include <gtest/gtest.h>

#include "present/dialog.h"
#include "support.h"

TEST(Dialog, TheDialogShowsTheQuestionBoxesAndAnAttacker)
{
    fresh_world();
    world.wall_y[160] = 60;
    draw_difficulty_dialog();
    BITMAP* bb = world.back_buffer;
    // The box borders and fills, and the tails, in the light and dark colours.
    const DialogBox& q = QUESTION_BOX;
    const DialogBox& a = ANSWER_BOX;
    EXPECT_EQ(getpixel(bb, q.left, q.top), COLOR_DARK);
    EXPECT_EQ(getpixel(bb, q.right, q.bottom), COLOR_DARK);
    EXPECT_EQ(getpixel(bb, a.right, a.bottom), COLOR_DARK);
    EXPECT_EQ(getpixel(bb, QUESTION_TAIL_X, (q.bottom + QUESTION_TAIL_END_Y) / 2), COLOR_LIGHT);
    EXPECT_EQ(getpixel(bb, q.left + 1, q.top + 1), COLOR_LIGHT);
    EXPECT_EQ(getpixel(bb, a.right - 2, a.bottom - 2), COLOR_LIGHT);
    // Both texts left dark outline pixels inside the boxes.
    int dark_in_question = 0, dark_in_answers = 0;
    for (int y = q.top + 1; y < q.bottom; y++)
        for (int x = q.left + 1; x < q.right; x++)
            dark_in_question += getpixel(bb, x, y) == COLOR_DARK;
    for (int y = a.top + 1; y < a.bottom; y++)
        for (int x = a.left + 1; x < a.right; x++)
            dark_in_answers += getpixel(bb, x, y) == COLOR_DARK;
    EXPECT_GT(dark_in_question, 50);
    EXPECT_GT(dark_in_answers, 100);
    // The westward attacker, frame 0, stands at its place: its own non-mask pixels are there.
    BITMAP* enemy = picture_of(OBJ_ENEMY_WALK + FIGURE_FRAMES * HEADING_WEST);
    int matched = 0, opaque = 0;
    for (int y = 0; y < enemy->h && y < DIALOG_ENEMY_SIZE; y++)
        for (int x = 0; x < enemy->w && x < DIALOG_ENEMY_SIZE && DIALOG_ENEMY_X + x < FIELD_W; x++) {
            int c = getpixel(enemy, x, y);
            if (c == 0) continue;
            opaque++;
            matched += getpixel(bb, DIALOG_ENEMY_X + x, DIALOG_ENEMY_Y + y) == c;
        }
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(matched, opaque);
}
