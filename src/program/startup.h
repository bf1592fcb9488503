// Bringing the game up and taking it down again.
#pragma once

#include "world/world.h"

// Start-up failure codes, one per step that can fail.
enum {
    FAIL_ALLEGRO = -1,
    FAIL_KEYBOARD = -2,
    FAIL_TIMER = -3,
    FAIL_GFX_MODE = -4,
    FAIL_BACK_BUFFER = -5,
    FAIL_DATAFILE = -6,
    FAIL_MOUSE = -7,
    FAIL_SYSTEM = -8,   // memory or a thread refused: an exception on the way
    START_ENDED = 1,    // a signal asked the game to end before its window opened
};

extern const char* const STARTUP_FAILED_MESSAGE;

// Start-up, one game, shutdown. Always returns 0.
int game_main();

// Everything taken down in order: the music stopped, the pointer, the drawing's
// own pictures, the back buffer, the resource file, the library.
void shut_down();

// Reads world.data_path once, walks those bytes through the checks of
// datafile/check.h, has the library load the same bytes into world.data, checks
// that it holds what the game draws and plays, and sets its palette. 0 or
// FAIL_DATAFILE; a file that loads but does not fit is unloaded again.
int load_resources();

// Binding, wall scan, the first aim zone and the backdrop every frame starts
// from: the last start-up steps.
void finish_startup();
