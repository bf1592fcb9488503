// The player asked for the game to end from outside it: the window's close
// button, or a close signal (TERM, INT, HUP). From any thread: the dialog stops
// waiting, play ends after the frame in hand as on Esc, and the game shuts down
// as usual on the main thread.
#pragma once

#include <atomic>

extern std::atomic<bool> close_requested;
