// Composing the picture of the game and showing it.
#pragma once

// Composes the sky with the scene over it, once, for every later frame to start
// from. Start-up calls it once the resource file is bound; a frame made after the
// scene picture has changed composes it again by itself.
void prepare_backdrop();
void release_backdrop();

// Composes the whole frame into the back buffer.
void compose_frame();

// compose_frame, then the back buffer stretched to the 640x480 screen.
void draw_frame();

// The back buffer stretched onto the screen at twice its size.
void present_back_buffer();
