// The taunt before play: the castle with the defender on the wall, one attacker,
// the question box and the answer box with the four answers.
#pragma once

// The two speech boxes, corners inclusive: the attackers' question along the top,
// the defender's answers below it on the left.
struct DialogBox {
    int left, top, right, bottom;
};
constexpr DialogBox QUESTION_BOX = {10, 20, 310, 40};
constexpr DialogBox ANSWER_BOX = {10, 100, 200, 155};
// Their tails: the question's runs down from its box toward the attacker, the
// answers' from the box's top up toward the defender.
constexpr int QUESTION_TAIL_X = 300;
constexpr int QUESTION_TAIL_END_Y = 125;
constexpr int ANSWER_TAIL_X = 80;
constexpr int ANSWER_TAIL_END_X = 150;
constexpr int ANSWER_TAIL_END_Y = 80;
// The texts stand this far in from their box's top left (the question centred
// across its box), the answers one a row.
constexpr int DIALOG_TEXT_INSET_X = 2;
constexpr int DIALOG_TEXT_INSET_Y = 3;
constexpr int ANSWER_ROW_HEIGHT = 12;
// The attacker who asks: the top-left square of this size of its picture, at
// this point of the field.
constexpr int DIALOG_ENEMY_X = 280;
constexpr int DIALOG_ENEMY_Y = 130;
constexpr int DIALOG_ENEMY_SIZE = 32;

// Composes the dialog into the back buffer (without showing it).
void draw_difficulty_dialog();
