#include "platform/signals_platform.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

const int CLOSE_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
const int CLOSE_SIGNAL_COUNT = sizeof CLOSE_SIGNALS / sizeof CLOSE_SIGNALS[0];
// SIGQUIT asks for a crash, with its core.
const CrashSignal CRASH_SIGNALS[] = {
    {SIGSEGV, "segmentation fault"}, {SIGBUS, "bus error"}, {SIGFPE, "arithmetic error"},
    {SIGILL, "illegal instruction"}, {SIGABRT, "aborted"},   {SIGQUIT, "quit"},
};
const int CRASH_SIGNAL_COUNT = sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0];
const int CONTINUE_SIGNAL = SIGCONT;

void take_signal(int sig, void (*handler)(int))
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

bool signal_ignored_now(int sig)
{
    struct sigaction now;
    return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

// sigaction keeps the handler in place.
void keep_close_handler(int, void (*)(int))
{
}

namespace {

sigset_t held_signals;

}  // namespace

void secure_process_start(const int* held, int count)
{
    // Lowest first: open() takes the lowest free descriptor, so each lands
    // where the one closed was.
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null_fd >= 0 && null_fd != fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    sigemptyset(&held_signals);
    for (int i = 0; i < count; i++)
        sigaddset(&held_signals, held[i]);
    // Threads started from here on (the library's) inherit the block and keep
    // it: these signals then reach the threads that unblock them, this one.
    pthread_sigmask(SIG_BLOCK, &held_signals, nullptr);
}

void release_held_signals()
{
    pthread_sigmask(SIG_UNBLOCK, &held_signals, nullptr);
}
