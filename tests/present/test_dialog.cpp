// The taunt before play, as composed into the back buffer.
#include <gtest/gtest.h>

#include "present/dialog.h"
#include "support.h"

TEST(Difficulty, TheDialogShowsTheQuestionBoxesAndAnAttacker)
{
    fresh_world();
    world.wall_y[160] = 60;
    draw_difficulty_dialog();
    BITMAP* bb = world.back_buffer;
    // The box borders and fills, and the tails, in the light and dark colours.
    EXPECT_EQ(getpixel(bb, 10, 20), COLOR_DARK);
    EXPECT_EQ(getpixel(bb, 310, 40), COLOR_DARK);
    EXPECT_EQ(getpixel(bb, 200, 155), COLOR_DARK);
    EXPECT_EQ(getpixel(bb, 300, 80), COLOR_LIGHT);
    EXPECT_EQ(getpixel(bb, 11, 21), COLOR_LIGHT);
    EXPECT_EQ(getpixel(bb, 198, 153), COLOR_LIGHT);
    // Both texts left dark outline pixels inside the boxes.
    int dark_in_question = 0, dark_in_answers = 0;
    for (int y = 21; y < 40; y++)
        for (int x = 11; x < 310; x++)
            dark_in_question += getpixel(bb, x, y) == COLOR_DARK;
    for (int y = 101; y < 155; y++)
        for (int x = 11; x < 200; x++)
            dark_in_answers += getpixel(bb, x, y) == COLOR_DARK;
    EXPECT_GT(dark_in_question, 50);
    EXPECT_GT(dark_in_answers, 100);
    // The westward attacker stands at (280, 130): its own non-mask pixels are there.
    BITMAP* attacker = obj_bitmap(OBJ_ENEMY_WALK + 16);
    int matched = 0, opaque = 0;
    for (int y = 0; y < attacker->h && y < 32; y++)
        for (int x = 0; x < attacker->w && x < 32 && 280 + x < 320; x++) {
            int c = getpixel(attacker, x, y);
            if (c == 0) continue;
            opaque++;
            matched += getpixel(bb, 280 + x, 130 + y) == c;
        }
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(matched, opaque);
}
