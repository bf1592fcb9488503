// What differs between platforms in taking a signal over: the rest of
// signals.cpp is shared. signals_posix.cpp uses sigaction; signals_windows.cpp
// the C library's signal(), which is all Windows has.
#pragma once

// Puts handler on sig (SIG_IGN to keep it ignored). The calls a handled signal
// interrupts go on: it only leaves a request.
void take_signal(int sig, void (*handler)(int));

// Whether sig was ignored when the game started (nohup), so that it stays so.
bool signal_ignored_now(int sig);

// Called from the close signals' handler: where the system puts the default
// action back before each call, the handler is put back for a second signal.
void keep_close_handler(int sig, void (*handler)(int));
