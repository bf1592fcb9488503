// The game's window on its platform's desktop. Each platform has a file of its
// own: window_x11.cpp (Linux: the window named and given the game's icon, and
// the X connection watched, so that the window's destruction or the display's
// loss ends the game), window_windows.cpp (nothing more: the program's own
// icon and name serve) and window_web.cpp (a page: nothing to watch). The close
// button is the same everywhere (window.cpp).
#pragma once

// Before the window opens: the name a desktop ties it to its launcher by (on
// X its WM_CLASS, "kelm", "Kelm", the desktop entry's StartupWMClass).
void name_window();

// From the moment the window is open. On X the window gets the game's icon,
// and any X error, a broken display connection or the window's destruction
// ends the process at once, with status 0.
void watch_window();

// Shutdown is about to close the window itself: its destruction from now on
// is the game's own doing.
void stop_watching_window();

// From the moment the window is open until shutdown: the window's close
// button (a window manager's WM_DELETE_WINDOW on X) asks the game to end as
// Esc does, through close_requested, and the process ends with status 0.
void hear_close_button();
void stop_hearing_close_button();
