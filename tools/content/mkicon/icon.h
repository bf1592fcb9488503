// The game's icon: the defender on the battlements, cut from the game's own pictures
// and scaled to the sizes a desktop asks for.
#pragma once

#include <cstdint>
#include <vector>

#include "resource_kinds.h"

constexpr int ICON_ART_SIZE = 32;

// Red, green, blue and alpha per pixel, row by row; alpha is not premultiplied.
struct Rgba {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> px;
    Rgba() = default;
    Rgba(int width, int height) : w(width), h(height), px(size_t(width) * height * 4, 0) {}
    uint8_t* at(int x, int y) { return &px[(size_t(y) * w + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
};

// ICON_ART_SIZE square, in the game's palette; index 0 is see-through.
Picture make_icon_art();

// Each index in the colour the game shows it in; index 0 fully transparent.
Rgba to_rgba(const Picture& p, const Palette& pal);

// Each output pixel is the average of the source area it covers, weighted by how much
// of each source pixel falls inside it and by that pixel's alpha. Whole-number
// enlargements are therefore exact nearest-neighbour copies, which keeps pixel art
// crisp at 64, 128 and 256.
Rgba resample(const Rgba& src, int w, int h);

// The icon at size x size pixels.
Rgba make_icon(int size);
