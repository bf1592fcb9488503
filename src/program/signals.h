// How the game answers the signals that end a process.
//
// SIGTERM, SIGINT and SIGHUP (what a desktop sends when the player logs out, a
// terminal's Ctrl-C, a closed terminal) ask the game to end as its close button
// does: the dialog stops waiting, play ends after the frame in hand, the game
// shuts down as usual on the main thread, and the process then ends with the
// status a program ended by that signal has, 128 + its number. A second one
// ends the process at once, with 128 + its own number.
//
// A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, and SIGQUIT, which asks
// for one) writes one line on stderr and ends the process by that signal.
//
// A signal the game was started with ignored (SIGHUP under nohup, SIGINT and
// SIGQUIT in a shell's background job) stays ignored.
// From the first instruction of the program until the game's own handlers are
// in place (after the library has started and put in its own), these signals
// are held off: one that comes meanwhile waits, and is then answered as above.
// Closed standard streams get the null device, and a write into a closed pipe
// or past the file-size limit fails without ending the game.
//
// SIGCONT, which continues a stopped process (Ctrl-Z then fg, kill -STOP and
// -CONT), is counted: the ticks that fell due while the game was stopped are
// not owed (stop_rule.cpp).
#pragma once

#include "platform/close_request.h"

#include <atomic>

// The program's first step (a static initializer of main.cpp's): the above.
void secure_process_start();

// Once catch_signals has put the game's handlers over the library's: the
// signals held since the start are let through.
void release_held_signals();

// How many times the process was continued after a stop.
extern std::atomic<unsigned> continued_count;

// Takes over the signals above. Called once before the library starts, so
// that the library's shutdown, which puts back whatever it found, puts these
// back; and once after it, over the library's own handlers, which shut the
// library down from inside the handler and can hang there waiting for a lock
// the interrupted code holds.
void catch_signals();
