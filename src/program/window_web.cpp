// The window's loss in a web page: there is nothing to watch.
//
// The page is the game's window. Only the player takes it away, by closing the
// tab or leaving the page, and that ends the program with it at once: there is
// no close button to hear and no display connection that can break.
#include "program/window.h"

void watch_window()
{
}

void stop_watching_window()
{
}
