/*
 * Keeps a run-length copy of each drawable picture, indexed by object number, and draws from it.
 * The set belongs to the resource file noted in sprites_of; draw_object compares that with
 * world.data and rebuilds everything on a mismatch. Objects that get no sprite keep a null entry
 * and are drawn from their bitmap instead.
 */
#include "present/sprites.h"

#include "world/world.h"

static RLE_SPRITE* sprites[OBJ_COUNT];
static const DATAFILE* sprites_of = nullptr;   // the resource file they were made from

BITMAP* picture_of(int index)
{
    switch (index) {
    case OBJ_CLOUD: return world.cloud_pic;
    case OBJ_ARROW_ICON_DIM: return world.arrow_icon_dim;
    case OBJ_ARROW_ICON_LIT: return world.arrow_icon_lit;
    case OBJ_BOMB_ICON_DIM: return world.bomb_icon_dim;
    case OBJ_BOMB_ICON_LIT: return world.bomb_icon_lit;
    case OBJ_PLAYER: return world.player_pic;
    case OBJ_DOORWAY: return world.doorway_pic;
    case OBJ_DOOR_ARCH: return world.door_arch_pic;
    case OBJ_BOMB: return world.bomb_pic;
    default: return obj_bitmap(index);
    }
}

static bool is_icon(int obj)
{
    return obj == OBJ_ARROW_ICON_DIM || obj == OBJ_ARROW_ICON_LIT || obj == OBJ_BOMB_ICON_DIM ||
           obj == OBJ_BOMB_ICON_LIT;
}

// Pictures that are never drawn as figures: the two maps, and the scene, which is
// the backdrop's.
static bool is_figure(int obj)
{
    return obj != OBJ_ROUTE_MAP && obj != OBJ_GROUND_MAP && obj != OBJ_SCENE && !obj_is_spare(obj) &&
           world.data[obj].type == DAT_BITMAP;
}

void release_sprites()
{
    for (RLE_SPRITE*& s : sprites) {
        if (s)
            destroy_rle_sprite(s);
        s = nullptr;
    }
    // With no owner noted, the next draw_object builds the set anew while a resource file is
    // bound.
    sprites_of = nullptr;
}

void prepare_sprites()
{
    release_sprites();
    for (int obj = 0; obj < OBJ_COUNT; obj++) {
        if (!is_figure(obj))
            continue;
        BITMAP* pic = picture_of(obj);
        if (is_icon(obj)) {
            // The sub-bitmap shares pic's pixels, so destroying it below frees only the view. MIN
            // keeps it inside a picture smaller than ICON_SIZE.
            BITMAP* block = create_sub_bitmap(pic, 0, 0, MIN(pic->w, ICON_SIZE), MIN(pic->h, ICON_SIZE));
            sprites[obj] = get_rle_sprite(block);
            destroy_bitmap(block);
        } else {
            sprites[obj] = get_rle_sprite(pic);
        }
    }
    sprites_of = world.data;
}

void draw_object(int obj, int x, int y)
{
    if (sprites_of != world.data)
        prepare_sprites();
    if (sprites[obj]) {
        draw_rle_sprite(world.back_buffer, sprites[obj], x, y);
        return;
    }
    // Reached for what is_figure turns away, such as the maps and the scene.
    BITMAP* pic = picture_of(obj);
    int w = is_icon(obj) ? ICON_SIZE : pic->w;
    int h = is_icon(obj) ? ICON_SIZE : pic->h;
    masked_blit(pic, world.back_buffer, 0, 0, x, y, w, h);
}
