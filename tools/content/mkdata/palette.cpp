/*
 * Builds the 256-entry colour table in 0..63 units and offers it as the maker for the palette's
 * row in the resource file. Single colours are set by index first, then each material's ramp is
 * blended from three key colours into its own run of indices. Every write goes through one helper
 * that rounds and limits the channels.
 */
#include "palette.h"
#include "resources.h"

#include <cmath>

namespace {

struct Rgb {
    double r, g, b;
};

void set(Palette& pal, int index, Rgb c)
{
    // Blended channels are fractions, so they are rounded to the nearest step and held to the
    // 0..63 that Palette stores: 27.67 becomes 28.
    auto clamp63 = [](double v) { return uint8_t(v < 0 ? 0 : v > 63 ? 63 : std::lround(v)); };
    pal.rgb[index][0] = clamp63(c.r);
    pal.rgb[index][1] = clamp63(c.g);
    pal.rgb[index][2] = clamp63(c.b);
}

// Shades pass through a middle colour, so a ramp's shadows can lean one way (cool,
// purple) and its lights another (warm), as painted pixel art does.
void ramp(Palette& pal, Ramp r, Rgb dark, Rgb mid, Rgb light)
{
    for (int i = 0; i < r.n; i++) {
        // A ramp of one shade would divide by zero here, so it takes the dark colour.
        double t = r.n == 1 ? 0.0 : double(i) / (r.n - 1);
        Rgb a = t < 0.5 ? dark : mid;
        Rgb b = t < 0.5 ? mid : light;
        // Each half of the ramp is stretched back to 0..1. With 11 shades, shade 5 has t = 0.5 and
        // is exactly mid; with 16, shades 7 and 8 fall either side of it.
        double u = t < 0.5 ? t * 2.0 : (t - 0.5) * 2.0;
        set(pal, r.base + i, {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u});
    }
}

}  // namespace

Palette make_palette()
{
    Palette pal;
    // Unused entries stay black; none of the pictures uses them.
    set(pal, COLOR_CLEAR, {0, 0, 0});
    set(pal, COLOR_LIGHT, {63, 61, 52});
    set(pal, 2, {48, 46, 40});
    set(pal, 3, {20, 18, 22});
    set(pal, COLOR_DARK, {6, 4, 9});
    set(pal, 5, {12, 10, 14});
    set(pal, 6, {63, 63, 63});
    set(pal, COLOR_AIM, {63, 58, 6});
    set(pal, COLOR_SKY, {29, 43, 61});
    set(pal, COLOR_RIPPLE, {44, 58, 63});
    set(pal, COLOR_SHADOW, {4, 7, 3});

    // Ramps fill base to base + n - 1, and these runs must not overlap, since a later write
    // replaces an earlier one.
    ramp(pal, STONE, {9, 9, 15}, {29, 29, 33}, {56, 54, 48});
    ramp(pal, GRASS, {5, 14, 6}, {17, 33, 10}, {40, 52, 18});
    ramp(pal, SKY, {31, 45, 62}, {40, 52, 63}, {54, 60, 63});
    ramp(pal, EARTH, {15, 9, 6}, {36, 25, 14}, {54, 45, 30});
    ramp(pal, WOOD, {10, 5, 3}, {30, 17, 8}, {50, 36, 20});
    ramp(pal, SKIN, {24, 12, 8}, {46, 29, 20}, {61, 48, 38});
    ramp(pal, RED, {14, 2, 4}, {40, 8, 8}, {60, 30, 18});
    ramp(pal, BLUE, {4, 6, 18}, {12, 22, 46}, {34, 48, 62});
    ramp(pal, WATER, {3, 10, 24}, {10, 26, 44}, {30, 48, 58});
    ramp(pal, MUD, {10, 7, 4}, {21, 15, 8}, {33, 26, 15});
    ramp(pal, FIRE, {22, 3, 2}, {60, 30, 4}, {63, 63, 48});
    ramp(pal, METAL, {10, 11, 15}, {30, 32, 38}, {58, 60, 63});
    ramp(pal, GOLD, {24, 13, 2}, {52, 38, 6}, {63, 60, 36});
    ramp(pal, LEAF, {3, 10, 8}, {10, 26, 10}, {28, 44, 16});
    ramp(pal, CLOUD, {38, 44, 56}, {50, 54, 60}, {63, 63, 63});
    ramp(pal, GREY, {2, 2, 3}, {28, 28, 30}, {60, 60, 60});
    ramp(pal, GREEN_CLOTH, {4, 12, 4}, {12, 30, 10}, {36, 52, 24});
    ramp(pal, PURPLE, {10, 4, 16}, {28, 12, 36}, {50, 36, 56});
    ramp(pal, ROOF, {18, 4, 4}, {40, 14, 8}, {58, 34, 20});
    ramp(pal, DUSK, {3, 2, 6}, {10, 8, 14}, {20, 17, 22});
    return pal;
}

// The palette of the resource file.
const std::vector<Maker> PALETTE_MAKERS = {
    {OBJ_PALETTE, [](const Making& m) { return palette_object(m.name, make_palette()); }},
};
