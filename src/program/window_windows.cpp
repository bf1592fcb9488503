// The window's loss on Windows: its close button.
//
// There no other program can take the game's window away: it goes only when
// the player closes it. The library swallows the close button's request unless
// the game hands it a callback, and the window would stay open however often
// the button is pressed. With the callback the game ends as on Esc, with
// status 0.
//
// The callback runs on the library's window thread while the main thread may
// be in the middle of drawing. Leaving the process from there cuts the main
// thread off wherever it stands, and under Wine such an exit in play now and
// then ended with the process killed (status 137) instead of 0. So the button
// only asks, and the main thread ends the game from its loop, shutting down as
// usual.
#include "program/window.h"

#include "program/close_request.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

static void on_close_button()
{
    close_requested.store(true);
}

void watch_window()
{
    set_close_button_callback(on_close_button);
}

void stop_watching_window()
{
    set_close_button_callback(nullptr);
}
