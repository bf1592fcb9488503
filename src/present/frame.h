// Composing the picture of the game and showing it.
#pragma once

// Composes the whole frame into the back buffer.
void compose_frame();

// compose_frame, then the back buffer stretched to the 640x480 screen.
void draw_frame();

// The back buffer stretched onto the screen at twice its size.
void present_back_buffer();

// Text in two passes, outline then face, as every text of the game is drawn.
void text_left(int x, int y, const char* text);
void text_centre(int x, int y, const char* text);
void text_right(int x, int y, const char* text);
