// The scan's reading of bytes in memory, shared by the scan of the stream
// (scan.cpp) and the checks of each object's body by its type
// (bodies.cpp).
#pragma once

#include "datafile/check.h"

#include <cstdint>
#include <vector>

namespace datafile_scan {

// Bytes in memory read from the front; a read past the end fails, returns 0
// and leaves `ok` false, so a scan can read a whole header and test once.
struct Reader {
    const unsigned char* p;
    size_t size;
    size_t at = 0;
    bool ok = true;

    Reader(const unsigned char* data, size_t n) : p(data), size(n) {}

    size_t left() const { return size - at; }
    bool done() const { return ok && at == size; }

    const unsigned char* bytes(size_t n)
    {
        if (!ok || n > left()) {
            ok = false;
            return nullptr;
        }
        at += n;
        return p + at - n;
    }
    bool skip(size_t n) { return bytes(n) != nullptr; }
    unsigned u8()
    {
        const unsigned char* b = bytes(1);
        return b ? b[0] : 0;
    }
    unsigned be16()
    {
        const unsigned char* b = bytes(2);
        return b ? unsigned(b[0]) << 8 | b[1] : 0;
    }
    uint32_t be32()
    {
        const unsigned char* b = bytes(4);
        return b ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3] : 0;
    }
    unsigned le16()
    {
        const unsigned char* b = bytes(2);
        return b ? unsigned(b[1]) << 8 | b[0] : 0;
    }
    uint32_t le32()
    {
        const unsigned char* b = bytes(4);
        return b ? uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0] : 0;
    }
    // The loader reads these fields into shorts and longs.
    int sbe16() { return int16_t(be16()); }
    long sbe32() { return int32_t(be32()); }
};

// Where the scan is: how deep in nested files, and how many pixels the loader
// will have converted to 8 bits so far (slow, so they are budgeted).
struct Scan {
    int depth = 0;
    long converted = 0;
    long object = -1;   // the outermost object being read, -1 before the first
};

// Packed data, unpacked with the library's own unpacker as its reader unpacks
// it. A packed object must give exactly `size` bytes from exactly its stored
// length; a file packed whole gives whatever its packed bytes give, up to
// `limit` bytes. Both refuse a stream that copies from the part of the
// unpacker's ring the library leaves uncleared.
bool unpack_object(const unsigned char* packed, size_t packed_size, size_t size, std::vector<unsigned char>& out);
bool unpack_whole(const unsigned char* packed, size_t size, long limit, std::vector<unsigned char>& stream);

// The body of each type of object, read from its start to exactly its end.
bool check_bitmap(Reader& r, Scan& scan);
bool check_rle_sprite(Reader& r, Scan& scan);
bool check_font(Reader& r);
bool check_sample(Reader& r);
bool check_midi(Reader& r);
bool check_palette(Reader& r);

}  // namespace datafile_scan
