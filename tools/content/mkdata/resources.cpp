/*
 * Makes every picture, sound, font, tune and palette of the resource file, wraps each as a named
 * object and turns the list into the file's bytes. Objects are placed by their OBJ_ index, so the
 * order of the assignments does not set their order in the file. The filling of spare slots has to
 * stay last.
 */
#include "resources.h"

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

}  // namespace

std::vector<DataObject> make_kelmdata()
{
    // One terrain serves the route map, the ground map and the scene, so what is drawn agrees with
    // where walkers go.
    const Picture terrain = make_terrain();
    std::vector<DataObject> objs(OBJ_COUNT);
    // make_door_arch builds its own terrain and scene, so its match with OBJ_SCENE relies on both
    // coming out the same on each call.
    objs[OBJ_DOOR_ARCH] = bitmap_object("DOOR_ARCH", make_door_arch());
    // Each animation takes four consecutive indices from its base, one per frame.
    for (int f = 0; f < 4; f++) {
        objs[OBJ_WALKER_WALK + f] = bitmap_object("WALKER_WALK_" + std::to_string(f), make_walker_walk(f));
        objs[OBJ_WALKER_HIT + f] = bitmap_object("WALKER_HIT_" + std::to_string(f), make_walker_hit(f));
        objs[OBJ_EXPLOSION + f] = bitmap_object("EXPLOSION_" + std::to_string(f), make_explosion(f));
        objs[OBJ_ENEMY_DYING + f] = bitmap_object("ENEMY_DYING_" + std::to_string(f), make_enemy_dying(f));
    }
    objs[OBJ_CLOUD] = bitmap_object("CLOUD", make_cloud());
    objs[OBJ_BOMB] = bitmap_object("BOMB", make_bomb());
    objs[OBJ_POINTER] = bitmap_object("POINTER", make_pointer());
    objs[OBJ_BLAST_SOUND] = sample_object("BLAST_SOUND", make_blast_sound());
    objs[OBJ_ROUTE_MAP] = bitmap_object("ROUTE_MAP", make_route_map(terrain));
    objs[OBJ_PALETTE] = palette_object("PALETTE", make_palette());
    objs[OBJ_SCENE] = bitmap_object("SCENE", make_scene(terrain));
    objs[OBJ_GROUND_MAP] = bitmap_object("GROUND_MAP", make_ground_map(terrain));
    objs[OBJ_TEXT_FONT] = font_object("TEXT_FONT", make_text_font());
    objs[OBJ_BOMB_ICON_DIM] = bitmap_object("BOMB_ICON_DIM", make_bomb_icon(false));
    objs[OBJ_BOMB_ICON_LIT] = bitmap_object("BOMB_ICON_LIT", make_bomb_icon(true));
    objs[OBJ_BOMB_SOUND] = sample_object("BOMB_SOUND", make_bomb_sound());
    objs[OBJ_MUSIC] = midi_object("MUSIC", make_music());
    objs[OBJ_DOORWAY] = bitmap_object("DOORWAY", make_doorway());
    objs[OBJ_OUTLINE_FONT] = font_object("OUTLINE_FONT", make_outline_font());
    objs[OBJ_PLAYER] = bitmap_object("PLAYER", make_player());
    objs[OBJ_ARROW_ICON_DIM] = bitmap_object("ARROW_ICON_DIM", make_arrow_icon(false));
    objs[OBJ_ARROW_ICON_LIT] = bitmap_object("ARROW_ICON_LIT", make_arrow_icon(true));
    objs[OBJ_ARROW_SOUND] = sample_object("ARROW_SOUND", make_arrow_sound());
    objs[OBJ_DEATH_SOUND] = sample_object("DEATH_SOUND", make_death_sound());
    objs[OBJ_WALKER_SOUND] = sample_object("WALKER_SOUND", make_walker_sound());
    // Frames are grouped by heading: heading 2, frame 3 goes to OBJ_ENEMY_WALK + 11 as
    // ENEMY_WALK_SOUTH_3.
    for (int h = 0; h < HEADING_COUNT; h++)
        for (int f = 0; f < 4; f++)
            objs[OBJ_ENEMY_WALK + 4 * h + f] = bitmap_object(
                "ENEMY_WALK_" + std::string(HEADING_NAMES[h]) + "_" + std::to_string(f), make_enemy_walk(h, f));
    // Anything stored above in a slot that obj_is_spare reports is replaced here.
    for (int i = 0; i < OBJ_COUNT; i++)
        if (obj_is_spare(i))
            objs[i] = spare(i);
    return objs;
}

std::vector<uint8_t> kelmdata_bytes()
{
    return datafile_bytes(make_kelmdata());
}
