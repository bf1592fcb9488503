/*
 * Installs signal handlers through sigaction and reads a signal's current disposition without
 * changing it.
 */
#include "program/signals_platform.h"

#include <csignal>
#include <cstring>

void take_signal(int sig, void (*handler)(int))
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Without this flag, a blocking read that a handler interrupts could fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

bool signal_ignored_now(int sig)
{
    struct sigaction now;
    // A failed query counts as not ignored.
    return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

// sigaction keeps the handler in place.
void keep_close_handler(int, void (*)(int))
{
}
