// The resource file read once into memory, and the library's loader run over
// exactly those bytes: whatever happens to the name or the file after the read,
// what is loaded is what the checks of datafile/check.h saw.
#pragma once

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <cstddef>
#include <vector>

// Reads the whole file at path into `file`. False when it cannot be opened or
// read, is not a regular file, or holds more than DATAFILE_MAX_STREAM bytes.
// The name is opened once and without waiting, so a pipe or a device at the
// name is refused at once instead of stalling start-up.
bool read_datafile(const char* path, std::vector<unsigned char>& file);

// The library's loader building a datafile from the bytes of a whole file (its
// "slh." or "slh!" mark and all), as load_datafile would from a file holding
// them; nullptr when it fails. The bytes are copied to a sealed file in memory,
// out of reach of any name.
DATAFILE* load_datafile_bytes(const unsigned char* file, std::size_t size);
