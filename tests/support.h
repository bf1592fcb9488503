// Shared fixtures: a fresh World bound to the real resource file and a back buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/world.h"

// reset_world(), then the real resource file bound, a fresh 320x240 back
// buffer, the sound log cleared and sound calls logged instead of played.
// sound_ok is left false; a test that wants sound sets it.
void fresh_world();

// An 8-bit memory bitmap filled with one value, freed at the end of the test program.
BITMAP* make_map(int w, int h, int fill);

// The seams a test may stand in for (the input readers, the pointer, the device
// polls, the tick timer) and the screen, put back as they were when this goes.
class KeptSeams {
public:
    KeptSeams();
    ~KeptSeams();
    KeptSeams(const KeptSeams&) = delete;
    KeptSeams& operator=(const KeptSeams&) = delete;

private:
    void (*input)(Input*);
    void (*keys)(Input*);
    void (*wait_f12)();
    void (*pointer)(int*, int*);
    int (*poll_mouse)();
    int (*poll_keyboard)();
    int (*timer_start)();
    void (*timer_stop)();
    BITMAP* screen_then;
};

// A folder of its own under the system's temporary folder, named uniquely, so that
// two test runs on one machine never share a file; removed, with everything in it,
// when this goes.
class ScratchDir {
public:
    explicit ScratchDir(const char* stem = "kelm-test");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    bool made() const { return !dir.empty(); }
    const std::string& folder() const { return dir; }
    // The path of a file in the folder.
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Writes a file into the folder; its path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;

private:
    std::string dir;
};
