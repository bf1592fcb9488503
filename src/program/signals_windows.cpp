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
