// Files read once into memory, and the library's loader run over exactly
// those bytes: whatever happens to the name or the file after the read, what
// is loaded is what the checks of datafile/check.h saw.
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

// The library's loader building a datafile from the bytes of a whole file (its
// "slh." or "slh!" mark and all), as load_datafile would from a file holding
// them; nullptr when it fails, `why` then saying whether the copy below or the
// loader failed. The bytes are copied to a sealed file in memory, out of reach
// of any name.
DATAFILE* load_datafile_bytes(const unsigned char* file, std::size_t size, const char** why = nullptr);

// Whether the resource file at path passes datafile_bytes_intact, read once.
bool datafile_intact(const char* path);
