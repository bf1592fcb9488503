// The game's resource file: every object at its index, made by its own function.
#pragma once

#include <cstdint>
#include <vector>

#include "datafile.h"

constexpr int KELMDATA_OBJECTS = 74;

std::vector<DataObject> make_kelmdata();
std::vector<uint8_t> kelmdata_bytes();
