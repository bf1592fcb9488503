#include "resources.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "layout/layout.h"
#include "terrain.h"

namespace {

// Indexed by heading, clockwise from east, in step with the h given to make_enemy_walk. A
// HEADING_COUNT above eight would leave null entries, which std::string cannot take.
const char* const HEADING_NAMES[HEADING_COUNT] = {"EAST", "SOUTHEAST", "SOUTH", "SOUTHWEST",
                                      "WEST", "NORTHWEST", "NORTH", "NORTHEAST"};

// The entries the game never reads hold a note each, so that the objects after them
// keep their places.
DataObject spare(int index)
{
    return data_object("SPARE_" + std::to_string(index), "kelm: unused slot");
}

// The name an object is stored under: its row's, then the frame, and for the
// attacker's walks the heading first.
std::string object_name(const ObjectRow& row, int frame)
{
    std::string name = row.name;
    if (row.count == 1)
        return name;
    if (row.index == OBJ_ENEMY_WALK)
        return name + "_" + HEADING_NAMES[frame / FIGURE_FRAMES] + "_" + std::to_string(frame % FIGURE_FRAMES);
    return name + "_" + std::to_string(frame);
}

// The maker of the row that starts at `first`, from the lists of every file of
// makers; a row no list or two lists make stops the generator with its name.
const Maker& maker_of(const ObjectRow& row)
{
    const Maker* found = nullptr;
    for (const std::vector<Maker>* list : {&SOUND_MAKERS, &MUSIC_MAKERS, &FONT_MAKERS, &MAP_MAKERS, &PALETTE_MAKERS,
                                           &SCENE_MAKERS, &SPRITE_MAKERS})
        for (const Maker& m : *list)
            if (m.first == row.index) {
                if (found) {
                    std::fprintf(stderr, "kelm-mkdata: two makers make object %s\n", row.name);
                    std::abort();
                }
                found = &m;
            }
    if (!found) {
        std::fprintf(stderr, "kelm-mkdata: nothing makes object %s (index %d): give it a maker and its line in "
                             "the list of the file of its kind (SOUND_MAKERS in audio.cpp, SPRITE_MAKERS in "
                             "sprites.cpp ...)\n", row.name, row.index);
        std::abort();
    }
    return *found;
}

// The datafile type each kind of object is stored as.
uint32_t stored_type(ObjectKind kind)
{
    switch (kind) {
    case KIND_PICTURE: return four_cc("BMP ");
    case KIND_PALETTE: return four_cc("PAL ");
    case KIND_FONT: return four_cc("FONT");
    case KIND_SAMPLE: return four_cc("SAMP");
    case KIND_MUSIC: return four_cc("MIDI");
    }
    return 0;
}

}  // namespace

std::vector<DataObject> make_kelmdata()
{
    const Picture terrain = make_terrain();
    std::vector<DataObject> objs(OBJ_COUNT);
    for (const ObjectRow& row : OBJECT_ROWS) {
        const Maker& maker = maker_of(row);
        for (int f = 0; f < row.count; f++) {
            const std::string name = object_name(row, f);
            objs[row.index + f] = maker.make({name, f, terrain});
            if (objs[row.index + f].type != stored_type(row.kind)) {
                std::fprintf(stderr, "kelm-mkdata: object %s is not of its row's kind\n", row.name);
                std::abort();
            }
        }
    }
    for (int i = 0; i < OBJ_COUNT; i++)
        if (obj_is_spare(i))
            objs[i] = spare(i);
    return objs;
}

std::vector<uint8_t> kelmdata_bytes()
{
    return datafile_bytes(make_kelmdata());
}
