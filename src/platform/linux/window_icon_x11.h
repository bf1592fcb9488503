// The game's icon for an X window's _NET_WM_ICON, made by the build from the
// same art as the desktop entry's pictures and kelm.exe's icon
// (tools/content/mkicon): for each size its width, its height, then its
// pixels row by row as 0xAARRGGBB, each in an unsigned long as Xlib takes a
// 32-bit property.
#pragma once

extern const unsigned long WINDOW_ICON[];
extern const int WINDOW_ICON_LONGS;
