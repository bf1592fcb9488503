#include "present/text.h"

#include "rules/world.h"

void text_left(int x, int y, const char* text)
{
    textout_ex(world.back_buffer, world.outline_font, text, x, y, COLOR_DARK, -1);
    textout_ex(world.back_buffer, world.text_font, text, x, y, COLOR_LIGHT, -1);
}

void text_centre(int x, int y, const char* text)
{
    textout_centre_ex(world.back_buffer, world.outline_font, text, x, y, COLOR_DARK, -1);
    textout_centre_ex(world.back_buffer, world.text_font, text, x, y, COLOR_LIGHT, -1);
}

void text_right(int x, int y, const char* text)
{
    textout_right_ex(world.back_buffer, world.outline_font, text, x, y, COLOR_DARK, -1);
    textout_right_ex(world.back_buffer, world.text_font, text, x, y, COLOR_LIGHT, -1);
}
