// Gravis UltraSound instrument files ("GF1PATCH110"), the patch format the library's
// software MIDI synth plays: one instrument of one layer holding one or more waves,
// each wave serving its own range of notes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sizes of the file's fixed parts; every field in them is little-endian.
const int PAT_HEADER_SIZE = 129;       // magic, id, description, counts, data size
const int PAT_INSTRUMENT_SIZE = 63;
const int PAT_LAYER_SIZE = 47;
const int PAT_WAVE_HEADER_SIZE = 96;

// Bits of a wave's mode byte.
const int PAT_16BIT = 0x01;
const int PAT_UNSIGNED = 0x02;
const int PAT_LOOPED = 0x04;
const int PAT_SUSTAIN = 0x20;     // hold at the third envelope stage until the key is let go
const int PAT_ENVELOPE = 0x40;

// The envelope level a wave is held at; the synth plays anything above 192 at full volume.
const int PAT_FULL = 250;

struct PatWave {
    int rate = 44100;               // samples a second
    std::vector<int16_t> data;
    bool looped = false;
    int loop_start = 0;             // in samples, loop_end not included
    int loop_end = 0;
    double root_hz = 0.0;           // the pitch the wave sounds at its own rate
    double low_hz = 0.0;            // the notes it serves
    double high_hz = 0.0;
    // With sustain the wave starts at full level and keeps it while the key is held (a
    // wave without a loop ends by itself), then fades out over release_seconds. Without
    // it the synth lets a drum's wave play out but cuts any other at once.
    bool sustain = false;
    double release_seconds = 0.0;
};

// The whole .pat file for one instrument; each wave's header is followed by its samples.
std::vector<uint8_t> pat_bytes(const std::string& name, const std::vector<PatWave>& waves);

// The envelope rate byte for a stage that swings from full level to silence in about
// `seconds`: two range bits over six step bits.
uint8_t pat_rate(double seconds);

// How the library's synth reads a rate byte: the milliseconds a stage takes to move
// `levels` (0..255) at that rate.
int pat_stage_ms(uint8_t rate, int levels);
