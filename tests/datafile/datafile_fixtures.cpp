/*
 * Builds datafiles byte by byte in memory, so that a test can get a header, a size or a pixel
 * wrong on purpose. Body builders make the inside of one object, dat_object and its relatives put
 * a header before it, and dat_file puts the mark and the count before a list of objects. The sound
 * and broken lists start from resource_objects, a full table of tiny objects, and swap or append
 * one, or damage the finished file. Many of them patch a byte at a fixed offset, so a change to a
 * body's layout must be carried over to those offsets.
 */
#include "datafile_fixtures.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include "layout/layout.h"

#include <utility>

namespace {

// High byte first, as the datafile's own fields have it. Only the low 16 bits are kept, so a
// negative depth goes in as two's complement: -32 becomes FF E0.
void put16(Bytes& b, unsigned v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void put32(Bytes& b, uint32_t v)
{
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        append(b, p);
    return b;
}

// The library's packer writes through a PACKFILE; this one collects the bytes.
int collect_putc(int c, void* user)
{
    static_cast<Bytes*>(user)->push_back(uint8_t(c));
    return c;
}
int collect_close(void*) { return 0; }
int collect_getc(void*) { return EOF; }
int collect_ungetc(int, void*) { return EOF; }
long collect_fread(void*, long, void*) { return 0; }
long collect_fwrite(const void* p, long n, void* user)
{
    const unsigned char* c = static_cast<const unsigned char*>(p);
    static_cast<Bytes*>(user)->insert(static_cast<Bytes*>(user)->end(), c, c + n);
    return n;
}
int collect_fseek(void*, int) { return -1; }
int collect_feof(void*) { return 0; }
int collect_ferror(void*) { return 0; }

// Matched by position with the fields of PACKFILE_VTABLE. Several callbacks share a signature, so
// a swapped pair would still compile.
const PACKFILE_VTABLE COLLECT = {
    collect_close, collect_getc, collect_ungetc, collect_fread, collect_putc,
    collect_fwrite, collect_fseek, collect_feof, collect_ferror,
};

// Takes its input by value because lzss_write wants a non-const buffer, while callers pass const
// bodies.
Bytes lzss_pack(Bytes plain)
{
    Bytes out;
    PACKFILE* f = pack_fopen_vtable(&COLLECT, &out);
    LZSS_PACK_DATA* state = create_lzss_pack_data();
    // The whole body goes in with one call, so the last argument is TRUE: it makes the packer
    // write out what it still holds. Without it the end of the stream would be missing.
    lzss_write(f, state, int(plain.size()), plain.data(), TRUE);
    free_lzss_pack_data(state);
    pack_fclose(f);
    return out;
}


// An 8-bit RLE sprite w wide (w <= 128): each line a one-pixel skip, then a run.
Bytes rle_body(int bits, int w, int h)
{
    Bytes runs;
    size_t words = 0;
    for (int y = 0; y < h; y++) {
        if (bits == 8) {
            // A negative count skips that many pixels, a positive one is followed by that many
            // pixels, and 0 ends the line. With w = 5 a line is FF 04 03 03 03 03 00: one skipped
            // and four drawn.
            runs.push_back(uint8_t(-1));
            runs.push_back(uint8_t(w - 1));
            runs.insert(runs.end(), w - 1, uint8_t(3));
            runs.push_back(0);
        } else if (bits == 16) {
            put_le16(runs, 0xFFFF);
            put_le16(runs, w - 1);
            for (int x = 1; x < w; x++)
                put_le16(runs, 0x1234);
            put_le16(runs, MASK_COLOR_16);
        } else {
            put_le32(runs, 0xFFFFFFFF);
            put_le32(runs, w - 1);
            for (int x = 1; x < w; x++)
                runs.insert(runs.end(), {10, 20, 30});
            put_le32(runs, MASK_COLOR_32);
        }
        words += 1 + 1 + (w - 1) + 1;
    }
    Bytes b;
    put16(b, bits);
    put16(b, w);
    put16(b, h);
    // The size the runs take in memory, not in the file. With w = 5 and h = 3 it is 21 bytes at
    // depth 8, 42 at 16 and 84 at 32, where the file holds only 72, as a 32-bit pixel is stored in
    // three bytes. The field is at offset 6 and the runs start at 10.
    put32(b, uint32_t(words * (bits == 8 ? 1 : bits == 16 ? 2 : 4)));
    append(b, runs);
    return b;
}

// The body has a length for each of the MIDI_TRACKS tracks, so the unused ones get 0. The
// divisions are at offset 0, the first track's length at 2 and its bytes at 6.
Bytes midi_with_track(unsigned divisions, const Bytes& track)
{
    Bytes b;
    put16(b, divisions);
    put32(b, uint32_t(track.size()));
    append(b, track);
    for (int t = 1; t < MIDI_TRACKS; t++)
        put32(b, 0);
    return b;
}

Bytes bytes(size_t n, unsigned char value) { return Bytes(n, value); }

uint32_t get32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

void set32(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

DatafileFixture in_unused_slot(const std::string& name, const Bytes& object)
{
    const int slot = unused_slot();
    // With a spare index the object takes that place and the table keeps its length. Without one
    // it is appended, and the file counts one object more than the table.
    if (slot < OBJ_COUNT)
        return {name, resource_file({{slot, object}})};
    std::vector<Bytes> objects = resource_objects();
    objects.push_back(object);
    return {name, dat_file(objects)};
}

// The smallest object of each kind the checks after loading accept for a row:
// maps the size of the field (packed, so the file stays small; the ground map
// with a wall along row 40), fonts under their own names.
Bytes object_for(const ObjectRow& row)
{
    switch (row.kind) {
    case KIND_SAMPLE: return dat_object(DAT_SAMPLE, sample_body(8, 22050, 64));
    case KIND_PALETTE: return dat_object(DAT_PALETTE, palette_body());
    case KIND_FONT: return cat({dat_property("NAME", row.name), dat_object(DAT_FONT, font_body(1, 32, 126, 6, 9))});
    case KIND_MUSIC: return dat_object(DAT_MIDI, midi_body());
    case KIND_PICTURE:
        break;
    }
    if (row.use != USE_MAP)
        return dat_object(DAT_BITMAP, bitmap_body(8, 4, 5));
    const bool ground = row.index == OBJ_GROUND_MAP;
    Bytes map = bitmap_body(8, FIELD_W, FIELD_H);
    std::fill(map.begin() + 6, map.end(), uint8_t(ground ? 0 : 6));
    // The pixels start at offset 6, after depth, width and height, so row 40 starts at 6 + FIELD_W
    // * 40. The fill covers columns 40 to 279; in a field narrower than 280 it would run on into
    // the next row.
    if (ground)
        std::fill(map.begin() + 6 + FIELD_W * 40 + 40, map.begin() + 6 + FIELD_W * 40 + 280, uint8_t(5));
    return dat_packed_object(DAT_BITMAP, map);
}

}  // namespace

void put_le16(Bytes& b, unsigned v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put_le32(Bytes& b, uint32_t v)
{
    put_le16(b, v & 0xFFFF);
    put_le16(b, v >> 16);
}

// id must have at least four characters, since four are read unchecked. The text length is at
// offset 8 and the text has no terminator, so a chunk is 12 bytes plus the text.
Bytes dat_property(const char* id, const std::string& text)
{
    Bytes b;
    put32(b, DAT_PROPERTY);
    put32(b, DAT_ID(id[0], id[1], id[2], id[3]));
    put32(b, uint32_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// The fields are written as given and never compared with the body, which lets a fixture lie about
// either size. Type is at offset 0, stored size at 4, unpacked size at 8 and the body at 12. A
// property header has the same three-field shape, so broken_datafiles builds bad properties with
// this too.
Bytes dat_object_sized(uint32_t type, long stored, long size, const Bytes& body)
{
    Bytes b;
    put32(b, type);
    put32(b, uint32_t(stored));
    put32(b, uint32_t(size));
    append(b, body);
    return b;
}

Bytes dat_object(uint32_t type, const Bytes& body)
{
    return dat_object_sized(type, long(body.size()), long(body.size()), body);
}

// The minus sign is what marks a body as packed: one of 1606 bytes has -1606 as its unpacked size,
// after its packed length.
Bytes dat_packed_object(uint32_t type, const Bytes& body)
{
    Bytes packed = lzss_pack(body);
    return dat_object_sized(type, long(packed.size()), -long(body.size()), packed);
}

Bytes dat_nested(const std::vector<Bytes>& objects)
{
    Bytes b;
    put32(b, uint32_t(objects.size()));
    for (const Bytes& o : objects)
        append(b, o);
    return b;
}

// The two marks take eight bytes, so the count is at offset 8 and the first object at 12.
Bytes dat_file(const std::vector<Bytes>& objects)
{
    Bytes b = {'s', 'l', 'h', '.', 'A', 'L', 'L', '.'};
    append(b, dat_nested(objects));
    return b;
}

// Only "slh." is replaced; "ALL." goes into the packed stream with the rest. The input must be an
// unpacked file of at least four bytes.
Bytes dat_packed_file(const Bytes& file)
{
    Bytes b = {'s', 'l', 'h', '!'};
    append(b, lzss_pack(Bytes(file.begin() + 4, file.end())));
    return b;
}

Bytes bitmap_body(int bits, int w, int h)
{
    Bytes b;
    put16(b, unsigned(bits));
    put16(b, w);
    put16(b, h);
    // Depth 32 falls to the last case and takes 3 bytes a pixel, as 24 does; only -32, with alpha,
    // takes 4. A 3 by 2 picture has 18 bytes of pixels at 32 and 24 at -32.
    int pixel = bits == 8 ? 1 : bits == 15 || bits == 16 ? 2 : bits == -32 ? 4 : 3;
    for (int i = 0; i < w * h * pixel; i++)
        b.push_back(uint8_t(i % 7));
    return b;
}

// The depth is at offset 4, the first character at 5, the last at 9 and the glyphs from 13. A
// range begins at offset 4, so fixtures with several ranges cut the first four bytes off a second
// body, append the rest and correct the count at offset 3.
Bytes font_body(int depth, long first, long last, int w, int h)
{
    Bytes b;
    put16(b, 0);   // the current format
    put16(b, 1);   // one range
    b.push_back(uint8_t(depth));
    put32(b, uint32_t(first));
    put32(b, uint32_t(last));
    // Both mono depths put eight pixels in a byte and round each row up: a glyph 9 by 3 takes 2 *
    // 3 = 6 bytes. Any other depth gets one byte a pixel.
    bool mono = depth == 1 || depth == 255;
    for (long c = first; c <= last; c++) {
        put16(b, w);
        put16(b, h);
        append(b, bytes(mono ? (w + 7) / 8 * h : w * h, mono ? 0x5A : 1));
    }
    return b;
}

Bytes sample_body(int bits, unsigned freq, uint32_t length)
{
    Bytes b;
    put16(b, unsigned(bits));
    put16(b, freq);
    put32(b, length);
    // A negative depth means stereo, and length counts frames, not bytes: -8 with a length of 10
    // gives 2 * 1 * 10 = 20 bytes. The length field is at offset 4.
    size_t frame = (bits < 0 ? 2 : 1) * ((bits < 0 ? -bits : bits) / 8);
    append(b, bytes(length * frame, 0x80));
    return b;
}

// The track is 12 bytes long, which puts the second track's length at 2 + 4 + 12 = 18; a broken
// fixture depends on that.
Bytes midi_body()
{
    // A note on, a beat, the note off, the end of the track.
    return midi_with_track(96, {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
}

// Four bytes an entry, the last a filler, with no component past 63. Entry 100 is 36, 25, 27, 0,
// and its green is at 4 * 100 + 1 = 401, the byte one broken palette sets to 64.
Bytes palette_body()
{
    Bytes b;
    for (int i = 0; i < PAL_SIZE; i++)
        b.insert(b.end(), {uint8_t(i % 64), uint8_t(i / 4), uint8_t(63 - i % 64), 0});
    return b;
}

int unused_slot()
{
    for (int i = 0; i < OBJ_COUNT; i++)
        if (obj_is_spare(i))
            return i;
    return OBJ_COUNT;
}

std::vector<Bytes> resource_objects()
{
    std::vector<Bytes> objects;
    // Position in the vector is the table index, so a spare gets an object as well; leaving it out
    // would shift all the later ones.
    for (int i = 0; i < OBJ_COUNT; i++)
        objects.push_back(obj_is_spare(i) ? dat_object(DAT_DATA, {1, 2, 3}) : object_for(object_row(i)));
    return objects;
}

Bytes resource_file(const std::vector<std::pair<int, Bytes>>& replaced)
{
    std::vector<Bytes> objects = resource_objects();
    // The index must be inside the table, since it is not checked. If one comes twice, the last
    // pair wins.
    for (const auto& r : replaced)
        objects[r.first] = r.second;
    return dat_file(objects);
}

std::vector<DatafileFixture> sound_datafiles()
{
    std::vector<DatafileFixture> files = {
        {"tiny-resource-file", resource_file()},
        {"tiny-resource-file-packed-whole", dat_packed_file(resource_file())},
    };
    std::vector<Bytes> all_packed;
    for (const Bytes& o : resource_objects()) {
        // Past the property a font carries, the object's header: type, stored and unpacked size.
        size_t at = o[0] == 'p' ? 12 + get32(o, 8) : 0;
        // One property at most is stepped over, as object_for writes no more. Behind a name of
        // four letters the object starts at 12 + 4 = 16 and its body at 28.
        Bytes body(o.begin() + at + 12, o.end());
        // The maps come packed already, which the negative size shows. Packing them again would
        // leave a packed stream where the picture should be.
        bool packed = int32_t(get32(o, at + 8)) < 0;
        all_packed.push_back(packed ? o : cat({Bytes(o.begin(), o.begin() + at), dat_packed_object(get32(o, at), body)}));
    }
    files.push_back({"tiny-resource-file-packed-objects", dat_file(all_packed)});

    // A fixture name with one finished object, header included. Each goes into a resource file of
    // its own, so a failure points to a single kind.
    struct Kind {
        const char* name;
        Bytes object;
    } kinds[] = {
        {"bitmap-8", dat_object(DAT_BITMAP, bitmap_body(8, 3, 2))},
        {"bitmap-15", dat_object(DAT_BITMAP, bitmap_body(15, 3, 2))},
        {"bitmap-16", dat_object(DAT_BITMAP, bitmap_body(16, 3, 2))},
        {"bitmap-24", dat_object(DAT_BITMAP, bitmap_body(24, 3, 2))},
        {"bitmap-32", dat_object(DAT_BITMAP, bitmap_body(32, 3, 2))},
        {"bitmap-32-alpha", dat_object(DAT_BITMAP, bitmap_body(-32, 3, 2))},
        {"bitmap-largest", dat_packed_object(DAT_BITMAP, bitmap_body(8, 4096, 2))},
        {"rle-sprite-8", dat_object(DAT_RLE_SPRITE, rle_body(8, 5, 3))},
        {"rle-sprite-16", dat_object(DAT_RLE_SPRITE, rle_body(16, 5, 3))},
        {"rle-sprite-32", dat_object(DAT_RLE_SPRITE, rle_body(32, 5, 3))},
        {"compiled-sprite", dat_object(DAT_C_SPRITE, bitmap_body(8, 4, 4))},
        {"mode-x-sprite", dat_object(DAT_XC_SPRITE, bitmap_body(16, 4, 4))},
        {"font-mono", dat_object(DAT_FONT, font_body(1, 32, 40, 9, 3))},
        {"font-colour", dat_object(DAT_FONT, font_body(8, 0x100, 0x17F, 3, 4))},
        {"font-two-ranges", dat_object(DAT_FONT, [] {
             Bytes b = font_body(255, 65, 66, 8, 8);
             b[3] = 2;   // two ranges: the second appended below
             b.push_back(1);
             put32(b, 300);
             put32(b, 300);
             put16(b, 0);   // an empty glyph
             put16(b, 0);
             return b;
         }())},
        {"sample-8-stereo", dat_object(DAT_SAMPLE, sample_body(-8, 11025, 10))},
        {"sample-16", dat_object(DAT_SAMPLE, sample_body(16, 44100, 10))},
        {"midi", dat_object(DAT_MIDI, midi_body())},
        {"midi-running-status-sysex-tempo", dat_object(DAT_MIDI, midi_with_track(480, {
             0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,     // tempo
             0x00, 0xF0, 0x02, 0x7E, 0xF7,                 // sysex
             0x00, 0xC0, 5, 0x10, 0x90, 64, 90, 0x10, 65, 90,   // program, notes by running status
             0x83, 0x00, 0xB0, 7, 100,                     // a long delta, a controller
             0x00, 0xFF, 0x2F, 0x00}))},
        {"palette", dat_object(DAT_PALETTE, palette_body())},
        {"plain-data", dat_object(DAT_ID('W', 'H', 'A', 'T'), {9})},
        {"named-with-properties", cat({dat_property("NAME", "THING"), dat_property("ORIG", ""),
                                       dat_object(DAT_DATA, {1})})},
        {"nested-file", dat_object(DAT_FILE, dat_nested({
             dat_object(DAT_BITMAP, bitmap_body(8, 2, 2)),
             dat_packed_object(DAT_SAMPLE, sample_body(8, 8000, 100)),
             dat_object(DAT_FILE, dat_nested({dat_object(DAT_FONT, font_body(1, 32, 33, 4, 4))})),
             dat_object(DAT_FILE, dat_nested({})),
         }))},
        {"packed-nested-file", dat_packed_object(DAT_FILE, dat_nested({
             dat_packed_object(DAT_MIDI, midi_body()),
             dat_object(DAT_PALETTE, palette_body()),
         }))},
    };
    for (const Kind& k : kinds)
        files.push_back(in_unused_slot(k.name, k.object));
    // More objects than the game uses.
    std::vector<Bytes> more = resource_objects();
    more.push_back(dat_object(DAT_DATA, {1}));
    files.push_back({"one-object-more-than-the-table", dat_file(more)});
    return files;
}

std::vector<DatafileFixture> broken_datafiles()
{
    std::vector<DatafileFixture> files;
    auto add = [&](const std::string& name, const Bytes& object) { files.push_back(in_unused_slot(name, object)); };
    // add leaves loads false and uses a place the game never reads; add_at is for faults that
    // depend on the slot, and states loads itself.
    auto add_at = [&](const std::string& name, int slot, const Bytes& object, bool loads) {
        files.push_back({name, resource_file({{slot, object}}), loads});
    };
    const Bytes bitmap = bitmap_body(8, 3, 2);

    // Headers and sizes.
    add("unpacked-size-one-more", dat_object_sized(DAT_BITMAP, long(bitmap.size()), long(bitmap.size()) + 1, bitmap));
    add("unpacked-size-one-less", dat_object_sized(DAT_BITMAP, long(bitmap.size()), long(bitmap.size()) - 1, bitmap));
    add("stored-size-differs", dat_object_sized(DAT_BITMAP, long(bitmap.size()) + 4, long(bitmap.size()), bitmap));
    // One pixel wider than the sound fixture bitmap-largest, so the pair pins the limit from both
    // sides.
    add("bitmap-wider-than-the-limit", dat_packed_object(DAT_BITMAP, bitmap_body(8, 4097, 1)));
    add("object-over-the-limit", dat_object_sized(DAT_DATA, 0x7FFFFFFF, 0x7FFFFFFF, {1, 2}));
    add("type-is-the-end-mark", dat_object(uint32_t(DAT_END), {1}));
    add("empty-plain-data", dat_object(DAT_DATA, {}));
    // Here dat_object_sized writes a property header: DAT_NAME lands in the id field and -1,
    // stored as 0xFFFFFFFF, in the text length.
    add("property-negative-length", cat({dat_object_sized(DAT_PROPERTY, DAT_NAME, -1, {}), dat_object(DAT_DATA, {1})}));
    add("property-past-the-end", cat({dat_object_sized(DAT_PROPERTY, DAT_NAME, 0x7FFFFF00, {})}));
    add("properties-past-the-limit", [] {
        Bytes b;
        for (int i = 0; i < 65; i++)
            append(b, dat_property("NOTE", "x"));
        return cat({b, dat_object(DAT_DATA, {1})});
    }());

    // Bitmaps.
    add("bitmap-depth-12", dat_object(DAT_BITMAP, [&] { Bytes b = bitmap; b[1] = 12; return b; }()));
    add("bitmap-depth-4", dat_object(DAT_BITMAP, [&] { Bytes b = bitmap; b[1] = 4; return b; }()));
    add("bitmap-depth-minus-8", dat_object(DAT_BITMAP, [&] { Bytes b = bitmap; b[0] = 0xFF; b[1] = 0xF8; return b; }()));
    // Depth -32 and both sides 0xFFFF. Read as unsigned, 65535 * 65535 * 4 is far past 32 bits;
    // read as signed, -1 * -1 * 4 is only 4.
    add("bitmap-size-overflows", dat_object(DAT_BITMAP, [&] { Bytes b = bitmap; b[0] = 0xFF; b[1] = 0xE0; b[2] = b[3] = b[4] = b[5] = 0xFF; return b; }()));
    // 0x2710 is 10000 and all 10000 pixels are there, so the sizes agree and only the width is out
    // of bounds.
    add("bitmap-absurd-width", dat_object(DAT_BITMAP, cat({Bytes{0, 8, 0x27, 0x10, 0, 1}, bytes(10000, 1)})));
    add("pictures-to-convert-past-the-budget", dat_packed_object(DAT_BITMAP, bitmap_body(16, 4096, 257)));
    add("bitmap-no-width", dat_object(DAT_BITMAP, Bytes{0, 8, 0, 0, 0, 5}));
    add("bitmap-body-short", dat_object(DAT_BITMAP, Bytes(bitmap.begin(), bitmap.end() - 1)));
    add("bitmap-body-long", dat_object(DAT_BITMAP, cat({bitmap, {0}})));
    add("compiled-sprite-body-short", dat_object(DAT_C_SPRITE, Bytes(bitmap.begin(), bitmap.end() - 2)));
    // Byte 9 is the low byte of the size field: 42 becomes 40 while the runs still need 42.
    add("rle-runs-past-the-size", dat_object(DAT_RLE_SPRITE, [] { Bytes b = rle_body(16, 5, 3); b[9] -= 2; return b; }()));
    // Byte 11 is the first line's run length. After one skipped pixel, a run of 5 ends at column 6
    // in a sprite 5 wide.
    add("rle-run-past-the-width", dat_object(DAT_RLE_SPRITE, [] { Bytes b = rle_body(8, 5, 3); b[11] = 5; return b; }()));
    add("rle-no-end-of-line", dat_object(DAT_RLE_SPRITE, [] { Bytes b = rle_body(8, 5, 3); b.back() = 1; return b; }()));

    // Fonts.
    add("font-zero-ranges", dat_object(DAT_FONT, Bytes{0, 0, 0, 0}));
    add("font-reversed-range", dat_object(DAT_FONT, [] { Bytes b = font_body(1, 32, 33, 4, 4); set32(b, 9, 31); return b; }()));
    add("font-negative-range", dat_object(DAT_FONT, [] { Bytes b = font_body(1, 32, 33, 4, 4); set32(b, 5, 0xFFFFFFF0); return b; }()));
    add("font-huge-range", dat_object(DAT_FONT, [] { Bytes b = font_body(1, 32, 33, 4, 4); set32(b, 9, 0x7FFFFFFF); return b; }()));
    add("font-glyph-too-wide", dat_object(DAT_FONT, font_body(1, 65, 65, 40000, 1)));
    add("font-colour-glyph-empty", dat_object(DAT_FONT, font_body(8, 65, 66, 0, 5)));
    // A glyph takes 8 bytes here, 4 of header and 4 of rows, so the cut removes the ninth glyph
    // and two bytes of the eighth.
    add("font-glyphs-missing", dat_object(DAT_FONT, [] { Bytes b = font_body(1, 32, 40, 4, 4); b.resize(b.size() - 10); return b; }()));
    add("font-colour-depth-16", dat_object(DAT_FONT, font_body(16, 65, 66, 2, 2)));
    add("font-mono-then-colour", dat_object(DAT_FONT, [] {
            Bytes b = font_body(1, 65, 65, 8, 1);
            b[3] = 2;
            Bytes colour = font_body(8, 66, 66, 1, 1);
            append(b, Bytes(colour.begin() + 4, colour.end()));
            return b;
        }()));
    add("font-too-many-ranges", dat_object(DAT_FONT, [] {
            Bytes b = {0, 0, 1, 1};   // 257 ranges of one glyph each
            for (int i = 0; i < 257; i++) {
                Bytes range = font_body(1, 65 + i, 65 + i, 1, 1);
                append(b, Bytes(range.begin() + 4, range.end()));
            }
            return b;
        }()));
    add("font-old-fixed-format", dat_object(DAT_FONT, cat({Bytes{0, 8}, bytes(224 * 8, 0)})));
    // The first entry is 0, 0, 63, 0, which a font reader takes as format 0 with 0x3F00, or 16128,
    // ranges.
    add("palette-retyped-as-font", dat_object(DAT_FONT, palette_body()));
    add_at("palette-slot-retyped-as-font", OBJ_PALETTE, dat_object(DAT_FONT, palette_body()), false);

    // Samples and music.
    add("sample-length-huge", dat_object(DAT_SAMPLE, [] { Bytes b = sample_body(16, 22050, 4); set32(b, 4, 0x7FFFFFFF); return b; }()));
    add("sample-length-short", dat_object(DAT_SAMPLE, [] { Bytes b = sample_body(8, 22050, 4); set32(b, 4, 5); return b; }()));
    add("sample-24-bits", dat_object(DAT_SAMPLE, sample_body(24, 22050, 4)));
    add("sample-rate-zero", dat_object(DAT_SAMPLE, sample_body(8, 0, 4)));
    add("midi-track-length-huge", dat_object(DAT_MIDI, [] { Bytes b = midi_body(); set32(b, 2, 0x7FFFFFF0); return b; }()));
    // Offset 18 is the second track's length, -2 when read as signed; the first track stays good.
    add("midi-track-length-negative", dat_object(DAT_MIDI, [] { Bytes b = midi_body(); set32(b, 2 + 4 + 12, 0xFFFFFFFE); return b; }()));
    add("midi-no-divisions", dat_object(DAT_MIDI, [] { Bytes b = midi_body(); b[0] = b[1] = 0; return b; }()));
    add("midi-no-end-of-track", dat_object(DAT_MIDI, midi_with_track(96, {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0})));
    add("midi-program-past-the-table", dat_object(DAT_MIDI, midi_with_track(96, {0x00, 0xC0, 200, 0x60, 0xFF, 0x2F, 0x00})));
    add("midi-data-before-any-status", dat_object(DAT_MIDI, midi_with_track(96, {0x00, 60, 100, 0x60, 0xFF, 0x2F, 0x00})));
    // The sysex claims 0x7F, or 127, bytes where five follow.
    add("midi-sysex-past-the-end", dat_object(DAT_MIDI, midi_with_track(96, {0x00, 0xF0, 0x7F, 1, 0x60, 0xFF, 0x2F, 0x00})));
    add("midi-short-tempo", dat_object(DAT_MIDI, midi_with_track(96, {0x00, 0xFF, 0x51, 0x01, 0x07, 0x60, 0xFF, 0x2F, 0x00})));
    add("midi-takes-no-time", dat_object(DAT_MIDI, midi_with_track(96, {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00})));
    add("midi-no-tracks", dat_object(DAT_MIDI, midi_with_track(96, {})));
    add("palette-colour-past-63", dat_object(DAT_PALETTE, [] { Bytes b = palette_body(); b[401] = 64; return b; }()));
    add("palette-255-colours", dat_object(DAT_PALETTE, [] { Bytes b = palette_body(); b.resize(b.size() - 4); return b; }()));

    // Packed objects.
    Bytes packed = dat_packed_object(DAT_BITMAP, bitmap_body(8, 40, 40));
    // The stored size is corrected after the cut, less the 12 bytes of header, so header and file
    // agree and only unpacking can show that the stream ends early.
    add("packed-stream-cut", [&] { Bytes b = packed; b.resize(b.size() - 3); set32(b, 4, uint32_t(b.size() - 12)); return b; }());
    add("packed-stream-overwritten", [&] { Bytes b = packed; std::fill(b.begin() + 12, b.end(), 0xFF); return b; }());
    // The real body has 6 + 1600 = 1606 bytes; the header now says -1607, one more than the stream
    // yields.
    add("packed-size-one-more", [&] { Bytes b = packed; set32(b, 8, uint32_t(-long(bitmap_body(8, 40, 40).size()) - 1)); return b; }());
    add("packed-stored-size-one-more", [&] { Bytes b = packed; set32(b, 4, uint32_t(b.size() - 11)); b.push_back(0); return b; }());

    // Copies from the unpacker's ring before its last 18 bytes are written: they
    // unpack to whatever the heap held, differently each time.
    add("packed-stream-reads-the-unset-ring", dat_object_sized(DAT_DATA, 3, -18, {0x00, 0xFA, 0xFF}));
    // The first byte holds flags, lowest bit first: 1 for a plain byte, 0 for a copy given by two
    // bytes. FB FF means ring position 0xFFB, 4091, and length 15 + 3 = 18. The fixture above is a
    // lone copy from 4090; this one has the plain 7 before its copy.
    add("packed-stream-reads-the-unset-ring-late", dat_object_sized(DAT_DATA, 4, -18, {0x01, 7, 0xFB, 0xFF}));

    // Nested files.
    add("nested-object-broken", dat_object(DAT_FILE, dat_nested({dat_object(DAT_FONT, Bytes{0, 0, 0, 0})})));
    add("nested-count-too-high", dat_object(DAT_FILE, [] { Bytes b = dat_nested({dat_object(DAT_DATA, {1})}); b[3] = 2; return b; }()));
    add("nested-trailing-bytes", dat_object(DAT_FILE, cat({dat_nested({dat_object(DAT_DATA, {1})}), {0, 0}})));
    Bytes deep = dat_object(DAT_DATA, {1});
    // Six datafiles, one inside the other, around a plain object; the sound list goes two deep.
    for (int i = 0; i < 6; i++)
        deep = dat_object(DAT_FILE, dat_nested({deep}));
    add("nested-too-deep", deep);

    // Files the loader builds whole, which do not hold what the game draws with.
    add_at("text-font-without-digits", OBJ_TEXT_FONT, dat_object(DAT_FONT, font_body(1, 65, 90, 6, 9)), true);
    add_at("outline-font-too-tall", OBJ_OUTLINE_FONT, dat_object(DAT_FONT, font_body(1, 32, 126, 6, 100)), true);
    add_at("text-font-glyphs-no-width", OBJ_TEXT_FONT, dat_object(DAT_FONT, font_body(1, 32, 126, 0, 9)), true);
    add_at("palette-slot-plain-data", OBJ_PALETTE, dat_object(DAT_DATA, palette_body()), true);
    add_at("ground-map-too-narrow", OBJ_GROUND_MAP,
           dat_object(DAT_BITMAP, bitmap_body(8, FIELD_W - 1, FIELD_H)), true);
    add_at("music-slot-holds-a-sample", OBJ_MUSIC, dat_object(DAT_SAMPLE, sample_body(8, 8000, 10)), true);
    // The object is taken away before dat_file counts, so the count is right and the file is
    // whole, only too short for the table.
    files.push_back({"one-object-short-of-the-table", [] {
        std::vector<Bytes> objects = resource_objects();
        objects.pop_back();
        return dat_file(objects);
    }(), true});

    // Whole files.
    Bytes good = resource_file();
    files.push_back({"cut-in-half", Bytes(good.begin(), good.begin() + good.size() / 2)});
    // Offset 8 is the object count, behind both marks; 0xFFFFFFFF is -1 when read as signed.
    files.push_back({"count-negative", [&] { Bytes b = good; set32(b, 8, 0xFFFFFFFF); return b; }()});
    files.push_back({"count-huge", [&] { Bytes b = good; set32(b, 8, 0x7FFFFFFF); return b; }()});
    files.push_back({"old-format-magic", [&] { Bytes b = good; b[4] = 'A'; b[5] = 'L'; b[6] = 'L'; b[7] = 0; return b; }()});
    files.push_back({"no-file-mark", Bytes(good.begin() + 4, good.end())});
    files.push_back({"packed-whole-cut", [&] { Bytes b = dat_packed_file(good); b.resize(b.size() * 2 / 3); return b; }()});
    files.push_back({"packed-whole-flipped", [&] { Bytes b = dat_packed_file(good); for (size_t i = 100; i < b.size(); i += 997) b[i] ^= 0x55; return b; }()});
    // "ALL." as four plain bytes, then the object count copied from ring position
    // 4082, which the unpacker has not written yet.
    files.push_back({"packed-whole-reads-the-unset-ring", {'s', 'l', 'h', '!', 0x0F, 'A', 'L', 'L', '.', 0xF2, 0xF1}});
    files.push_back({"empty", {}});
    return files;
}

std::string describe(const ResourceVerdict& v)
{
    if (v.fault == RESOURCES_USABLE)
        return "usable";
    std::string what = resource_fault_name(v.fault);
    // A negative object means that the fault belongs to no single object, so there is no table
    // name to look up.
    if (v.object < 0)
        return what;
    return what + " at object " + std::to_string(v.object) + " (" + object_table_name(v.object) + ")";
}

bool operator==(const ResourceVerdict& a, const ResourceVerdict& b)
{
    return a.fault == b.fault && a.object == b.object;
}

// GoogleTest uses this operator to print a verdict when a comparison fails.
std::ostream& operator<<(std::ostream& out, const ResourceVerdict& v)
{
    return out << describe(v);
}
