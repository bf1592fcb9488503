#include "program/signals.h"

#include "program/close_request.h"
#include "program/signals_platform.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// Everything a handler touches is a lock-free atomic or a line made before any
// signal can come; it calls nothing but write, signal, raise and _exit.

namespace {

std::atomic<int> close_signal{0};   // the first signal that asked for the end

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free,
              "a handler touches these");

void on_close_signal(int sig);
void on_crash(int sig);

// Each signal the game takes over: its handler, for a crash the line it
// writes, and whether the game was started with it ignored.
struct Caught {
    int sig;
    void (*handler)(int);
    const char* what;
    char line[96];
    bool ignored;
};
Caught caught[] = {
    {SIGTERM, on_close_signal, "", "", false},
    {SIGINT, on_close_signal, "", "", false},
#ifdef SIGHUP
    {SIGHUP, on_close_signal, "", "", false},
#endif
    {SIGSEGV, on_crash, "segmentation fault", "", false},
#ifdef SIGBUS
    {SIGBUS, on_crash, "bus error", "", false},
#endif
    {SIGFPE, on_crash, "arithmetic error", "", false},
    {SIGILL, on_crash, "illegal instruction", "", false},
    {SIGABRT, on_crash, "aborted", "", false},
#ifdef SIGQUIT
    {SIGQUIT, on_crash, "quit", "", false},
#endif
};
bool looked = false;   // whether the dispositions the game was started with are known

void on_close_signal(int sig)
{
    int none = 0;
    if (!close_signal.compare_exchange_strong(none, sig))
        _exit(128 + sig);
    close_requested.store(true);
    keep_close_handler(sig, on_close_signal);
}

void on_crash(int sig)
{
    for (const Caught& c : caught)
        if (c.sig == sig && write(2, c.line, std::strlen(c.line)) < 0)
            break;
    // Raised again with the system's own action, the signal ends the process
    // as soon as this returns (a fault, returning to the same instruction,
    // faults again first).
    signal(sig, SIG_DFL);
    raise(sig);
}

void on_continue(int)
{
    continued_count.fetch_add(1);
}

}  // namespace

std::atomic<unsigned> continued_count{0};

void secure_process_start()
{
    int held[sizeof caught / sizeof caught[0]];
    int count = 0;
    for (const Caught& c : caught)
        held[count++] = c.sig;
    secure_process_start(held, count);
}

void catch_signals()
{
    if (!looked) {
        for (Caught& c : caught) {
            c.ignored = signal_ignored_now(c.sig);
            std::snprintf(c.line, sizeof c.line, "kelm: ended by signal %d (%s)\n", c.sig, c.what);
        }
        looked = true;
    }
    for (const Caught& c : caught)
        take_signal(c.sig, c.ignored ? SIG_IGN : c.handler);
#ifdef SIGCONT
    take_signal(SIGCONT, on_continue);
#endif
}

int exit_status(int status)
{
    int sig = close_signal.load();
    return sig ? 128 + sig : status;
}
