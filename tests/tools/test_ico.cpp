// The Windows icon file: a directory of the sizes Windows asks for, each image the
// game's icon at that size, its rows bottom to top in blue-green-red-alpha order, with
// a mask set exactly where the icon is see-through, as Windows' own reader expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ico.h"

namespace {

uint32_t le(const std::vector<uint8_t>& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int k = n - 1; k >= 0; k--)
        v = v << 8 | b.at(at + size_t(k));
    return v;
}

// One image of an icon file, read back as Windows reads it.
struct Entry {
    int w = 0, h = 0;
    Rgba pixels;
    int mask_mismatches = 0;  // mask bits that disagree with the alpha
};

// Reads every image; a failed expectation names the entry that broke it.
std::vector<Entry> read_ico(const std::vector<uint8_t>& b)
{
    std::vector<Entry> out;
    EXPECT_EQ(le(b, 0, 2), 0u);
    EXPECT_EQ(le(b, 2, 2), 1u) << "not an icon";
    const size_t count = le(b, 4, 2);
    size_t next = 6 + 16 * count;
    for (size_t i = 0; i < count; i++) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const size_t e = 6 + 16 * i;
        Entry img;
        img.w = b.at(e) ? b.at(e) : 256;
        img.h = b.at(e + 1) ? b.at(e + 1) : 256;
        EXPECT_EQ(le(b, e + 4, 2), 1u) << "planes";
        EXPECT_EQ(le(b, e + 6, 2), 32u) << "bits a pixel";
        const size_t bytes = le(b, e + 8, 4), at = le(b, e + 12, 4);
        EXPECT_EQ(at, next) << "the images follow the directory and each other without gaps";
        next = at + bytes;
        EXPECT_EQ(le(b, at, 4), 40u) << "bitmap header size";
        EXPECT_EQ(int(le(b, at + 4, 4)), img.w);
        EXPECT_EQ(int(le(b, at + 8, 4)), 2 * img.h) << "colour and mask, one above the other";
        EXPECT_EQ(le(b, at + 14, 2), 32u);
        EXPECT_EQ(le(b, at + 16, 4), 0u) << "uncompressed";
        const size_t stride = size_t(img.w + 31) / 32 * 4;
        EXPECT_EQ(bytes, 40 + size_t(img.w * img.h) * 4 + stride * size_t(img.h));
        img.pixels = Rgba(img.w, img.h);
        const size_t colour = at + 40, mask = colour + size_t(img.w * img.h) * 4;
        for (int y = 0; y < img.h; y++)
            for (int x = 0; x < img.w; x++) {
                const size_t row = size_t(img.h - 1 - y);
                const uint8_t* p = &b.at(colour + (row * size_t(img.w) + size_t(x)) * 4);
                uint8_t* o = img.pixels.at(x, y);
                o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = p[3];
                const bool masked = b.at(mask + row * stride + size_t(x) / 8) & (0x80 >> (x % 8));
                img.mask_mismatches += masked != (o[3] == 0);
            }
        out.push_back(img);
    }
    EXPECT_EQ(next, b.size()) << "the file ends with the last image";
    return out;
}

TEST(WindowsIcon, LaysOutASmallImageAsWindowsReadsIt)
{
    // 2 x 2: red top left, green half see-through bottom right, the rest see-through.
    Rgba img(2, 2);
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 128};
    std::copy(red, red + 4, img.at(0, 0));
    std::copy(green, green + 4, img.at(1, 1));
    const std::vector<uint8_t> b = ico_bytes({img});
    ASSERT_EQ(b.size(), 6u + 16 + 40 + 16 + 8);
    const std::vector<uint8_t> entry(b.begin() + 6, b.begin() + 22);
    EXPECT_EQ(entry, (std::vector<uint8_t>{2, 2, 0, 0, 1, 0, 32, 0, 64, 0, 0, 0, 22, 0, 0, 0}));
    // The bottom row first, each pixel blue, green, red, alpha.
    const std::vector<uint8_t> colour(b.begin() + 62, b.begin() + 78);
    EXPECT_EQ(colour, (std::vector<uint8_t>{0, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0}));
    // Mask rows of four bytes, bottom first, the leftmost pixel in the top bit.
    const std::vector<uint8_t> mask(b.begin() + 78, b.end());
    EXPECT_EQ(mask, (std::vector<uint8_t>{0x80, 0, 0, 0, 0x40, 0, 0, 0}));
}

TEST(WindowsIcon, TheBuildsFileHoldsTheGamesIconAtEverySizeWindowsAsksFor)
{
    std::ifstream in(KELM_BUILD_DIR "/kelm.ico", std::ios::binary);
    ASSERT_TRUE(in) << KELM_BUILD_DIR "/kelm.ico";
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<Entry> images = read_ico(file);
    const std::vector<int> sizes(std::begin(WINDOWS_ICON_SIZES), std::end(WINDOWS_ICON_SIZES));
    // The title bar, lists, the desktop and Explorer's large views, at 100%.
    for (int wanted : {16, 24, 32, 48, 256}) {
        SCOPED_TRACE(wanted);
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), wanted), sizes.end()) << "a size Windows asks for is missing";
    }
    ASSERT_EQ(images.size(), sizes.size());
    for (size_t i = 0; i < images.size(); i++) {
        SCOPED_TRACE(sizes[i]);
        ASSERT_EQ(images[i].w, sizes[i]);
        ASSERT_EQ(images[i].h, sizes[i]);
        EXPECT_TRUE(images[i].pixels.px == make_icon(sizes[i]).px) << "not the game's icon at this size";
        EXPECT_EQ(images[i].mask_mismatches, 0);
    }
}

}  // namespace
