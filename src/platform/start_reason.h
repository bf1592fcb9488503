// Why the library did not start, or started on a system that could not go
// on, when it leaves no words of its own. What it needs differs by platform:
// start_reason_x11.cpp (an X display that lets the game in, and the
// library's configuration file, which may name another system),
// start_reason_windows.cpp and start_reason_web.cpp.
#pragma once

// The reason, in a few words; valid until the next call.
const char* library_start_reason();

// The system the library's configuration file chose in place of the one it
// finds by itself, with the file and the line's key ("the system NOPE that
// /home/ann/.allegrorc names ([system] system)"); "" when no file chose one.
// Valid until the next call.
const char* configured_system();

// Around the library's start: what the X library writes to standard error on
// the way (a display's refusal, which it writes out itself) is held back, and
// written after all when the library started; when it did not, the reason
// says it instead. Nothing on a platform where the library writes nothing.
void hold_start_words();
void let_start_words_go(bool started);
