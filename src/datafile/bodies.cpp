#include "datafile/scan.h"

namespace datafile_scan {

// Bytes of one pixel in a bitmap body, by the stored depth; 0 for a depth the
// scan does not take. A 32-bit picture is stored as r, g, b, plus alpha when its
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
bool conversion_ok(Scan& scan, int bits, unsigned w, unsigned h)
{
    if (bits != 8)
        scan.converted += long(w) * h;
    return scan.converted <= DATAFILE_MAX_CONVERTED;
}

// Bitmaps and compiled sprites (which the library builds from a bitmap body):
// depth, width, height and exactly the pixels these give.
bool check_bitmap(Reader& r, Scan& scan)
{
    int bits = r.sbe16();
    unsigned w = r.be16();
    unsigned h = r.be16();
    size_t pixel = pixel_bytes(bits);
    if (!r.ok || pixel == 0 || !side_ok(w, DATAFILE_MAX_SIDE) || !side_ok(h, DATAFILE_MAX_SIDE) ||
        !conversion_ok(scan, bits, w, h))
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
bool check_rle_sprite(Reader& r, Scan& scan)
{
    int bits = r.sbe16();
    unsigned w = r.be16();
    unsigned h = r.be16();
    long size = r.sbe32();
    if (!r.ok || pixel_bytes(bits) == 0 || !side_ok(w, DATAFILE_MAX_SIDE) || !side_ok(h, DATAFILE_MAX_SIDE) ||
        size <= 0 || size > DATAFILE_MAX_OBJECT || !conversion_ok(scan, bits, w, h))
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

}  // namespace datafile_scan
