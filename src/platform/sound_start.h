// The library's sound started, quietly. Each platform has a file of its own:
// sound_start_linux.cpp (Linux: ALSA's own complaints, which its library
// prints on standard error by itself when there is no sound card, are kept
// from there) and sound_start_portable.cpp (Windows and the web: the library
// says nothing of its own).
#pragma once

// install_sound(DIGI_AUTODETECT, midi, nullptr), its answer as the library's.
// Whenever no sound device could be had, one line on standard error says
// "no sound device: the game plays silently", with the reason after a
// colon; nothing when the sound starts.
int start_sound(int midi);
