#include "program/signals_platform.h"

#include <csignal>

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
