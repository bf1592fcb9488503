// The game's resource file: every object at its index, made by its own function.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datafile.h"
#include "layout/layout.h"

// What a maker is given: the name the object is stored under, the frame of its
// row (0 for a row of one), and the terrain the scene and the maps are painted from.
struct Making {
    const std::string& name;
    int frame;
    const Picture& terrain;
};

// One row's maker: the row's first index and the function that makes each of its
// frames as an object of the row's kind.
struct Maker {
    int first;
    DataObject (*make)(const Making& m);
};

// Each file of makers lists the rows it makes, one line each beside the function
// that makes it: a new object is its maker and its line, in the file of its kind.
extern const std::vector<Maker> SOUND_MAKERS;     // audio.cpp
extern const std::vector<Maker> MUSIC_MAKERS;     // music.cpp
extern const std::vector<Maker> FONT_MAKERS;      // fonts.cpp
extern const std::vector<Maker> MAP_MAKERS;       // maps.cpp
extern const std::vector<Maker> PALETTE_MAKERS;   // palette.cpp
extern const std::vector<Maker> SCENE_MAKERS;     // scene.cpp
extern const std::vector<Maker> SPRITE_MAKERS;    // sprites.cpp

std::vector<DataObject> make_kelmdata();
std::vector<uint8_t> kelmdata_bytes();
