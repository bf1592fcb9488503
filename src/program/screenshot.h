// The screenshot, written so that nothing already at its name is harmed: the
// picture goes to a new file of its own beside the name, made afresh (never
// through a link, never into anything that is not a new regular file), and
// only a whole file is then renamed over the name.
#pragma once

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

// Where F12 writes the back buffer: the working folder.
extern const char* const SCREENSHOT_NAME;

// Writes bmp with pal as a PCX file at path. 0 when the file at path is the new
// picture; -1 when anything failed (the folder read-only or full, a directory,
// pipe or device at the name), and then path is as it was and no temporary
// file is left. Never waits on a pipe or device. A link at path is replaced
// by the picture; what it pointed to is not touched.
int save_screenshot(const char* path, BITMAP* bmp, const RGB* pal);

// Removes the temporary files beside path that a game killed while it wrote
// its screenshot left behind: each is named after the game that made it
// (PATH.new-PID-N), and one whose game no longer runs is nobody's.
void remove_abandoned_screenshots(const char* path);
