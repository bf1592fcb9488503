#include "program/instruments.h"

#include "platform/file_copy.h"
#include "program/files.h"
#include "platform/program_path.h"
#include "datafile/patches.h"

#include <cstdio>
#include <cstring>
#include <vector>

// The synth looks for its patch set itself, in many places, the first of them
// the configuration's `patches` and the program's folder, and opens whatever it
// finds there as often as it likes, unchecked. The game finds the file the way
// the synth would first look and gives the synth nothing else to find.

namespace {

NamedCopy copy;

}  // namespace

std::string instruments_path()
{
    const char* set = get_config_string("sound", "patches", nullptr);
    if (set && set[0]) {
        std::string path = set;
        if (path.back() == '/' || path.back() == OTHER_PATH_SEPARATOR)
            path += "patches.dat";
        return path;
    }
    std::string path = program_path();
    std::size_t folder = path.find_last_of(std::string("/") + char(OTHER_PATH_SEPARATOR));
    path.erase(folder == std::string::npos ? 0 : folder + 1);
    return path + "patches.dat";
}

const char* hand_over_instruments(const char* path)
{
    std::vector<unsigned char> file;
    const char* why = nullptr;
    if (!read_whole_file(path, PATCHES_MAX_FILE, file, &why))
        return why;
    if ((why = patches_fault(file.data(), file.size())))
        return why;
    if (!make_named_copy(file.data(), file.size(), copy, &why))
        return why;
    // The index inside the copy, by the name the synth's search gives it.
    char settings[1200];
    int length = std::snprintf(settings, sizeof settings, "[sound]\npatches = %s#default_cfg\n", copy.name);
    override_config_data(settings, length);
    return nullptr;
}

int prepare_instruments()
{
    std::string path = instruments_path();
    if (const char* why = hand_over_instruments(path.c_str())) {
        std::fprintf(stderr, "%s: %s; the game plays without music\n", path.c_str(), why);
        return MIDI_NONE;
    }
    return MIDI_AUTODETECT;
}

void release_instruments()
{
    drop_named_copy(copy);
}
