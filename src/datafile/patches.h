// The music's instruments: the patch set the library's software MIDI synth
// plays the tune with, "patches.dat", a datafile holding the index text
// "default_cfg" (which instrument plays which program and drum) and one GUS
// patch object per instrument, as the library's pat2dat makes it.
//
// The synth trusts every number in it: a drum bank numbered past its table
// writes outside it, a name longer than its buffer writes past that, a wave's
// length makes it allocate and read that much, a loop past the wave's end
// makes the mixer read past it. So the whole file is scanned first, the way
// the synth reads it (the index found by its name, then every object in turn
// to the end of the file), and refused unless every read stays inside.
#pragma once

#include <cstddef>

// Limits every instrument file is held to; beyond them it is refused.
constexpr long PATCHES_MAX_FILE = 16L << 20;   // the whole file, as read and unpacked
constexpr long PATCHES_MAX_OBJECTS = 1024;     // objects in the file
constexpr int PATCHES_MAX_PROPERTIES = 64;     // properties of one object
constexpr long PATCHES_MAX_PROPERTY = 65536;   // one property's text
constexpr int PATCHES_MAX_NAME = 511;          // an object's name: the synth's buffer holds 512
constexpr long PATCHES_MAX_INDEX = 65536;      // the index text
constexpr int PATCHES_MAX_LINE = 255;          // one line of it
constexpr int PATCHES_MAX_WAVES = 64;          // waves of one patch: the synth keeps no more
constexpr int PATCHES_MAX_PAN = 15;            // a wave's balance, 0 (left) to 15 (right)
constexpr int PATCHES_MAX_SCALE_FACTOR = 2048; // a wave's pitch scaling, 1024 a semitone a key
constexpr int PATCHES_MAX_SCALE_NOTE = 127;    // the key that scaling is centred on

// Why the synth could not read the whole instrument file held in memory safely
// (its "slh." or "slh!" mark and all), in a few words for the player; nullptr
// when every read stays inside the file and every number is in range.
const char* patches_fault(const unsigned char* file, std::size_t size);
