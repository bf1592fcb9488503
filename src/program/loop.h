// The one game of a run: the difficulty choice, then the fixed-rate loop.
#pragma once

#include "platform/close_request.h"

// Starts the timer that calls on_tick 60 times a second (0 when it runs) and
// stops it again; a test stands in its own.
extern int (*tick_timer_start)();
extern void (*tick_timer_stop)();

// Dialog, game start, timer, loop until Esc, a close request or the end of the
// fade. False when the timer would not start, the game unplayed.
bool play_game();

// Everything between the dialog and the timer: the pools emptied and the music started.
void start_game();

// Runs every owed tick (run_tick), however many there are.
void run_owed_ticks();

// Owed ticks, then a frame, again and again until Esc, a close request or the end of the fade.
void run_game_loop();
