// Why the library did not start, when it leaves no words of its own. What
// it needs differs by platform: start_reason_x11.cpp (an X display that lets
// the game in), start_reason_windows.cpp and start_reason_web.cpp.
#pragma once

// The reason, in a few words; valid until the next call.
const char* library_start_reason();
