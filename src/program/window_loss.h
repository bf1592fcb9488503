// The game ends, with status 0, when its window or its display goes away.
#pragma once

// From the moment the window is open. On Linux any X error, a broken display
// connection or the window's destruction ends the process at once. On Windows
// the close button asks the loop to end the game as Esc does.
void watch_window();

// Shutdown is about to close the window itself: its destruction from now on
// is the game's own doing.
void stop_watching_window();
