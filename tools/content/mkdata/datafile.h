// Writing the library's datafile format ourselves: uncompressed ("slh."), objects in
// the order given, a NAME property each and no dates, so the same objects always give
// the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resource_kinds.h"

struct DataObject {
    uint32_t type = 0;            // four-character type id, e.g. "BMP "
    std::string name;             // stored as the NAME property
    std::vector<uint8_t> body;    // the object's contents in the datafile's layout
};

constexpr uint32_t four_cc(const char (&id)[5])
{
    return uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 |
           uint32_t(uint8_t(id[2])) << 8 | uint32_t(uint8_t(id[3]));
}

DataObject bitmap_object(const std::string& name, const Picture& pic);
DataObject palette_object(const std::string& name, const Palette& pal);
DataObject sample_object(const std::string& name, const Sound& sound);
DataObject midi_object(const std::string& name, const Music& music);
// Mono glyphs (one bit per pixel), so the game's text calls colour them.
DataObject font_object(const std::string& name, const Font& font);
DataObject data_object(const std::string& name, const std::string& text);

// Writes bytes to path; false (errno set) when that fails.
bool write_file(const char* path, const std::vector<uint8_t>& bytes);

// The whole file: magic, object count, then every object with its properties.
std::vector<uint8_t> datafile_bytes(const std::vector<DataObject>& objects);
