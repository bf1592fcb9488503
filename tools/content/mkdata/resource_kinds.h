// The kinds of object the generator makes, before they are written into the datafile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An 8-bit picture: one palette index per pixel, row by row; index 0 is see-through.
struct Picture {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> px;
    Picture() = default;
    Picture(int width, int height) : w(width), h(height), px(size_t(width) * height, 0) {}
    uint8_t& at(int x, int y) { return px[size_t(y) * w + x]; }
    uint8_t at(int x, int y) const { return px[size_t(y) * w + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// 256 entries of red, green, blue in 0..63.
struct Palette {
    uint8_t rgb[256][3] = {};
};

// A mono sample, signed 16-bit values; written as the library's unsigned 16-bit.
struct Sound {
    int freq = 22050;
    std::vector<int16_t> samples;
};

// A standard MIDI file's contents: beat divisions and up to 32 tracks of raw track data
// (the bytes inside each MTrk chunk, ending with the end-of-track event).
struct Music {
    int divisions = 96;
    std::vector<std::vector<uint8_t>> tracks;
};

// A proportional font for ASCII 32..126: one mono glyph per character,
// set pixels non-zero.
struct Font {
    std::vector<Picture> glyphs;   // 95 of them, glyphs[c - 32]
};
