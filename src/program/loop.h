// The one game of a run: the difficulty choice, then the fixed-rate loop.
#pragma once

#include "program/close_request.h"

// Starts the timer that calls on_tick 60 times a second (0 when it runs) and
// stops it again; a test stands in its own.
extern int (*tick_timer_start)();
extern void (*tick_timer_stop)();

// The stop rule. The timer's thread calls on_tick for every tick due: a frame
// that takes long (a slow machine, F12's screenshot) leaves those ticks owed
// and the loop makes them up. A stopped process (Ctrl-Z, kill -STOP, a
// desktop freezing its programs) owes none of the ticks that fell due while
// it stood still, as a hidden page in the browser owes none: when the whole
// process was held up, the timer's thread wakes to make up every one of them
// in one burst, and a stop's SIGCONT (signals.h) says it was a stop.

// One call of the timer at `now` (seconds on a steady clock): one tick owed,
// unless it is part of the burst that makes up for a stop. A burst not known
// as a stop yet is held back until the SIGCONT comes.
void count_timer_call(double now);

// From the loop, every frame: a burst held back is dropped once the SIGCONT
// has come, and owed after all when none comes within a quarter of a second
// (the timer's thread itself was held up: the machine's load).
void settle_held_ticks(double now);

// The timer's clock starts at `now`: the stop rule's state afresh.
void start_tick_clock(double now);

// Dialog, game start, timer, loop until Esc, a close request or the end of the fade.
void play_game();

// Everything between the dialog and the timer: the pools emptied and the music started.
void start_game();

// Runs every owed tick (run_tick), however many there are.
void run_owed_ticks();

// Owed ticks, then a frame, again and again until Esc, a close request or the end of the fade.
void run_game_loop();
