// What differs between platforms in taking a signal over: the rest of
// signals.cpp is shared. signals_posix.cpp uses sigaction; signals_windows.cpp
// the C library's signal(), which is all Windows has.
#pragma once

// The signals this system has, by the game's use of them: those that ask it
// to end (TERM, INT, and HUP where there is one), those that are a crash, each
// with its words for the line it writes, and the one that continues a stopped
// process (0 where there is none).
struct CrashSignal {
    int sig;
    const char* what;
};
extern const int CLOSE_SIGNALS[];
extern const int CLOSE_SIGNAL_COUNT;
extern const CrashSignal CRASH_SIGNALS[];
extern const int CRASH_SIGNAL_COUNT;
extern const int CONTINUE_SIGNAL;

// Puts handler on sig (SIG_IGN to keep it ignored). The calls a handled signal
// interrupts go on: it only leaves a request.
void take_signal(int sig, void (*handler)(int));

// Whether sig was ignored when the game started (nohup), so that it stays so.
bool signal_ignored_now(int sig);

// Called from the close signals' handler: where the system puts the default
// action back before each call, the handler is put back for a second signal.
void keep_close_handler(int sig, void (*handler)(int));

// The process's first steps, before anything else of the game or the
// library runs: each of the standard descriptors 0-2 that is closed is opened
// on the null device, so that no file the game or the library opens later
// (the display's connection above all) takes its place and receives what is
// written to standard error; a write into a closed pipe or past the file-size
// limit fails as a write (EPIPE, EFBIG) instead of ending the process; and the
// signals in `held` (count of them) are blocked until release_held_signals.
void secure_process_start(const int* held, int count);

// Unblocks the signals secure_process_start blocked, in the calling thread:
// one that came meanwhile is delivered now, to the handlers then in place.
void release_held_signals();
