// Every text of the game is drawn twice in one place: the outline font in the dark
// colour, then the text font in the light one over it. The texts come ready made,
// so drawing them allocates nothing.
#pragma once

void text_left(int x, int y, const char* text);
void text_centre(int x, int y, const char* text);
void text_right(int x, int y, const char* text);
