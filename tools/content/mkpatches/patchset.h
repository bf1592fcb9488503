// The patch set as the library's software MIDI synth finds it by itself: a
// "patches.dat" beside the program, the same datafile the library's pat2dat makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instruments.h"

// The index of the set ("default.cfg"), in the card's own style: programs numbered from
// 1, then the drum kit as bank 129 with a line per key.
std::string patch_index(const std::vector<Patch>& patches);

// The whole datafile: every patch as a "PAT " object named after it and the index as
// "default_cfg", in name order as pat2dat stores them.
std::vector<uint8_t> patch_set_bytes(const std::vector<Patch>& patches);
