// The game's answer to signals, each case in a child process of its own (the
// handlers stay for the life of a process): a close signal leaves a request
// and the status; a second one ends the process at once; a crash ends it by
// its own signal with one line; a signal the game was started with ignored
// stays ignored, whatever the library installs in between.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "program/loop.h"
#include "program/signals.h"

namespace {

struct Named {
    int sig;
    const char* what;
};

const Named close_signals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

void library_handler(int) { std::_Exit(99); }

}  // namespace

// A close signal only asks: the process goes on, the request is there, and the
// status it will end with is 128 + the signal's number.
TEST(Signals, ACloseSignalLeavesARequestAndTheStatus)
{
    for (const Named& s : close_signals) {
        SCOPED_TRACE(s.what);
        EXPECT_EXIT(
            {
                catch_signals();
                if (exit_status(0) != 0 || close_requested.load())
                    std::_Exit(1);
                raise(s.sig);
                std::_Exit(close_requested.load() ? exit_status(0) : 2);
            },
            testing::ExitedWithCode(128 + s.sig), "");
    }
}

// The second one ends the process then and there, with its own number.
TEST(Signals, ASecondCloseSignalEndsTheProcessAtOnce)
{
    for (const Named& s : close_signals) {
        SCOPED_TRACE(s.what);
        EXPECT_EXIT(
            {
                catch_signals();
                raise(SIGTERM);
                raise(s.sig);
                std::_Exit(3);
            },
            testing::ExitedWithCode(128 + s.sig), "");
    }
}

// Over the library: the library's handler, put in after the game's first call,
// is replaced by the second, and when the library puts back what it found on
// its way out, that is the game's again.
TEST(Signals, TheGamesHandlersStandOverTheLibrarysAndComeBackAfterIt)
{
    EXPECT_EXIT(
        {
            catch_signals();
            void (*found)(int) = signal(SIGTERM, library_handler);   // as the library starts
            catch_signals();
            raise(SIGTERM);
            if (!close_requested.load())
                std::_Exit(1);
            signal(SIGTERM, found);   // as the library's shutdown puts back what it found
            raise(SIGTERM);           // the second: at once
            std::_Exit(3);
        },
        testing::ExitedWithCode(128 + SIGTERM), "");
}

// Started with a close signal ignored (nohup, a shell's background job), the
// game leaves it ignored, though the library puts in its own in between.
TEST(Signals, ACloseSignalIgnoredAtTheStartStaysIgnored)
{
    for (const Named& s : close_signals) {
        SCOPED_TRACE(s.what);
        EXPECT_EXIT(
            {
                signal(s.sig, SIG_IGN);
                catch_signals();
                signal(s.sig, library_handler);
                catch_signals();
                raise(s.sig);
                std::_Exit(close_requested.load() ? 1 : exit_status(0));
            },
            testing::ExitedWithCode(0), "");
    }
}

// A crash, raised or real, ends the process by its own signal after one line.
TEST(Signals, ACrashEndsByItsOwnSignalAfterOneLine)
{
    const Named crashes[] = {{SIGSEGV, "segmentation fault"}, {SIGBUS, "bus error"}, {SIGFPE, "arithmetic error"},
                             {SIGILL, "illegal instruction"}, {SIGABRT, "aborted"},  {SIGQUIT, "quit"}};
    for (const Named& c : crashes) {
        SCOPED_TRACE(c.what);
        const std::string line = "^kelm: ended by signal " + std::to_string(c.sig) + " \\(" + c.what + "\\)\n$";
        EXPECT_EXIT(
            {
                catch_signals();
                raise(c.sig);
                std::_Exit(4);
            },
            testing::KilledBySignal(c.sig), line);
    }
    // A real fault: a write to a page that allows none.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    EXPECT_EXIT(
        {
            catch_signals();
            *static_cast<volatile int*>(page) = 1;
            std::_Exit(6);
        },
        testing::KilledBySignal(SIGSEGV), "^kelm: ended by signal 11 \\(segmentation fault\\)\n$");
    munmap(page, 4096);
    EXPECT_EXIT(
        {
            catch_signals();
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "^kelm: ended by signal 6 \\(aborted\\)\n$");
}
