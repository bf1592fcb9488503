// Putting a finished file in place of another at once, so that a reader never
// sees half of one. What differs between systems: replace_file_posix.cpp
// (rename, links seen as links) and replace_file_windows.cpp (no links, and a
// rename onto an existing file needs the system's own call).
#pragma once

// Whether what stands at path may be replaced: nothing, a regular file (an
// earlier screenshot) or a link, which the replacement replaces, not its
// target. A pipe, device or socket at the name is someone's, and stays.
bool replaceable(const char* path);

// Puts the file at temp in place of path at once, replacing a file or link there.
bool replace_with(const char* temp, const char* path);

// Whether the process `pid` runs now: a temporary file named after a game no
// longer running was left by one that was killed.
bool process_running(long pid);
