// Composing the picture of the game and showing it.
#pragma once

// Makes what every frame is drawn from, once the resource file is bound: the sky
// with the scene over it, the pictures as run-length sprites, room for the HUD's
// texts. Start-up calls it; a frame composed after the resource file has changed
// makes them again by itself. release_drawing frees them at shutdown.
void prepare_drawing();
void release_drawing();

// The sky with the scene over it, alone.
void prepare_backdrop();

// Composes the whole frame into the back buffer.
void compose_frame();

// compose_frame, then the back buffer stretched to the 640x480 screen.
void draw_frame();

// The back buffer stretched onto the screen at twice its size.
void present_back_buffer();
