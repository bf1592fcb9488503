// The music's instruments, handed to the library's software MIDI synth.
#pragma once

#include <string>

// Where the instrument file is looked for: the file the `patches` setting of
// the library's configuration names ([sound], a folder when it ends in a
// slash, then patches.dat in it), else patches.dat beside the program (by its
// real path, program_path.h, any length), where the build and the install put it.
std::string instruments_path();

// Reads the instrument file at path once, checks it (datafile/patches.h) and
// points the synth at a sealed copy of exactly the bytes checked: whatever
// happens to the file or its name afterwards never reaches the synth. Never
// waits on the file: a pipe or a device at the name is refused at once.
// nullptr, or why the file is refused, in a few words.
const char* hand_over_instruments(const char* path);

// The same for the file at instruments_path(). Returns the MIDI driver to
// install the sound with: MIDI_AUTODETECT, or MIDI_NONE when the file is
// refused, after one line on stderr naming it and the reason; then no music
// plays, and the sound cues still do.
int prepare_instruments();

// Lets the copy go, once the sound is removed.
void release_instruments();
