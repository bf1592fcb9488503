/*
 * Packs pictures, palettes, sounds, music, fonts and text into datafile objects and joins these
 * into one file image. The object builders fill only the type, name and body; datafile_bytes adds
 * the name property and the sizes, so a body never holds its own length. put16 and put32 append to
 * the vector they are given, which makes the order of the calls the layout of the file. Nothing is
 * kept between calls.
 */
#include "datafile.h"

#include <cstdio>


namespace {

const uint32_t NOPACK_MAGIC = four_cc("slh.");
const uint32_t DAT_MAGIC = four_cc("ALL.");
const uint32_t PROP_MAGIC = four_cc("prop");
const uint32_t NAME_PROP = four_cc("NAME");
// Both ends are included, which makes 95 glyphs; the font holds them in this order, the space at
// index 0.
const int FIRST_CHAR = 32;
const int LAST_CHAR = 126;

// Every number in a datafile is big-endian, except 16-bit sample data.
void put16(std::vector<uint8_t>& out, int v)
{
    // Only the low 16 bits are kept: 44100 is 0xAC44 and goes out as AC, 44.
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

}  // namespace

DataObject bitmap_object(const std::string& name, const Picture& pic)
{
    DataObject obj{four_cc("BMP "), name, {}};
    // Bits per pixel; the pixels follow the size row by row, one byte each.
    put16(obj.body, 8);
    put16(obj.body, pic.w);
    put16(obj.body, pic.h);
    obj.body.insert(obj.body.end(), pic.px.begin(), pic.px.end());
    return obj;
}

DataObject palette_object(const std::string& name, const Palette& pal)
{
    DataObject obj{four_cc("PAL "), name, {}};
    for (const auto& c : pal.rgb) {
        obj.body.push_back(c[0]);
        obj.body.push_back(c[1]);
        obj.body.push_back(c[2]);
        // Filler that makes each colour four bytes long.
        obj.body.push_back(0);
    }
    return obj;
}

DataObject sample_object(const std::string& name, const Sound& sound)
{
    DataObject obj{four_cc("SAMP"), name, {}};
    put16(obj.body, 16);
    put16(obj.body, sound.freq);
    // Counted in samples, not bytes: each one takes two bytes below.
    put32(obj.body, uint32_t(sound.samples.size()));
    // The library keeps 16-bit samples unsigned and reads them little-endian.
    for (int16_t s : sound.samples) {
        // Moves silence from 0 to 32768, so -32768 becomes 0 and 32767 becomes 65535. put16 would
        // store the bytes the wrong way round here.
        uint16_t u = uint16_t(int(s) + 32768);
        obj.body.push_back(uint8_t(u));
        obj.body.push_back(uint8_t(u >> 8));
    }
    return obj;
}

DataObject midi_object(const std::string& name, const Music& music)
{
    const size_t MIDI_TRACKS = 32;
    DataObject obj{four_cc("MIDI"), name, {}};
    put16(obj.body, music.divisions);
    for (size_t t = 0; t < MIDI_TRACKS; t++) {
        if (t < music.tracks.size()) {
            put32(obj.body, uint32_t(music.tracks[t].size()));
            obj.body.insert(obj.body.end(), music.tracks[t].begin(), music.tracks[t].end());
        } else {
            // The body has no track count, so an unused slot still needs its zero length to keep
            // the reader in step.
            put32(obj.body, 0);
        }
    }
    return obj;
}

DataObject font_object(const std::string& name, const Font& font)
{
    DataObject obj{four_cc("FONT"), name, {}};
    put16(obj.body, 0);   // the range-based font layout
    put16(obj.body, 1);   // one range
    obj.body.push_back(1);   // mono
    put32(obj.body, FIRST_CHAR);
    put32(obj.body, LAST_CHAR);
    for (int c = FIRST_CHAR; c <= LAST_CHAR; c++) {
        const Picture& g = font.glyphs.at(size_t(c - FIRST_CHAR));
        put16(obj.body, g.w);
        put16(obj.body, g.h);
        // Rows start on a whole byte: a glyph 9 pixels wide takes 2 bytes a row.
        int stride = (g.w + 7) / 8;
        for (int y = 0; y < g.h; y++) {
            for (int b = 0; b < stride; b++) {
                uint8_t bits = 0;
                for (int i = 0; i < 8; i++) {
                    int x = b * 8 + i;
                    // The width test comes first, so padding bits stay 0 and no pixel past the
                    // right edge is read. The leftmost pixel is the highest bit.
                    if (x < g.w && g.at(x, y))
                        bits |= uint8_t(0x80 >> i);
                }
                obj.body.push_back(bits);
            }
        }
    }
    return obj;
}

DataObject data_object(const std::string& name, const std::string& text)
{
    return DataObject{four_cc("DATA"), name, std::vector<uint8_t>(text.begin(), text.end())};
}

std::vector<uint8_t> datafile_bytes(const std::vector<DataObject>& objects)
{
    std::vector<uint8_t> out;
    put32(out, NOPACK_MAGIC);
    put32(out, DAT_MAGIC);
    put32(out, uint32_t(objects.size()));
    for (const DataObject& obj : objects) {
        // Properties stand before the object they describe; an object without a name gets none.
        if (!obj.name.empty()) {
            put32(out, PROP_MAGIC);
            put32(out, NAME_PROP);
            put32(out, uint32_t(obj.name.size()));
            out.insert(out.end(), obj.name.begin(), obj.name.end());
        }
        put32(out, obj.type);
        put32(out, uint32_t(obj.body.size()));   // stored size
        put32(out, uint32_t(obj.body.size()));   // positive: not compressed
        out.insert(out.end(), obj.body.begin(), obj.body.end());
    }
    return out;
}

bool write_file(const char* path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it also flushes, so
    // a full disk may show only here.
    return std::fclose(f) == 0 && ok;
}
