#include "frame/datafile_check.h"

#include "frame/datafile_memory.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

// The walk mirrors the library's loader (datafile.c) read for read: a file body is
// a count and that many objects, each after its property chunks, each a type, a
// stored size, an unpacked size and a body. The loader reads a body by the second
// size alone; a negative one means the body is packed. Whatever the loader would
// read, the walk reads first from memory, bounded, and refuses the file unless
// each body has exactly the length its own header fields give it.

namespace {

// Bytes in memory read from the front; a read past the end fails, returns 0
// and leaves `ok` false, so a walk can read a whole header and test once.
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

// Where the walk is: how deep in nested files, and how many pixels the loader
// will have converted to 8 bits so far (slow, so they are budgeted).
struct Walk {
    int depth = 0;
    long converted = 0;
};

bool check_object_list(Reader& r, Walk& walk);

// Bytes of one pixel in a bitmap body, by the stored depth; 0 for a depth the
// walk does not take. A 32-bit picture is stored as r, g, b, plus alpha when its
// depth is given negative; the loader's old 4-bit planar pictures are refused.
size_t pixel_bytes(int bits)
{
    switch (bits) {
    case 8: return 1;
    case 15:
    case 16: return 2;
    case 24:
    case 32: return 3;
    case -32: return 4;
    default: return 0;
    }
}

bool side_ok(unsigned side, int limit) { return side >= 1 && side <= unsigned(limit); }

// A picture stored at another depth than 8 bits the loader converts pixel by
// pixel, looking up the nearest palette colour for each.
bool conversion_ok(Walk& walk, int bits, unsigned w, unsigned h)
{
    if (bits != 8)
        walk.converted += long(w) * h;
    return walk.converted <= DATAFILE_MAX_CONVERTED;
}

// Bitmaps and compiled sprites (which the library builds from a bitmap body):
// depth, width, height and exactly the pixels these give.
bool check_bitmap(Reader& r, Walk& walk)
{
    int bits = r.sbe16();
    unsigned w = r.be16();
    unsigned h = r.be16();
    size_t pixel = pixel_bytes(bits);
    if (!r.ok || pixel == 0 || !side_ok(w, DATAFILE_MAX_SIDE) || !side_ok(h, DATAFILE_MAX_SIDE) ||
        !conversion_ok(walk, bits, w, h))
        return false;
    return r.skip(pixel * w * h);
}

// One line of an RLE sprite as the loader copies it: runs of pixels and skips
// that together cover the width exactly, then the end-of-line mark. `words`
// counts the units (bytes, shorts or longs) the loader writes into the sprite.
bool check_rle_line(Reader& r, int bits, unsigned w, size_t& words)
{
    unsigned x = 0;
    for (;;) {
        long run;
        size_t pixel;
        if (bits == 8) {
            run = int8_t(r.u8());
            pixel = 1;
            if (r.ok && run == 0)
                break;
        } else if (bits == 15 || bits == 16) {
            unsigned word = r.le16();
            run = int16_t(word);
            pixel = 2;
            if (r.ok && word == MASK_COLOR_16)
                break;
        } else {
            uint32_t word = r.le32();
            run = int32_t(word);
            pixel = bits < 0 ? 4 : 3;
            if (r.ok && word == MASK_COLOR_32)
                break;
        }
        if (!r.ok || run == 0)
            return false;
        unsigned length = run < 0 ? unsigned(-run) : unsigned(run);
        if (length > w - x)
            return false;
        x += length;
        words++;
        if (run > 0) {
            if (!r.skip(pixel * length))
                return false;
            words += length;
        }
    }
    words++;
    return x == w;
}

// RLE sprites: the loader allocates the stored size and writes the runs into
// it unchecked, so the runs must fill exactly that size, line by line.
bool check_rle_sprite(Reader& r, Walk& walk)
{
    int bits = r.sbe16();
    unsigned w = r.be16();
    unsigned h = r.be16();
    long size = r.sbe32();
    if (!r.ok || pixel_bytes(bits) == 0 || !side_ok(w, DATAFILE_MAX_SIDE) || !side_ok(h, DATAFILE_MAX_SIDE) ||
        size <= 0 || size > DATAFILE_MAX_OBJECT || !conversion_ok(walk, bits, w, h))
        return false;
    size_t unit = bits == 8 ? 1 : (bits == 15 || bits == 16) ? 2 : 4;
    size_t words = 0;
    for (unsigned y = 0; y < h; y++)
        if (!check_rle_line(r, bits, w, words))
            return false;
    return words * unit == size_t(size);
}

// Fonts in the library's current format: one or more ranges of consecutive
// characters, all of one kind (the loader gives the font the last range's kind
// whatever the others are), each glyph whole. Mono glyphs are bit rows, colour
// glyphs 8-bit pictures. The loader's two old fixed and proportional formats
// and colour ranges of other depths are refused.
bool check_font(Reader& r)
{
    if (r.sbe16() != 0)
        return false;
    unsigned ranges = r.be16();
    if (!r.ok || ranges == 0 || ranges > unsigned(DATAFILE_MAX_FONT_RANGES))
        return false;
    int kind = -1;
    long glyphs = 0;
    for (unsigned i = 0; i < ranges; i++) {
        unsigned depth = r.u8();
        int mono = depth == 1 || depth == 255;
        if (!mono && depth != 0 && depth != 8)
            return false;
        if (kind != -1 && kind != mono)
            return false;
        kind = mono;
        long first = r.sbe32();
        long last = r.sbe32();
        if (!r.ok || first < 0 || last < first || last > 0x10FFFF)
            return false;
        glyphs += last - first + 1;
        if (glyphs > DATAFILE_MAX_GLYPHS)
            return false;
        for (long c = first; c <= last; c++) {
            unsigned w = r.be16();
            unsigned h = r.be16();
            if (!r.ok || w > unsigned(DATAFILE_MAX_GLYPH_SIDE) || h > unsigned(DATAFILE_MAX_GLYPH_SIDE))
                return false;
            if (!mono && (w == 0 || h == 0))
                return false;
            if (!r.skip(mono ? (w + 7) / 8 * h : w * h))
                return false;
        }
    }
    return true;
}

// Samples: 8 or 16 bits (negative for stereo), a rate, a length, exactly that
// many sample frames.
bool check_sample(Reader& r)
{
    int bits = r.sbe16();
    unsigned freq = r.be16();
    uint32_t length = r.be32();
    size_t channels = bits < 0 ? 2 : 1;
    size_t bytes = (bits < 0 ? -bits : bits) / 8;
    if (!r.ok || (bytes != 1 && bytes != 2) || (bits % 8) != 0 || freq == 0 || length == 0 ||
        length > uint32_t(DATAFILE_MAX_OBJECT))
        return false;
    return r.skip(size_t(length) * bytes * channels);
}

// A variable-length number as the MIDI player reads it, at most four bytes.
bool midi_number(Reader& r, unsigned long& value)
{
    value = 0;
    for (int i = 0; i < 4; i++) {
        unsigned b = r.u8();
        value = value << 7 | (b & 0x7F);
        if (!r.ok || !(b & 0x80))
            return r.ok;
    }
    return false;
}

bool midi_data(Reader& r, int count)
{
    for (int i = 0; i < count; i++)
        if (r.u8() & 0x80)
            return false;
    return r.ok;
}

// One track of a MIDI object, event by event as the library's player and its
// patch scan step through it with no end in sight: every event whole, data
// bytes below 128 (they index the patch tables), and an end-of-track event as
// the last thing in the track. `ticks` adds up the track's delta times.
bool check_midi_track(Reader& r, unsigned long& ticks)
{
    unsigned running = 0;
    for (;;) {
        unsigned long delta;
        if (!midi_number(r, delta))
            return false;
        ticks += delta;
        unsigned event = r.u8();
        if (!r.ok)
            return false;
        if (event & 0x80) {
            if (event != 0xF0 && event != 0xF7 && event != 0xFF)
                running = event;
        } else {
            if (running == 0)
                return false;
            r.at--;   // the byte read is the first data byte of a running-status event
            event = running;
        }
        bool whole;
        switch (event >> 4) {
        case 0x8:
        case 0x9:
        case 0xA:
        case 0xB:
        case 0xE:
            whole = midi_data(r, 2);
            break;
        case 0xC:
        case 0xD:
            whole = midi_data(r, 1);
            break;
        default: {
            unsigned long length = 0;
            if (event == 0xF0 || event == 0xF7) {
                whole = midi_number(r, length) && r.skip(length);
            } else if (event == 0xF2) {
                whole = midi_data(r, 2);
            } else if (event == 0xF3) {
                whole = midi_data(r, 1);
            } else if (event == 0xFF) {
                unsigned meta = r.u8();
                whole = midi_number(r, length) && r.skip(length);
                if (meta == 0x2F)
                    return whole && r.done();
                // A tempo change is read as three bytes whatever its length says.
                whole = whole && (meta != 0x51 || length >= 3);
            } else {
                whole = true;   // the other system messages have no data
            }
        }
        }
        if (!whole)
            return false;
    }
}

// MIDI objects: the divisions and 32 tracks. The player divides by the
// divisions, and when a looping tune takes no time at all it starts it over
// and over without returning, so some track must take time.
bool check_midi(Reader& r)
{
    unsigned divisions = r.be16();
    if (!r.ok || divisions == 0)
        return false;
    unsigned long ticks = 0;
    for (int t = 0; t < MIDI_TRACKS; t++) {
        long length = r.sbe32();
        if (!r.ok || length < 0)
            return false;
        if (length == 0)
            continue;
        const unsigned char* track = r.bytes(length);
        Reader tr(track, length);
        if (!track || !check_midi_track(tr, ticks))
            return false;
    }
    return ticks > 0;
}

// Palettes: the loader keeps them as plain data, which the game hands to the
// library as 256 colours of r, g, b and a pad byte, each colour in 0..63.
bool check_palette(Reader& r)
{
    if (r.size != PAL_SIZE * 4)
        return false;
    for (int i = 0; i < PAL_SIZE; i++) {
        if (r.u8() > 63 || r.u8() > 63 || r.u8() > 63)
            return false;
        r.u8();
    }
    return true;
}

// Nested files: a count and the objects, like the file itself.
bool check_nested_file(Reader& r, Walk& walk)
{
    if (walk.depth == DATAFILE_MAX_DEPTH)
        return false;
    walk.depth++;
    bool ok = check_object_list(r, walk);
    walk.depth--;
    return ok;
}

// The body of one object, by its type; any type the loader has no reader for
// it keeps as plain data.
bool check_body(uint32_t type, const unsigned char* body, size_t size, Walk& walk)
{
    Reader r(body, size);
    bool ok;
    switch (type) {
    case DAT_FILE: ok = check_nested_file(r, walk); break;
    case DAT_BITMAP:
    case DAT_C_SPRITE:
    case DAT_XC_SPRITE: ok = check_bitmap(r, walk); break;
    case DAT_RLE_SPRITE: ok = check_rle_sprite(r, walk); break;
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
// to whatever the heap held: one thing for the walk, another for the loader.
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

// Unpacks `size` bytes into out. The loader unpacks a packed object straight from
// the file and reads the next header wherever the unpacker stopped, so the
// packed stream must give exactly `size` bytes from exactly its stored length.
bool unpack(const unsigned char* packed, size_t packed_size, size_t size, std::vector<unsigned char>& out)
{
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

// One object after its type: the two sizes and the body they give.
bool check_object(Reader& r, uint32_t type, Walk& walk)
{
    long stored = r.sbe32();
    long size = r.sbe32();
    if (!r.ok || type == uint32_t(DAT_END))
        return false;
    if (size >= 0) {
        if (stored != size || size > DATAFILE_MAX_OBJECT)
            return false;
        const unsigned char* body = r.bytes(size);
        return body && check_body(type, body, size, walk);
    }
    if (size < -DATAFILE_MAX_OBJECT || stored <= 0)
        return false;
    const unsigned char* packed = r.bytes(stored);
    std::vector<unsigned char> body;
    return packed && packed_head_defined(packed, stored) && unpack(packed, stored, -size, body) &&
           check_body(type, body.data(), body.size(), walk);
}

// A property: its id, a length, and that much text.
bool check_property(Reader& r)
{
    uint32_t id = r.be32();
    long length = r.sbe32();
    return r.ok && id != uint32_t(DAT_END) && length >= 0 && length <= DATAFILE_MAX_PROPERTY && r.skip(length);
}

// The body of a file or nested file: the object count, then each object after
// its properties. The loader walks an object's property list from the start
// for every property it adds, so their number is held small.
bool check_object_list(Reader& r, Walk& walk)
{
    long count = r.sbe32();
    if (!r.ok || count < 0 || count > DATAFILE_MAX_OBJECTS)
        return false;
    for (long i = 0; i < count; i++) {
        uint32_t type = r.be32();
        for (int properties = 0; r.ok && type == uint32_t(DAT_PROPERTY); properties++) {
            if (properties == DATAFILE_MAX_PROPERTIES || !check_property(r))
                return false;
            type = r.be32();
        }
        if (!r.ok || !check_object(r, type, walk))
            return false;
    }
    return true;
}

// The stream of a file packed whole, after its "slh!" mark, unpacked as the
// library's reader unpacks it: until the packed bytes run out, however much
// they give. False when it starts from the unpacker's unset ring or unpacks to
// more than the limit.
bool unpack_whole(const unsigned char* packed, size_t size, std::vector<unsigned char>& stream)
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
        if (long(at) > DATAFILE_MAX_STREAM) {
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
    return ok && long(stream.size()) <= DATAFILE_MAX_STREAM;
}

// Whether every character from space to '~' is in the font, at a size the
// game's texts can be laid out with.
bool font_prints_text(FONT* font)
{
    int ranges = get_font_ranges(font);
    int height = text_height(font);
    if (height < 1 || height > DATAFILE_MAX_TEXT_GLYPH)
        return false;
    for (int c = ' '; c <= '~'; c++) {
        bool found = false;
        for (int i = 0; i < ranges && !found; i++)
            found = get_font_range_begin(font, i) <= c && c <= get_font_range_end(font, i);
        char text[2] = {char(c), 0};
        int width = found ? text_length(font, text) : 0;
        if (width < 1 || width > DATAFILE_MAX_TEXT_GLYPH)
            return false;
    }
    return true;
}

// What each object of the file must be; the spare entries are never read.
int expected_type(int index)
{
    switch (index) {
    case OBJ_BLAST_SOUND:
    case OBJ_BOMB_SOUND:
    case OBJ_ARROW_SOUND:
    case OBJ_DEATH_SOUND:
    case OBJ_WALKER_SOUND:
        return DAT_SAMPLE;
    case OBJ_PALETTE:
        return DAT_PALETTE;
    case OBJ_TEXT_FONT:
    case OBJ_OUTLINE_FONT:
        return DAT_FONT;
    case OBJ_MUSIC:
        return DAT_MIDI;
    default:
        return obj_is_spare(index) ? 0 : DAT_BITMAP;
    }
}

}  // namespace

bool datafile_stream_intact(const unsigned char* stream, size_t size)
{
    Reader r(stream, size);
    Walk walk;
    // Whatever follows the last object the loader never reads.
    return r.be32() == uint32_t(DAT_MAGIC) && check_object_list(r, walk);
}

bool datafile_bytes_intact(const unsigned char* file, size_t size)
{
    // The library's reader gives the bytes after "slh." as they are, and those
    // after "slh!" unpacked; it refuses any other mark.
    Reader head(file, size);
    uint32_t mark = head.be32();
    if (!head.ok || size > size_t(DATAFILE_MAX_STREAM))
        return false;
    if (mark == uint32_t(F_NOPACK_MAGIC))
        return datafile_stream_intact(file + 4, size - 4);
    std::vector<unsigned char> stream;
    return mark == uint32_t(F_PACK_MAGIC) && unpack_whole(file + 4, size - 4, stream) &&
           datafile_stream_intact(stream.data(), stream.size());
}

bool datafile_intact(const char* path)
{
    std::vector<unsigned char> file;
    return read_datafile(path, file) && datafile_bytes_intact(file.data(), file.size());
}

bool resources_usable(const DATAFILE* data)
{
    if (!data)
        return false;
    int count = 0;
    while (count < OBJ_COUNT && data[count].type != DAT_END)
        count++;
    if (count < OBJ_COUNT)
        return false;
    for (int i = 0; i < OBJ_COUNT; i++) {
        int type = expected_type(i);
        if (type == 0)
            continue;
        if (data[i].type != type || !data[i].dat)
            return false;
        if (type == DAT_BITMAP && bitmap_color_depth(static_cast<BITMAP*>(data[i].dat)) != 8)
            return false;
    }
    // The maps are read under every point of the field.
    for (int i : {OBJ_ROUTE_MAP, OBJ_GROUND_MAP}) {
        const BITMAP* map = static_cast<const BITMAP*>(data[i].dat);
        if (map->w < FIELD_W || map->h < FIELD_H)
            return false;
    }
    // The palette is plain data to the loader, read by the library as 256 colours.
    const DATAFILE& palette = data[OBJ_PALETTE];
    if (palette.size != PAL_SIZE * long(sizeof(RGB)))
        return false;
    const RGB* colours = static_cast<const RGB*>(palette.dat);
    for (int i = 0; i < PAL_SIZE; i++)
        if (colours[i].r > 63 || colours[i].g > 63 || colours[i].b > 63)
            return false;
    for (int i : {OBJ_TEXT_FONT, OBJ_OUTLINE_FONT})
        if (!font_prints_text(static_cast<FONT*>(data[i].dat)))
            return false;
    return true;
}
