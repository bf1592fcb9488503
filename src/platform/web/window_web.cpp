// The game's window in a web page: there is nothing to name or watch.
//
// The page is the game's window, named and given its icon by the page itself. Only the player takes it away, by closing the
// tab or leaving the page, and that ends the program with it at once: there is
// no close button to hear and no display connection that can break.
#include "platform/window.h"

void name_window()
{
}

void watch_window()
{
}

void stop_watching_window()
{
}
