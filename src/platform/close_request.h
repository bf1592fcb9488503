// The player asked for the game to end from outside it: the window's close
// button, or a close signal (TERM, INT, HUP). From any thread: the dialog stops
// waiting, play ends after the frame in hand as on Esc, and the game shuts down
// as usual on the main thread.
#pragma once

#include <atomic>

extern std::atomic<bool> close_requested;

// The first close signal that asked for the end (0 when none did): the process
// then ends as one ended by that signal does.
extern std::atomic<int> close_signal;

// The status the process ends with: 128 + N once signal N asked the game to
// end, else `status`.
int exit_status(int status);
