#include "platform/start_reason.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The library says nothing of why it did not start; on X it starts only
// with a display that takes its connection, and a thread of its own. The
// display is asked again to tell those apart.
const char* library_start_reason()
{
    static char reason[320];
    const char* name = std::getenv("DISPLAY");
    if (!name || !name[0])
        return "no display to open the window on: DISPLAY is not set";
    errno = 0;
    Display* display = XOpenDisplay(name);
    int error = errno;
    if (!display) {
        if (error == ENOENT || error == ECONNREFUSED)
            std::snprintf(reason, sizeof reason, "no display %s to open the window on (is its X server running?)",
                          name);
        else if (error == ENOMEM || error == EAGAIN)
            std::snprintf(reason, sizeof reason, "the display %s could not be reached (%s)", name,
                          std::strerror(error));
        else
            std::snprintf(reason, sizeof reason,
                          "the display %s refused the game (it lets no more in, not this user, or has no such "
                          "screen)",
                          name);
        return reason;
    }
    XCloseDisplay(display);
    std::snprintf(reason, sizeof reason,
                  "the library could not start on the display %s (out of memory, or no thread to be had)", name);
    return reason;
}
