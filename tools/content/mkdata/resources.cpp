#include "resources.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio.h"
#include "layout/layout.h"
#include "fonts.h"
#include "maps.h"
#include "palette.h"
#include "scene.h"
#include "sprites.h"
#include "terrain.h"

namespace {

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

// Frame `frame` of the row that starts at `first`, drawn or composed by its own function.
DataObject make_object(int first, int frame, const std::string& name, const Picture& terrain)
{
    switch (first) {
    case OBJ_DOOR_ARCH: return bitmap_object(name, make_door_arch());
    case OBJ_WALKER_WALK: return bitmap_object(name, make_walker_walk(frame));
    case OBJ_WALKER_HIT: return bitmap_object(name, make_walker_hit(frame));
    case OBJ_CLOUD: return bitmap_object(name, make_cloud());
    case OBJ_BOMB: return bitmap_object(name, make_bomb());
    case OBJ_POINTER: return bitmap_object(name, make_pointer());
    case OBJ_EXPLOSION: return bitmap_object(name, make_explosion(frame));
    case OBJ_BLAST_SOUND: return sample_object(name, make_blast_sound());
    case OBJ_ROUTE_MAP: return bitmap_object(name, make_route_map(terrain));
    case OBJ_PALETTE: return palette_object(name, make_palette());
    case OBJ_SCENE: return bitmap_object(name, make_scene(terrain));
    case OBJ_GROUND_MAP: return bitmap_object(name, make_ground_map(terrain));
    case OBJ_TEXT_FONT: return font_object(name, make_text_font());
    case OBJ_BOMB_ICON_DIM: return bitmap_object(name, make_bomb_icon(false));
    case OBJ_BOMB_ICON_LIT: return bitmap_object(name, make_bomb_icon(true));
    case OBJ_BOMB_SOUND: return sample_object(name, make_bomb_sound());
    case OBJ_MUSIC: return midi_object(name, make_music());
    case OBJ_DOORWAY: return bitmap_object(name, make_doorway());
    case OBJ_OUTLINE_FONT: return font_object(name, make_outline_font());
    case OBJ_PLAYER: return bitmap_object(name, make_player());
    case OBJ_ARROW_ICON_DIM: return bitmap_object(name, make_arrow_icon(false));
    case OBJ_ARROW_ICON_LIT: return bitmap_object(name, make_arrow_icon(true));
    case OBJ_ARROW_SOUND: return sample_object(name, make_arrow_sound());
    case OBJ_DEATH_SOUND: return sample_object(name, make_death_sound());
    case OBJ_WALKER_SOUND: return sample_object(name, make_walker_sound());
    case OBJ_ENEMY_DYING: return bitmap_object(name, make_enemy_dying(frame));
    case OBJ_ENEMY_WALK: return bitmap_object(name, make_enemy_walk(frame / FIGURE_FRAMES, frame % FIGURE_FRAMES));
    }
    std::fprintf(stderr, "kelm-mkdata: nothing makes object %s\n", name.c_str());
    std::abort();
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
    for (const ObjectRow& row : OBJECT_ROWS)
        for (int f = 0; f < row.count; f++) {
            objs[row.index + f] = make_object(row.index, f, object_name(row, f), terrain);
            if (objs[row.index + f].type != stored_type(row.kind)) {
                std::fprintf(stderr, "kelm-mkdata: object %s is not of its row's kind\n", row.name);
                std::abort();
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
