#include "platform/failure_box.h"

#include "platform/close_request.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// The library's own box is an xmessage it waits for to the end, deaf to the
// game's close signals, and with the message alone: a player started from a
// desktop has no terminal to read the reason on. This one is the same
// xmessage, with the reason under the message, waited for a little at a time
// so that a close signal (a logout, a kill) ends the game at once, and tied to
// the game's life: whatever ends the game ends the box.
bool show_failure_box(const char* message, const char* reason)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !display[0])
        return false;
    char text[2048];
    // Ended by a newline, as the library's own: xmessage takes a text that
    // begins with a dash for an option otherwise.
    std::snprintf(text, sizeof text, "%s\n%s\n", message, reason);
    const pid_t game = getpid();
    const pid_t box = fork();
    if (box < 0)
        return false;
    if (box == 0) {
        // Ended with the game, however the game ends (a second signal, a
        // kill), even one that ended before this line.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != game)
            _exit(1);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // None of the game's descriptors (the display's connection, a
        // terminal's pipes) held by the box; its own complaints (a display it
        // cannot open) are the game's to tell, in its own words.
        int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0)
            dup2(null_fd, 2);
        close_range(3, ~0U, 0);
        execlp("xmessage", "xmessage", "-title", "kelm", "-buttons", "OK:101", "-default", "OK", "-center", text,
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    for (;;) {
        pid_t ended = waitpid(box, &status, WNOHANG);
        if (ended == box)
            break;
        if (ended < 0 && errno != EINTR)
            return true;
        if (close_requested.load()) {
            kill(box, SIGKILL);
            while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
            }
            return true;
        }
        // A signal cuts the wait short: nanosleep is never restarted.
        timespec a_while = {0, 20 * 1000 * 1000};
        nanosleep(&a_while, nullptr);
    }
    // OK (101) or the window closed (0); any other status is xmessage's own
    // failure (no display, not installed): no box was seen. A box killed
    // by the player was seen.
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 101 || WEXITSTATUS(status) == 0;
    return true;
}
