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
#pragma once

// Takes over the signals above. Called once before the library starts, so
// that the library's shutdown, which puts back whatever it found, puts these
// back; and once after it, over the library's own handlers, which shut the
// library down from inside the handler and can hang there waiting for a lock
// the interrupted code holds.
void catch_signals();

// The status the process ends with: 128 + N once signal N asked the game to
// end, else `status`.
int exit_status(int status);
