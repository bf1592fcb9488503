// Small hand-made instrument files for the checks of datafile/patches.h: sets
// the synth reads whole, and one broken set for each rule, with the reason the
// checks give for it. The tests read them; kelm-datafile-fixtures writes them
// out as the instrument fuzzer's seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datafile_fixtures.h"

// One wave of a GUS patch, as its header describes it; the samples follow.
struct WaveSpec {
    bool wide = true;              // 16-bit samples, else 8-bit
    uint32_t length = 64;          // in bytes, as the header gives it
    long data = -1;                // the bytes really there; -1: `length`
    uint32_t loop_start = 0;       // in bytes
    uint32_t loop_end = 64;
    bool looped = true;
    unsigned rate = 22050;
    int32_t root = 261626;         // the pitch it sounds at its own rate, in milli-hertz
    unsigned pan = 7;
    unsigned scale_note = 60;
    unsigned scale_factor = 1024;
};

Bytes pat_wave(const WaveSpec& w);
// A whole patch: its headers, the number of waves (-1: as many as given) and the waves.
Bytes pat_body(const std::vector<Bytes>& waves, int count = -1);
// A named patch object, and the named index object, each after its NAME property.
Bytes patch_object(const std::string& name, const Bytes& body);
Bytes index_object(const std::string& text);

// A small set that plays: a piano on program 1 and a kick on drum key 35, in
// an unpacked file.
Bytes small_patch_set();

// The library's software synth loading every program and drum from the set it
// is pointed at, as play_midi does for a tune's, and letting them go again;
// what the synth's loader returns. It never closes the set it scans (its
// digmid.c opens it and lets it go): what it leaves open is closed here, and
// what it leaves allocated not counted by a leak checker.
int synth_loads_everything();

struct PatchesFixture {
    std::string name;
    Bytes file;
    std::string fault;   // the checks' reason for refusing it; empty for a set that plays
};

// Sets the synth reads whole: every way of storing them the library reads.
std::vector<PatchesFixture> sound_patch_sets();

// Sets refused, one per rule.
std::vector<PatchesFixture> broken_patch_sets();
