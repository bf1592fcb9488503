// The window's close button, on every platform.
//
// The library swallows the close button's request unless the game hands it a
// callback, and the window would stay open however often the button is
// pressed; in the difficulty dialog, which ignores Esc, the player would have
// no way out at all.
//
// The callback runs on the library's own thread (its window thread on
// Windows, its input thread on X) while the main thread may be in the middle
// of drawing. Leaving the process from there cuts the main thread off
// wherever it stands (under Wine such an exit in play now and then ended with
// the process killed, status 137, instead of 0). So the button only asks, and
// the main thread ends the game from its loop, shutting down as usual. The
// close signals ask through the same flag; only they change the status.
#include "platform/window.h"

#include "platform/close_request.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

static void on_close_button()
{
    close_requested.store(true);
}

void hear_close_button()
{
    set_close_button_callback(on_close_button);
}

void stop_hearing_close_button()
{
    // Also after a start-up that failed before the library started.
    if (system_driver)
        set_close_button_callback(nullptr);
}
