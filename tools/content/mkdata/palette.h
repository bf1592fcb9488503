// The game's 256 colours: ramps for every material, dark to light, and the few
// indices the game draws with by number.
#pragma once

#include <cstdint>

#include "layout/layout.h"
#include "resource_kinds.h"

// The indices the game draws with by number (COLOR_*) are the game's layout's.

// A ramp of shades from dark (0) to light (n-1): index = base + shade.
struct Ramp {
    uint8_t base;
    int n;
    uint8_t operator()(int shade) const
    {
        return uint8_t(base + (shade < 0 ? 0 : shade >= n ? n - 1 : shade));
    }
};

constexpr Ramp STONE{8, 16};     // castle walls, cool grey with a warm light
constexpr Ramp GRASS{24, 12};
constexpr Ramp SKY{40, 8};       // lighter than the sky colour: haze, cloud shade
constexpr Ramp EARTH{48, 12};    // roads and bare ground
constexpr Ramp WOOD{60, 12};
constexpr Ramp SKIN{72, 8};
constexpr Ramp RED{80, 8};       // attackers' tunics
constexpr Ramp BLUE{88, 8};      // defender's colours
constexpr Ramp WATER{96, 11};    // deep to shallow; 107 above is the foam
constexpr Ramp MUD{108, 8};
constexpr Ramp FIRE{120, 16};    // from embers to white-hot
constexpr Ramp METAL{136, 8};
constexpr Ramp GOLD{144, 8};
constexpr Ramp LEAF{152, 12};    // bushes and brush, darker and bluer than grass
constexpr Ramp CLOUD{164, 8};
constexpr Ramp GREY{172, 16};    // neutral greys, smoke
constexpr Ramp GREEN_CLOTH{188, 8};
constexpr Ramp PURPLE{196, 8};
constexpr Ramp ROOF{204, 8};     // red tiles
constexpr Ramp DUSK{212, 8};     // deep shade inside the castle

Palette make_palette();
