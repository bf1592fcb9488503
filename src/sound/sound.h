// Every sound the game makes goes through here. Each call does nothing unless
// world.sound_ok is set; every call is also logged with all the arguments it
// passes to the library, so tests and kelm-sim see what was played without a
// sound card.
#pragma once

// A cue: the sample object at volume 255, centre pan, no loop; freq 1000 is
// the sample's own pitch.
void sound_play(int obj, int freq);
// Volumes for the samples and the music; the library takes 0 to 255, and a
// louder value (the fade starts at 319) is passed as 255.
void sound_set_volume(int digi, int midi);
void sound_start_music();   // OBJ_MUSIC, looping
void sound_stop_music();

enum SoundCallKind { CALL_PLAY_SAMPLE, CALL_SET_VOLUME, CALL_PLAY_MIDI, CALL_STOP_MIDI };

// One call to the library, with the arguments as passed.
struct SoundLibraryCall {
    SoundCallKind call;
    int object;   // CALL_PLAY_SAMPLE: the sample's object index; CALL_PLAY_MIDI: the music's
    int volume;   // CALL_PLAY_SAMPLE
    int pan;      // CALL_PLAY_SAMPLE
    int freq;     // CALL_PLAY_SAMPLE
    int loop;     // CALL_PLAY_SAMPLE, CALL_PLAY_MIDI
    int digi;     // CALL_SET_VOLUME
    int midi;     // CALL_SET_VOLUME
};

// When set, calls are logged but not passed to the library (kelm-sim --sound, tests).
extern bool sound_log_only;

constexpr int SOUND_LOG_SIZE = 4096;
int sound_log_count();                 // entries kept since the last clear, at most SOUND_LOG_SIZE
int sound_log_dropped();               // calls beyond the log's size since the last clear
const SoundLibraryCall& sound_log_entry(int i);
void sound_log_clear();
