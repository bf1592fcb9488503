// The pictures of the resource file as run-length sprites, made once when the file
// is bound. Drawing one skips the see-through colour by runs instead of testing
// pixel by pixel, and puts down the same pixels as a masked blit of the picture.
#pragma once

struct BITMAP;

// Makes the sprites of world.data; a drawing call made after the resource file
// has changed makes them again by itself.
void prepare_sprites();
void release_sprites();

// Draws picture object `obj` with its top-left corner at (x, y) into the back
// buffer, whole, as masked_blit(picture, back_buffer, 0, 0, x, y, w, h) would. The
// weapon icons are drawn as their top-left ICON_SIZE square.
void draw_object(int obj, int x, int y);
