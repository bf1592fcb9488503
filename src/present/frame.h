// Composing the picture of the game and showing it.
#pragma once

#include "layout/layout.h"

// Makes what every frame is drawn from, once the resource file is bound: the sky
// with the scene over it, the pictures as run-length sprites, room for the HUD's
// texts. Start-up calls it; a frame composed after the resource file has changed
// makes them again by itself. release_drawing frees them at shutdown.
void prepare_drawing();
void release_drawing();

// The HUD: the weapon icons along the top left (each drawn as its ICON_SIZE
// square) with their ammunition centred under them, the score and the door's
// strength right-aligned at the top right, one text row apart.
constexpr int HUD_ICON_Y = 0;
constexpr int ARROW_ICON_X = 0;
constexpr int BOMB_ICON_X = 64;
constexpr int HUD_AMMO_Y = HUD_ICON_Y + ICON_SIZE;
constexpr int HUD_RIGHT = 310;
constexpr int HUD_SCORE_Y = 0;
constexpr int HUD_DOOR_Y = 12;
// "GAME OVER!" is centred on the field's middle column, from this row down.
constexpr int GAME_OVER_Y = 120;

// Composes the whole frame into the back buffer, the pointer with its focus at
// (pointer_x, pointer_y).
void compose_frame(int pointer_x, int pointer_y);

// The frame with the pointer where the last tick's input saw the mouse, as
// kelm-sim and the tests draw it.
void compose_frame();

// compose_frame, then the back buffer stretched to the 640x480 screen.
void draw_frame(int pointer_x, int pointer_y);

// The back buffer stretched onto the screen at twice its size.
void present_back_buffer();
