// The window's loss on Windows: its close button.
//
// There no other program can take the game's window away: it goes only when
// the player closes it. The library swallows the close button's request unless
// the game hands it a callback, and the window would stay open however often
// the button is pressed. With the callback the game leaves at once with status
// 0, as it does on Linux when its window goes; the system takes back what the
// game held.
#include "program/window_loss.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <unistd.h>

static void on_close_button()
{
    _exit(0);
}

void watch_window()
{
    set_close_button_callback(on_close_button);
}

void stop_watching_window()
{
    set_close_button_callback(nullptr);
}
