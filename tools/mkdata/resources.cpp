/*
 * Assembles the game's data objects, one after another, into a vector and turns that list into the
 * bytes of the data file. An object's position in the vector is its index, so the order of the
 * push_back calls fixes the numbering that the trailing comments record. The make_ functions
 * supply the pictures, sounds, fonts and palette; the code here names them and puts them in order.
 */
#include "resources.h"

#include <string>

#include "audio.h"
#include "fonts.h"
#include "maps.h"
#include "palette.h"
#include "scene.h"
#include "sprites.h"
#include "terrain.h"

namespace {

// Listed in the order of the heading numbers that make_enemy_walk() takes. A changed order here
// would put the wrong name on a picture without moving it.
const char* const HEADING_NAMES[8] = {"EAST", "SOUTHEAST", "SOUTH", "SOUTHWEST",
                                      "WEST", "NORTHWEST", "NORTH", "NORTHEAST"};

// Indices 21, 22, 31 and 32 are never read by the game; they hold a note each so
// that the objects after them keep their places.
DataObject spare(int index)
{
    // The index goes into the name alone and does not place the object, so the caller must push it
    // when exactly that many objects are already in the list.
    return data_object("SPARE_" + std::to_string(index), "kelm: unused slot");
}

}  // namespace

std::vector<DataObject> make_kelmdata()
{
    // Made once and handed to the route map, the scene and the ground map, so that all three are
    // drawn from the same terrain.
    const Picture terrain = make_terrain();
    std::vector<DataObject> objs;
    objs.push_back(bitmap_object("DOOR_ARCH", make_door_arch()));                  // 0
    for (int f = 0; f < 4; f++)                                                     // 1..4
        objs.push_back(bitmap_object("WALKER_WALK_" + std::to_string(f), make_walker_walk(f)));
    for (int f = 0; f < 4; f++)                                                     // 5..8
        objs.push_back(bitmap_object("WALKER_HIT_" + std::to_string(f), make_walker_hit(f)));
    objs.push_back(bitmap_object("CLOUD", make_cloud()));                           // 9
    objs.push_back(bitmap_object("BOMB", make_bomb()));                             // 10
    objs.push_back(bitmap_object("POINTER", make_pointer()));                       // 11
    for (int f = 0; f < 4; f++)                                                     // 12..15
        objs.push_back(bitmap_object("EXPLOSION_" + std::to_string(f), make_explosion(f)));
    objs.push_back(sample_object("BLAST_SOUND", make_blast_sound()));               // 16
    objs.push_back(bitmap_object("ROUTE_MAP", make_route_map(terrain)));           // 17
    objs.push_back(palette_object("PALETTE", make_palette()));                      // 18
    objs.push_back(bitmap_object("SCENE", make_scene(terrain)));                    // 19
    objs.push_back(bitmap_object("GROUND_MAP", make_ground_map(terrain)));         // 20
    // Objects 0 to 20 make 21 entries so far, so this one lands at index 21. Adding or dropping an
    // object above would shift the later ones.
    objs.push_back(spare(21));
    objs.push_back(spare(22));
    objs.push_back(font_object("TEXT_FONT", make_text_font()));                     // 23
    objs.push_back(bitmap_object("BOMB_ICON_DIM", make_bomb_icon(false)));          // 24
    objs.push_back(bitmap_object("BOMB_ICON_LIT", make_bomb_icon(true)));           // 25
    objs.push_back(sample_object("BOMB_SOUND", make_bomb_sound()));                 // 26
    objs.push_back(midi_object("MUSIC", make_music()));                             // 27
    objs.push_back(bitmap_object("DOORWAY", make_doorway()));                       // 28
    objs.push_back(font_object("OUTLINE_FONT", make_outline_font()));               // 29
    objs.push_back(bitmap_object("PLAYER", make_player()));                         // 30
    objs.push_back(spare(31));
    objs.push_back(spare(32));
    objs.push_back(bitmap_object("ARROW_ICON_DIM", make_arrow_icon(false)));        // 33
    objs.push_back(bitmap_object("ARROW_ICON_LIT", make_arrow_icon(true)));         // 34
    objs.push_back(sample_object("ARROW_SOUND", make_arrow_sound()));               // 35
    objs.push_back(sample_object("DEATH_SOUND", make_death_sound()));               // 36
    objs.push_back(sample_object("WALKER_SOUND", make_walker_sound()));             // 37
    for (int f = 0; f < 4; f++)                                                     // 38..41
        objs.push_back(bitmap_object("ENEMY_DYING_" + std::to_string(f), make_enemy_dying(f)));
    // The index is 42 + 4 * h + f: heading 2, frame 3 is ENEMY_WALK_SOUTH_3 at 42 + 8 + 3 = 53.
    // The frames must stay the inner loop for this to hold.
    for (int h = 0; h < 8; h++)                                                     // 42..73
        for (int f = 0; f < 4; f++)
            objs.push_back(bitmap_object("ENEMY_WALK_" + std::string(HEADING_NAMES[h]) + "_" + std::to_string(f),
                                         make_enemy_walk(h, f)));
    return objs;
}

std::vector<uint8_t> kelmdata_bytes()
{
    return datafile_bytes(make_kelmdata());
}
