// The two fonts the game writes with: a small pixel text font, and the same glyphs
// grown by one pixel all round for the dark pass drawn under it.
#pragma once

#include "resource_kinds.h"

constexpr int GLYPH_MARGIN = 1;   // empty border of every text glyph, room for the outline
constexpr int GLYPH_ROWS = 9;     // 7 rows above the baseline, 2 for descenders

Font make_text_font();
Font make_outline_font();
