/*
 * Keeps a run-length sprite for each figure and icon, tied to the data pointer they were made
 * from. Drawing compares that pointer first and rebuilds the whole set when it differs; an object
 * without a sprite is blitted from its picture instead.
 */
#include "present/sprites.h"

#include "world/world.h"

static RLE_SPRITE* sprites[OBJ_COUNT];
static const DATAFILE* sprites_of = nullptr;   // the resource file they were made from

static bool is_icon(int obj)
{
    return !obj_is_spare(obj) && object_row(obj).use == USE_ICON;
}

// Pictures that are never drawn as figures (the maps, and the scene, which is the
// backdrop's) get no sprite.
static bool is_figure(int obj)
{
    return !obj_is_spare(obj) && (object_row(obj).use == USE_FIGURE || object_row(obj).use == USE_ICON) &&
           world.data[obj].type == DAT_BITMAP;
}

void release_sprites()
{
    // By reference, so that the null lands in the array and a second release frees nothing twice.
    for (RLE_SPRITE*& s : sprites) {
        if (s)
            destroy_rle_sprite(s);
        s = nullptr;
    }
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
            // The sub-bitmap shares the picture's pixels and the sprite copies them, so the block
            // can go at once.
            BITMAP* block = create_sub_bitmap(pic, 0, 0, MIN(pic->w, ICON_SIZE), MIN(pic->h, ICON_SIZE));
            sprites[obj] = get_rle_sprite(block);
            destroy_bitmap(block);
        } else {
            sprites[obj] = get_rle_sprite(pic);
        }
    }
    // Set last, because release_sprites above cleared it.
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
    BITMAP* pic = picture_of(obj);
    int w = is_icon(obj) ? ICON_SIZE : pic->w;
    int h = is_icon(obj) ? ICON_SIZE : pic->h;
    masked_blit(pic, world.back_buffer, 0, 0, x, y, w, h);
}
