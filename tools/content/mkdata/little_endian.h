// Numbers lowest byte first, as the files made for other programs store them
// (the music's GUS patches, the Windows icon). The resource file itself is the
// other way round (datafile.cpp).
#pragma once

#include <cstdint>
#include <vector>

inline void put16le(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void put32le(std::vector<uint8_t>& out, uint32_t v)
{
    put16le(out, v & 0xffff);
    put16le(out, v >> 16);
}
