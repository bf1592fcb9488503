// The start-up failure's box, where one can be shown: the message, and under
// it the reason, which standard error has had already. What shows it
// differs by platform: failure_box_x11.cpp (an xmessage of the game's own, the
// one thing that waits on the player, which a close signal ends with the
// game), failure_box_windows.cpp (the library's box) and failure_box_posix.cpp
// (the library's message, in a page the message alone).
#pragma once

// Shows the box and waits until the player closes it, or a close signal asks
// the game to end (the box then closed with it). False when no box could be
// shown (no display, no library to show one): the message is then the
// terminal's.
bool show_failure_box(const char* message, const char* reason);
