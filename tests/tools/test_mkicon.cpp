// The game's icon: the defender on the battlements, whole, in the colours the game
// shows; enlarged by whole factors it stays crisp, scaled by any other factor it keeps
// the art's colours and coverage without dark fringes at its see-through edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "icon.h"
#include "palette.h"
#include "sprites.h"

namespace {

// Makes an image one row high with a column for each pixel listed, so a resampling case can be
// written out as plain r,g,b,a values.
Rgba row_of(std::initializer_list<std::array<uint8_t, 4>> pixels)
{
    Rgba img(int(pixels.size()), 1);
    int x = 0;
    for (const auto& p : pixels) {
        std::copy(p.begin(), p.end(), img.at(x++, 0));
    }
    return img;
}

// Gives a pixel as decimal text, so a failed comparison prints the four channels as numbers.
std::string rgba_at(const Rgba& img, int x, int y)
{
    const uint8_t* p = img.at(x, y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]);
}

// Adds up the alpha bytes alone: they sit at index 3 of each group of four, hence the start and
// the stride.
double alpha_sum(const Rgba& img)
{
    double sum = 0;
    for (size_t i = 3; i < img.px.size(); i += 4)
        sum += img.px[i];
    return sum;
}

TEST(IconArt, ShowsTheWholeDefenderAgainstOpenSkyOnSolidWall)
{
    Picture art = make_icon_art();
    ASSERT_EQ(art.w, ICON_ART_SIZE);
    ASSERT_EQ(art.h, ICON_ART_SIZE);
    // None of the defender is cut off: his picture appears pixel for pixel.
    Picture player = make_player();
    // Only the row is searched for below. The column is fixed here, so art that moves the defender
    // off centre by even one column fails the test.
    int left = ICON_ART_SIZE / 2 - player.w / 2;
    int found = -1;
    // Tries one row after another, stopping at the first match. If the picture is taller than the
    // art the loop never runs, and found stays -1.
    for (int top = 0; top + player.h <= art.h && found < 0; top++) {
        bool all = true;
        // Clear pixels of the defender match anything, since sky or wall may show through them.
        // One wrong pixel ends both loops for this row.
        for (int y = 0; y < player.h && all; y++)
            for (int x = 0; x < player.w && all; x++)
                all = player.at(x, y) == COLOR_CLEAR || art.at(left + x, top + y) == player.at(x, y);
        if (all)
            found = top;
    }
    EXPECT_GE(found, 0) << "the defender is not whole in the icon";
    // Sky over the top corners, masonry along the whole bottom row.
    EXPECT_EQ(art.at(0, 0), COLOR_CLEAR);
    EXPECT_EQ(art.at(art.w - 1, 0), COLOR_CLEAR);
    for (int x = 0; x < art.w; x++) {
        SCOPED_TRACE(x);
        EXPECT_NE(art.at(x, art.h - 1), COLOR_CLEAR);
    }
}

TEST(IconColours, AreThePaletteAsTheLibraryWidensIt)
{
    Palette pal;
    // Palette parts run from 0 to 63. Widening shifts left by two and fills the low bits from the
    // top ones: 32 gives 128 + 2 = 130, 47 gives 188 + 2 = 190, and 63 reaches the full 255.
    const uint8_t six[4][3] = {{0, 0, 0}, {32, 63, 0}, {1, 16, 47}, {63, 63, 63}};
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++)
            pal.rgb[i][k] = six[i][k];
    Picture p(4, 1);
    for (int i = 0; i < 4; i++)
        p.at(i, 0) = uint8_t(i);
    Rgba img = to_rgba(p, pal);
    // Entry 0 is the see-through colour, so it alone gets alpha 0; the others are opaque.
    const char* expected[] = {"0,0,0,0", "130,255,0,255", "4,65,190,255", "255,255,255,255"};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rgba_at(img, i, 0), expected[i]);
    }
}

TEST(IconResample, WeighsEachSourcePixelByTheAreaAndAlphaItCovers)
{
    struct Case {
        const char* what;
        Rgba src;
        int w;
        const char* expected;   // the output pixels, "r,g,b,a" joined by " "
    };
    // Alpha is averaged by area, colour by area times alpha. In the third case alpha is (128 +
    // 255) / 2 = 191.5, rounded to 192, and colour is (100 * 128 + 200 * 255) / 383, rounded to
    // 167. In three to two, each output pixel spans one and a half source pixels, so the first is
    // (0 + 90 / 2) / 1.5 = 30. With no alpha at all there is no weight to divide by, and the
    // colour comes out as 0.
    const Case cases[] = {
        {"a see-through neighbour thins the colour, never darkens it",
         row_of({{200, 40, 10, 255}, {0, 0, 0, 0}}), 1, "200,40,10,128"},
        {"two opaque colours mix half and half",
         row_of({{200, 40, 10, 255}, {0, 100, 50, 255}}), 1, "100,70,30,255"},
        {"a half-covered pixel counts half",
         row_of({{100, 100, 100, 128}, {200, 200, 200, 255}}), 1, "167,167,167,192"},
        {"three to two: thirds of the middle pixel go each way",
         row_of({{0, 0, 0, 255}, {90, 90, 90, 255}, {180, 180, 180, 255}}), 2,
         "30,30,30,255 150,150,150,255"},
        {"all see-through stays see-through",
         row_of({{9, 9, 9, 0}, {9, 9, 9, 0}}), 1, "0,0,0,0"},
        {"one to three repeats the pixel",
         row_of({{7, 8, 9, 255}}), 3, "7,8,9,255 7,8,9,255 7,8,9,255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rgba out = resample(c.src, c.w, 1);
        ASSERT_EQ(out.w, c.w);
        ASSERT_EQ(out.h, 1);
        std::string got;
        for (int x = 0; x < out.w; x++)
            got += (x ? " " : "") + rgba_at(out, x, 0);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(Icon, WholeEnlargementsCopyEveryPixelOfTheArt)
{
    Rgba art = make_icon(ICON_ART_SIZE);
    for (int k : {2, 4, 8}) {
        SCOPED_TRACE(k);
        Rgba big = make_icon(ICON_ART_SIZE * k);
        ASSERT_EQ(big.w, ICON_ART_SIZE * k);
        // Wrong pixels are counted rather than reported singly, so a failure gives one number and
        // not thousands of messages.
        int differ = 0;
        for (int y = 0; y < big.h; y++)
            for (int x = 0; x < big.w; x++)
                differ += rgba_at(big, x, y) != rgba_at(art, x / k, y / k);
        EXPECT_EQ(differ, 0);
    }
}

TEST(Icon, EverySizeCoversAsMuchOfItsSquareAsTheArt)
{
    Rgba art = make_icon(ICON_ART_SIZE);
    // Dividing by the number of pixels gives the mean alpha, which can be compared between icons
    // of different sizes.
    double art_cover = alpha_sum(art) / (ICON_ART_SIZE * ICON_ART_SIZE);
    for (int size : {16, 24, 48}) {
        SCOPED_TRACE(size);
        Rgba img = make_icon(size);
        ASSERT_EQ(img.w, size);
        ASSERT_EQ(img.h, size);
        // Each pixel's alpha is rounded once: at most half a step each.
        EXPECT_NEAR(alpha_sum(img) / (size * size), art_cover, 0.5);
    }
}

}  // namespace
