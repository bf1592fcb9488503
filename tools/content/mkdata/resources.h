// The game's resource file: every object at its index, made by its own function.
#pragma once

#include <cstdint>
#include <vector>

#include "datafile.h"


std::vector<DataObject> make_kelmdata();
std::vector<uint8_t> kelmdata_bytes();
