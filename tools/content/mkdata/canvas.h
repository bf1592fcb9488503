// Small drawing tools for 8-bit pictures. Everything clips at the picture's edges, so
// a shape may hang over them.
#pragma once

#include <cstdint>

#include "resource_kinds.h"

void plot(Picture& p, int x, int y, uint8_t c);
void fill_rect(Picture& p, int x0, int y0, int x1, int y1, uint8_t c);   // inclusive corners
void draw_line(Picture& p, int x0, int y0, int x1, int y1, uint8_t c);
void fill_ellipse(Picture& p, int cx, int cy, int rx, int ry, uint8_t c);
// Pastes the non-zero pixels of src with its corner at (x, y); mirrored left-right if asked.
void paste(Picture& dst, const Picture& src, int x, int y, bool mirror = false);
// Every see-through pixel next to a drawn one (4-neighbourhood) gets colour c.
void outline(Picture& p, uint8_t c);
Picture mirrored(const Picture& p);

// A fixed hash of a position: the same "random" texture on every build.
uint32_t hash3(int x, int y, int salt);
// 0 .. n-1 from the hash.
inline int hash_pick(int x, int y, int salt, int n) { return int(hash3(x, y, salt) % uint32_t(n)); }
// Smooth noise 0..1 that changes over about `cell` pixels: patches of lighter and
// darker ground rather than speckle.
double value_noise(int x, int y, int cell, int salt);
// Ordered 4x4 dithering: true where a shade t (0..1) should take the lighter colour.
bool dither(int x, int y, double t);
