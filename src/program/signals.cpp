#include "program/signals.h"

#include "platform/close_request.h"
#include "platform/signals_platform.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// Everything a handler touches is a lock-free atomic or a line made before any
// signal can come; it calls nothing but write, signal, raise and _exit.

namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free,
              "a handler touches these");

void on_close_signal(int sig);
void on_crash(int sig);

// Each signal the game takes over: its handler, for a crash the line it
// writes, and whether the game was started with it ignored. Which of them the
// system has is the platform's (signals_platform.h).
struct Caught {
    int sig;
    void (*handler)(int);
    const char* what;
    char line[96];
    bool ignored;
};
constexpr int MOST_CAUGHT = 16;   // more than any system's close and crash signals
Caught caught[MOST_CAUGHT];
int caught_count = 0;

struct CaughtList {
    Caught* begin() const { return caught; }
    Caught* end() const { return caught + caught_count; }
};
CaughtList caught_list()
{
    return {};
}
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
    for (const Caught& c : caught_list())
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
    int held[MOST_CAUGHT];
    int count = 0;
    for (int i = 0; i < CLOSE_SIGNAL_COUNT && count < MOST_CAUGHT; i++)
        held[count++] = CLOSE_SIGNALS[i];
    for (int i = 0; i < CRASH_SIGNAL_COUNT && count < MOST_CAUGHT; i++)
        held[count++] = CRASH_SIGNALS[i].sig;
    secure_process_start(held, count);
}

void catch_signals()
{
    if (!looked) {
        for (int i = 0; i < CLOSE_SIGNAL_COUNT && caught_count < MOST_CAUGHT; i++)
            caught[caught_count++] = {CLOSE_SIGNALS[i], on_close_signal, "", "", false};
        for (int i = 0; i < CRASH_SIGNAL_COUNT && caught_count < MOST_CAUGHT; i++)
            caught[caught_count++] = {CRASH_SIGNALS[i].sig, on_crash, CRASH_SIGNALS[i].what, "", false};
        for (Caught& c : caught_list()) {
            c.ignored = signal_ignored_now(c.sig);
            std::snprintf(c.line, sizeof c.line, "kelm: ended by signal %d (%s)\n", c.sig, c.what);
        }
        looked = true;
    }
    for (const Caught& c : caught_list())
        take_signal(c.sig, c.ignored ? SIG_IGN : c.handler);
    if (CONTINUE_SIGNAL != 0)
        take_signal(CONTINUE_SIGNAL, on_continue);
}
