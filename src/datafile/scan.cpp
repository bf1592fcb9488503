#include "datafile/scan.h"

#include <vector>

// The scan mirrors the library's loader (datafile.c) read for read: a file body is
// a count and that many objects, each after its property chunks, each a type, a
// stored size, an unpacked size and a body. The loader reads a body by the second
// size alone; a negative one means the body is packed. Whatever the loader would
// read, the scan reads first from memory, bounded, and refuses the file unless
// each body has exactly the length its own header fields give it.

using namespace datafile_scan;

namespace {

bool check_object_list(Reader& r, Scan& scan);

// Nested files: a count and the objects, like the file itself.
bool check_nested_file(Reader& r, Scan& scan)
{
    if (scan.depth == DATAFILE_MAX_DEPTH)
        return false;
    scan.depth++;
    bool ok = check_object_list(r, scan);
    scan.depth--;
    return ok;
}

// The body of one object, by its type; any type the loader has no reader for
// it keeps as plain data.
bool check_body(uint32_t type, const unsigned char* body, size_t size, Scan& scan)
{
    Reader r(body, size);
    bool ok;
    switch (type) {
    case DAT_FILE: ok = check_nested_file(r, scan); break;
    case DAT_BITMAP:
    case DAT_C_SPRITE:
    case DAT_XC_SPRITE: ok = check_bitmap(r, scan); break;
    case DAT_RLE_SPRITE: ok = check_rle_sprite(r, scan); break;
    case DAT_FONT: ok = check_font(r); break;
    case DAT_SAMPLE: ok = check_sample(r); break;
    case DAT_MIDI: ok = check_midi(r); break;
    case DAT_PALETTE: ok = check_palette(r); break;
    default: ok = size > 0; r.at = size; break;
    }
    return ok && r.done();
}

// The library's unpacker starts each stream with a 4096-byte ring buffer of
// which it clears all but the last 18 bytes, and writes its first 18 output
// bytes there. A stream that copies from those before writing them unpacks
// to whatever the heap held: one thing for the scan, another for the loader.
// Only the first 18 output bytes can do that, so only the head is looked at.
bool packed_head_defined(const unsigned char* p, size_t n)
{
    const int ring = 4096, longest = 18, shortest = 3;
    int out = 0;
    size_t at = 0;
    unsigned flags = 0;
    while (out < longest) {
        if (((flags >>= 1) & 256) == 0) {
            if (at >= n)
                return true;
            flags = p[at++] | 0xFF00;
        }
        if (flags & 1) {
            if (at >= n)
                return true;
            at++;
            out++;
            continue;
        }
        if (at + 2 > n)
            return true;
        int from = p[at] | (p[at + 1] & 0xF0) << 4;
        int length = (p[at + 1] & 0x0F) + shortest;
        at += 2;
        for (int k = 0; k < length && out < longest; k++, out++) {
            int pos = (from + k) & (ring - 1);
            if (pos >= ring - longest + out)
                return false;
        }
    }
    return true;
}

// A packed body is read through the library's own unpacker from memory.
struct PackedBytes {
    const unsigned char* p;
    size_t size;
    size_t at;
};

int packed_getc(void* user)
{
    PackedBytes* in = static_cast<PackedBytes*>(user);
    return in->at < in->size ? in->p[in->at++] : EOF;
}
int packed_close(void*) { return 0; }
int packed_ungetc(int, void*) { return EOF; }
long packed_fread(void*, long, void*) { return 0; }
int packed_putc(int, void*) { return EOF; }
long packed_fwrite(const void*, long, void*) { return 0; }
int packed_fseek(void*, int) { return -1; }
int packed_feof(void* user)
{
    PackedBytes* in = static_cast<PackedBytes*>(user);
    return in->at >= in->size;
}
int packed_ferror(void*) { return 0; }

const PACKFILE_VTABLE PACKED_BYTES = {
    packed_close, packed_getc, packed_ungetc, packed_fread, packed_putc,
    packed_fwrite, packed_fseek, packed_feof, packed_ferror,
};

}  // namespace

// The loader unpacks a packed object straight from the file and reads the next
// header wherever the unpacker stopped, so the packed stream must give exactly
// `size` bytes from exactly its stored length.
bool datafile_scan::unpack_object(const unsigned char* packed, size_t packed_size, size_t size,
                                  std::vector<unsigned char>& out)
{
    if (!packed_head_defined(packed, packed_size))
        return false;
    PackedBytes in = {packed, packed_size, 0};
    PACKFILE* f = pack_fopen_vtable(&PACKED_BYTES, &in);
    LZSS_UNPACK_DATA* state = create_lzss_unpack_data();
    out.resize(size);
    int got = f && state ? lzss_read(f, state, int(size), out.data()) : -1;
    if (state)
        free_lzss_unpack_data(state);
    if (f)
        pack_fclose(f);
    return got == int(size) && in.at == packed_size;
}

