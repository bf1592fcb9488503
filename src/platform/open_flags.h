// The ways the game opens a file, with the flags each system spells its own
// way: where a system lacks one (O_BINARY off Windows, O_NOFOLLOW, O_NONBLOCK,
// O_NOCTTY and O_CLOEXEC on it) it is left out there. open_flags_posix.cpp and
// open_flags_windows.cpp.
#pragma once

// A file read whole: in binary, never blocking on a pipe or a device with no
// writer, never taking a terminal for the process, not handed to the helper
// programs the library starts.
extern const int OPEN_TO_READ;

// A new file written under a fresh name (the screenshot's temporary file): it
// must not exist yet, nor be a link, a pipe or a device.
extern const int OPEN_NEW_FILE;

// A new temporary file only the game itself reads (open with mode 0600).
extern const int OPEN_NEW_PRIVATE_FILE;
