// The game ends, with status 0, when its window or its display goes away.
#pragma once

// From the moment the window is open: any X error, a broken display
// connection or the window's destruction ends the process at once.
void watch_window();

// Shutdown is about to close the window itself: its destruction from now on
// is the game's own doing.
void stop_watching_window();
