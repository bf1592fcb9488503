// Every text of the game is drawn twice in one place: the outline font in the dark
// colour, then the text font in the light one over it. The texts come ready made,
// so drawing them allocates nothing.
#pragma once

void text_left(int x, int y, const char* text);
void text_centre(int x, int y, const char* text);

// Where a text stands against its x: its left end, its middle or its right end.
enum TextAlign { TEXT_LEFT, TEXT_CENTRE, TEXT_RIGHT };

// The HUD redraws the same few texts in every frame and they seldom change, so each
// keeps a picture of its two passes, made again only when its words change. The
// same pixels as drawing the two passes each time.
constexpr int HUD_TEXTS = 4;
void hud_text(int slot, TextAlign align, int x, int y, const char* text);

// Room for the HUD's pictures, made when the fonts are bound; a HUD text drawn after
// the resource file has changed makes it again by itself.
void prepare_hud_texts();
void release_hud_texts();
