// The start-up failure's box, where the library can show one. What it holds
// differs by platform: failure_box_posix.cpp (the message alone: the reason
// goes to standard error, which a terminal or a log shows) and
// failure_box_windows.cpp (a program started from Explorer has no terminal for
// the reason, so the box carries it under the message).
#pragma once

void show_failure_box(const char* message, const char* reason);
