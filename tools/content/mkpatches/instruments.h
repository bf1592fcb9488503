// The instruments of the siege tune, synthesised as GUS patches for the library's
// software MIDI synth, so the music sounds without a hardware synth or anyone's
// sample set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Patch {
    std::string name;             // the file is name + ".pat"
    int program = -1;             // General MIDI program, numbered from 0; -1 for a drum
    int drum_key = -1;            // the percussion key it sounds for; -1 for a program
    std::vector<uint8_t> bytes;   // the whole .pat file
};

std::vector<Patch> make_patches();
