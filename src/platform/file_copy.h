// Copies of bytes already read and checked, for the library to read back: it
// reads only from descriptors or names, never from memory. The shared part is
// file_copy.cpp; each platform's way is a file of its own.
#pragma once

#include <cstddef>

// A descriptor of a file with no name holding the bytes, its offset at the
// start; -1, with errno set, when none can be made. On Linux it lives in
// memory and is sealed against any change (file_copy_linux.cpp); elsewhere, or
// where that is not allowed, it is a temporary file already removed from its
// folder.
int sealed_copy(const unsigned char* p, std::size_t size);

// A copy of some bytes that the library opens by name, as `name`: on Linux the
// sealed copy above, reached through /proc/self/fd (file_copy_linux.cpp);
// elsewhere, on Windows and in a web page (file_copy_portable.cpp), a new
// temporary file (kelm-instruments-N.dat), which drop_named_copy removes again
// where nothing holds it open, else the next game's copy.
struct NamedCopy {
    int fd = -1;
    char name[1024] = "";
};
// False, with the reason in `why`, when no copy or no name for it can be made.
bool make_named_copy(const unsigned char* p, std::size_t size, NamedCopy& copy, const char** why);
void drop_named_copy(NamedCopy& copy);

// Writes all of p to fd, going on after interruptions; false on a failed write.
bool write_all(int fd, const unsigned char* p, std::size_t size);

// Closes fd keeping the errno of the failure that made it go; -1.
int give_up(int fd);

// A temporary file already removed from its folder, holding the bytes, its
// offset at the start; -1, with errno set, when none can be made.
int unnamed_temporary_copy(const unsigned char* p, std::size_t size);

// Why sealed_copy failed, from its errno.
const char* no_copy_reason();
