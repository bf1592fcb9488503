// The resource file read once into memory, and the library's loader run over
// exactly those bytes: whatever happens to the name or the file after the read,
// what is loaded is what the checks of datafile/check.h saw.
#pragma once

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <cstddef>
#include <vector>

// Reads the whole file at path into `file`. False when it cannot be opened or
// read, is not a regular file, or holds more than `limit` bytes; `why` then
// says which, in a few words (the system's own for a failed call).
// The name is opened once and without waiting, so a pipe or a device at the
// name is refused at once instead of stalling start-up.
bool read_whole_file(const char* path, long limit, std::vector<unsigned char>& file, const char** why = nullptr);

// The same for a resource file, held to DATAFILE_MAX_STREAM.
bool read_datafile(const char* path, std::vector<unsigned char>& file, const char** why = nullptr);

// A descriptor of a file with no name holding the bytes, its offset at the
// start; -1, with errno set, when none can be made. On Linux it lives in
// memory and is sealed against any change; elsewhere, or where that is not
// allowed, it is a temporary file already removed from its folder.
int sealed_copy(const unsigned char* p, std::size_t size);

// A copy of some bytes that the library opens by name, as `name`: on Linux the
// sealed copy above, reached through /proc/self/fd; elsewhere a new temporary
// file (kelm-instruments-N.dat), which drop_named_copy removes again where
// nothing holds it open, else the next game's copy.
struct NamedCopy {
    int fd = -1;
    char name[1024] = "";
};
// False, with the reason in `why`, when no copy or no name for it can be made.
bool make_named_copy(const unsigned char* p, std::size_t size, NamedCopy& copy, const char** why);
void drop_named_copy(NamedCopy& copy);

// The library's loader building a datafile from the bytes of a whole file (its
// "slh." or "slh!" mark and all), as load_datafile would from a file holding
// them; nullptr when it fails, `why` then saying whether the copy below or the
// loader failed. The bytes are copied to a sealed file in memory, out of reach
// of any name.
DATAFILE* load_datafile_bytes(const unsigned char* file, std::size_t size, const char** why = nullptr);
