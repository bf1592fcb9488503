// The game's window on its platform's desktop. Each platform has a file of its
// own: window_x11.cpp (Linux: the X connection watched, so that the window's
// destruction or the display's loss ends the game), window_windows.cpp (the
// close button) and window_web.cpp (a page: nothing to watch).
#pragma once

// From the moment the window is open. On X any X error, a broken display
// connection or the window's destruction ends the process at once, with
// status 0. On Windows the close button asks the loop to end the game as Esc
// does.
void watch_window();

// Shutdown is about to close the window itself: its destruction from now on
// is the game's own doing.
void stop_watching_window();
