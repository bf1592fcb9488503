#include "platform/signals_platform.h"

#include <csignal>

// Windows has no SIGHUP, SIGBUS, SIGQUIT or SIGCONT.
const int CLOSE_SIGNALS[] = {SIGTERM, SIGINT};
const int CLOSE_SIGNAL_COUNT = sizeof CLOSE_SIGNALS / sizeof CLOSE_SIGNALS[0];
const CrashSignal CRASH_SIGNALS[] = {
    {SIGSEGV, "segmentation fault"}, {SIGFPE, "arithmetic error"}, {SIGILL, "illegal instruction"},
    {SIGABRT, "aborted"},
};
const int CRASH_SIGNAL_COUNT = sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0];
const int CONTINUE_SIGNAL = 0;

void take_signal(int sig, void (*handler)(int))
{
    signal(sig, handler);
}

// The C library cannot say without changing it; a program started from
// Explorer or a console has none ignored.
bool signal_ignored_now(int)
{
    return false;
}

// Windows puts the default back before each call.
void keep_close_handler(int sig, void (*handler)(int))
{
    signal(sig, handler);
}

// Windows has no signal mask to hold them with, no SIGPIPE or SIGXFSZ, and a
// program started from Explorer has no standard streams to leave closed.
void secure_process_start(const int*, int)
{
}

void release_held_signals()
{
}