// The stream of a file packed whole, after its "slh!" mark, unpacked as the
// library's reader unpacks it: until the packed bytes run out, however much
// they give.
bool datafile_scan::unpack_whole(const unsigned char* packed, size_t size, long limit,
                                 std::vector<unsigned char>& stream)
{
    // A whole-file packed stream starts with the unpacker's ring like any other.
    if (!packed_head_defined(packed, size))
        return false;
    PackedBytes in = {packed, size, 0};
    PACKFILE* f = pack_fopen_vtable(&PACKED_BYTES, &in);
    LZSS_UNPACK_DATA* state = create_lzss_unpack_data();
    const long part = 1 << 16;
    bool ok = f && state;
    while (ok) {
        size_t at = stream.size();
        if (long(at) > limit) {
            ok = false;
            break;
        }
        stream.resize(at + part);
        int got = lzss_read(f, state, int(part), stream.data() + at);
        stream.resize(at + (got > 0 ? got : 0));
        if (got < part)
            break;
    }
    if (state)
        free_lzss_unpack_data(state);
    if (f)
        pack_fclose(f);
    return ok && long(stream.size()) <= limit;
}

namespace {

// One object after its type: the two sizes and the body they give.
bool check_object(Reader& r, uint32_t type, Scan& scan)
{
    long stored = r.sbe32();
    long size = r.sbe32();
    if (!r.ok || type == uint32_t(DAT_END))
        return false;
    if (size >= 0) {
        if (stored != size || size > DATAFILE_MAX_OBJECT)
            return false;
        const unsigned char* body = r.bytes(size);
        return body && check_body(type, body, size, scan);
    }
    if (size < -DATAFILE_MAX_OBJECT || stored <= 0)
        return false;
    const unsigned char* packed = r.bytes(stored);
    std::vector<unsigned char> body;
    return packed && unpack_object(packed, stored, -size, body) &&
           check_body(type, body.data(), body.size(), scan);
}

// A property: its id, a length, and that much text.
bool check_property(Reader& r)
{
    uint32_t id = r.be32();
    long length = r.sbe32();
    return r.ok && id != uint32_t(DAT_END) && length >= 0 && length <= DATAFILE_MAX_PROPERTY && r.skip(length);
}

// The body of a file or nested file: the object count, then each object after
// its properties. The loader scans an object's property list from the start
// for every property it adds, so their number is held small.
bool check_object_list(Reader& r, Scan& scan)
{
    long count = r.sbe32();
    if (!r.ok || count < 0 || count > DATAFILE_MAX_OBJECTS)
        return false;
    for (long i = 0; i < count; i++) {
        if (scan.depth == 0)
            scan.object = i;
        uint32_t type = r.be32();
        for (int properties = 0; r.ok && type == uint32_t(DAT_PROPERTY); properties++) {
            if (properties == DATAFILE_MAX_PROPERTIES || !check_property(r))
                return false;
            type = r.be32();
        }
        if (!r.ok || !check_object(r, type, scan))
            return false;
    }
    return true;
}

}  // namespace

bool datafile_stream_intact(const unsigned char* stream, size_t size, long* refused_object)
{
    Reader r(stream, size);
    Scan scan;
    // Whatever follows the last object the loader never reads.
    bool ok = r.be32() == uint32_t(DAT_MAGIC) && check_object_list(r, scan);
    if (!ok && refused_object)
        *refused_object = scan.object;
    return ok;
}

bool datafile_bytes_intact(const unsigned char* file, size_t size, long* refused_object)
{
    if (refused_object)
        *refused_object = -1;
    // The library's reader gives the bytes after "slh." as they are, and those
    // after "slh!" unpacked; it refuses any other mark.
    Reader head(file, size);
    uint32_t mark = head.be32();
    if (!head.ok || size > size_t(DATAFILE_MAX_STREAM))
        return false;
    if (mark == uint32_t(F_NOPACK_MAGIC))
        return datafile_stream_intact(file + 4, size - 4, refused_object);
    std::vector<unsigned char> stream;
    return mark == uint32_t(F_PACK_MAGIC) && unpack_whole(file + 4, size - 4, DATAFILE_MAX_STREAM, stream) &&
           datafile_stream_intact(stream.data(), stream.size(), refused_object);
}
