#include "ico.h"

#include "little_endian.h"

namespace {

const int DIR_HEADER = 6;
const int DIR_ENTRY = 16;
const int BITMAP_HEADER = 40;

// Mask rows are whole 32-bit words.
int mask_stride(int w)
{
    return (w + 31) / 32 * 4;
}

uint32_t image_bytes(const Rgba& img)
{
    return uint32_t(BITMAP_HEADER + img.w * img.h * 4 + mask_stride(img.w) * img.h);
}

// A bitmap as an icon stores it: its header gives twice the height (colour and
// mask one above the other), rows run bottom to top.
void put_image(std::vector<uint8_t>& out, const Rgba& img)
{
    put32le(out, BITMAP_HEADER);
    put32le(out, uint32_t(img.w));
    put32le(out, uint32_t(img.h * 2));
    put16le(out, 1);   // planes
    put16le(out, 32);  // bits a pixel
    put32le(out, 0);   // uncompressed
    put32le(out, uint32_t(img.w * img.h * 4 + mask_stride(img.w) * img.h));
    for (int k = 0; k < 4; k++)
        put32le(out, 0);  // resolution and palette: unused
    for (int y = img.h - 1; y >= 0; y--)
        for (int x = 0; x < img.w; x++) {
            const uint8_t* p = img.at(x, y);
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    for (int y = img.h - 1; y >= 0; y--) {
        std::vector<uint8_t> row(size_t(mask_stride(img.w)), 0);
        for (int x = 0; x < img.w; x++)
            if (img.at(x, y)[3] == 0)
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
}

}  // namespace

std::vector<uint8_t> ico_bytes(const std::vector<Rgba>& images)
{
    std::vector<uint8_t> out;
    put16le(out, 0);
    put16le(out, 1);  // an icon, not a cursor
    put16le(out, uint32_t(images.size()));
    uint32_t offset = uint32_t(DIR_HEADER + DIR_ENTRY * images.size());
    for (const Rgba& img : images) {
        // 256 does not fit a byte: the format writes it as 0.
        out.push_back(uint8_t(img.w & 0xff));
        out.push_back(uint8_t(img.h & 0xff));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16le(out, 1);
        put16le(out, 32);
        put32le(out, image_bytes(img));
        put32le(out, offset);
        offset += image_bytes(img);
    }
    for (const Rgba& img : images)
        put_image(out, img);
    return out;
}
