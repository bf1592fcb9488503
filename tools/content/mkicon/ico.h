// The game's icon for Windows: one .ico holding the icon at each size Explorer,
// the taskbar and the title bar ask for, so Windows never scales it itself.
#pragma once

#include <cstdint>
#include <vector>

#include "icon.h"

// Small sizes for the title bar and lists at each display scale, 256 for
// Explorer's large views.
constexpr int WINDOWS_ICON_SIZES[] = {16, 20, 24, 32, 40, 48, 64, 256};

// The images as one icon file, in the order given: each a 32-bit BGRA bitmap with
// its alpha, and the 1-bit mask older programs read (set where alpha is 0).
// Sizes 1 to 256.
std::vector<uint8_t> ico_bytes(const std::vector<Rgba>& images);
