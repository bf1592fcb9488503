// The resource file's safety checks. The library's loader trusts every size and
// count in a datafile: a wrong one makes it read past an object, free twice or
// loop for minutes. So the whole file is scanned first, the way the loader will
// read it, and refused unless every object would be built whole; after loading,
// what the game draws and plays with is checked once more.
#pragma once

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include "layout/layout.h"

#include <cstddef>

// Limits every file is held to; beyond them a file is refused. They keep
// start-up quick and its memory small whatever the file says.
constexpr long DATAFILE_MAX_STREAM = 16L << 20;   // the whole file, unpacked
constexpr long DATAFILE_MAX_OBJECT = 8L << 20;    // one object, unpacked
constexpr long DATAFILE_MAX_OBJECTS = 4096;       // objects in one file or nested file
constexpr int DATAFILE_MAX_DEPTH = 4;             // files nested inside the file
constexpr long DATAFILE_MAX_PROPERTY = 65536;     // one property's text
constexpr int DATAFILE_MAX_PROPERTIES = 64;       // properties of one object
constexpr int DATAFILE_MAX_SIDE = 4096;           // width or height of a bitmap or sprite
constexpr long DATAFILE_MAX_CONVERTED = 1L << 20; // pixels of pictures not stored in 8 bits, in all
constexpr int DATAFILE_MAX_GLYPH_SIDE = 256;      // width or height of a glyph
constexpr long DATAFILE_MAX_GLYPHS = 65536;       // glyphs of one font, all ranges
constexpr int DATAFILE_MAX_FONT_RANGES = 256;     // character ranges of one font
constexpr int DATAFILE_MAX_TEXT_GLYPH = 64;       // width and height of a glyph the game prints

// Whether the library's loader can build every object of a whole file held in
// memory, at every nesting level: headers, properties, sizes and bodies all
// proven whole, within the limits above. A whole-file packed file is unpacked
// with the library's own unpacker, as its reader unpacks it.
// A refused file's `refused_object`, when asked for, is the index of the
// outermost object the scan could not prove whole (-1 for the file's mark or
// object count).
bool datafile_bytes_intact(const unsigned char* file, std::size_t size, long* refused_object = nullptr);

// The same scan over a file's unpacked contents in memory, from its "ALL." on.
bool datafile_stream_intact(const unsigned char* stream, std::size_t size, long* refused_object = nullptr);

// What the checks after loading found: the first check a loaded file fails and
// the object it fails at (the object's index; -1 where the check is of the
// whole file), so that a refusal can say which object of the table is wrong.
enum ResourceFault {
    RESOURCES_USABLE,
    FAULT_NO_FILE,
    FAULT_TOO_FEW_OBJECTS,     // the object is the first index the file lacks
    FAULT_WRONG_TYPE,
    FAULT_NOT_8_BIT,
    FAULT_MAP_TOO_SMALL,
    FAULT_NOT_256_COLOURS,
    FAULT_COLOUR_PAST_63,
    FAULT_FONT_CANNOT_PRINT,
};
struct ResourceVerdict {
    ResourceFault fault;
    int object;
};

// Whether a loaded resource file holds every object the game uses, of the right
// type: 8-bit pictures, maps the game can read anywhere on the field, a palette
// of 256 colours, and both fonts with every printable character at a sane size.
ResourceVerdict check_resources(const DATAFILE* data);
bool resources_usable(const DATAFILE* data);

// Each fault in words, and the table's name of an object by its index ("spare"
// for an index no row holds).
const char* resource_fault_name(ResourceFault fault);
const char* object_table_name(int index);
