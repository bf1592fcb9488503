// The game's window on Windows.
//
// There no other program can take the game's window away: it goes only when
// the player closes it, through its close button (window.cpp). Its icon and
// name in the title bar and the taskbar are the program's own, from its
// resources (kelm.rc).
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
