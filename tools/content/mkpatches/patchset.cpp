/*
 * Packs the patches into one datafile: one object per patch, plus an index text built from the
 * same vector, all sorted by name before they are turned into bytes.
 */
#include "patchset.h"

#include <algorithm>
#include <cstdio>

#include "datafile.h"

std::string patch_index(const std::vector<Patch>& patches)
{
    std::string text;
    char line[64];
    for (const Patch& p : patches) {
        if (p.program >= 0) {
            // Horn, program 60, is written as "61 horn"; a drum has program -1 and is left for the
            // second loop.
            std::snprintf(line, sizeof line, "%d %s\n", p.program + 1, p.name.c_str());
            text += line;
        }
    }
    text += "\n129 begin_multipatch\n";
    for (const Patch& p : patches) {
        if (p.drum_key >= 0) {
            std::snprintf(line, sizeof line, "%d %s\n", p.drum_key, p.name.c_str());
            text += line;
        }
    }
    text += "end_multipatch\n";
    return text;
}

std::vector<uint8_t> patch_set_bytes(const std::vector<Patch>& patches)
{
    std::vector<DataObject> objects;
    for (const Patch& p : patches)
        objects.push_back(DataObject{four_cc("PAT "), p.name, p.bytes});
    std::string index = patch_index(patches);
    objects.push_back(DataObject{four_cc("DATA"), "default_cfg", std::vector<uint8_t>(index.begin(), index.end())});
    // Sorting waits until the index is in, so that default_cfg lands between crash and horn.
    std::sort(objects.begin(), objects.end(),
              [](const DataObject& a, const DataObject& b) { return a.name < b.name; });
    return datafile_bytes(objects);
}
