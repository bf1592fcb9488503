// The taunt before play: the castle with the defender on the wall, one attacker,
// the question box and the answer box with the four answers.
#pragma once

// Composes the dialog into the back buffer (without showing it).
void draw_difficulty_dialog();
