// What the game's window shows, told from the game's own pictures: the
// resource file, its palette and the game's drawing code, run in the test.
// fresh_world() must have bound the resource file first.
#pragma once

#include <string>

#include "e2e/e2e_support.h"
#include "world/world.h"

// How a back-buffer picture with its palette looks in the window: each pixel
// a 2x2 block in its palette colour.
Picture on_screen(BITMAP* picture, const RGB* palette);

// Pixels that differ between two pictures of one size; -1 if the sizes differ.
int differing_pixels(const Picture& a, const Picture& b);

// The window colour of a palette index of the game's palette.
uint32_t colour(int index);

// Whether every non-see-through pixel of `sprite`, its corner at back-buffer
// (x, y), shows in the window.
bool shows_sprite(const Picture& pic, BITMAP* sprite, int x, int y);

// Whether the game is in play: the HUD's lit arrow icon, in the top-left
// corner, as at the start of every game.
bool shows_play(const Picture& pic);

// Whether the HUD's arrow count, under the arrow icon, reads `count`: both
// passes of that text, drawn alone, all show in the window.
bool shows_arrow_count(const Picture& pic, int count);
// Whether the HUD shows fewer arrows than `full`, but not far fewer: one or a
// few fired while a button was held, however slowly the window was read back.
bool shows_arrows_fired(const Picture& pic, int full);

// Whether "GAME OVER!" shows over the field.
bool shows_game_over(const Picture& pic);

// The difficulty dialog as the game composes it, as the window shows it.
Picture dialog_on_screen();

// The back-buffer column the aim-zone frame (centred on the defender) is
// centred on; -1 if it does not show.
int aim_frame_centre(const Picture& pic);
