#include "present/text.h"

#include <cstring>

#include "world/world.h"

void text_left(int x, int y, const char* text)
{
    textout_ex(world.back_buffer, font_of(OBJ_OUTLINE_FONT), text, x, y, COLOR_DARK, -1);
    textout_ex(world.back_buffer, font_of(OBJ_TEXT_FONT), text, x, y, COLOR_LIGHT, -1);
}

void text_centre(int x, int y, const char* text)
{
    textout_centre_ex(world.back_buffer, font_of(OBJ_OUTLINE_FONT), text, x, y, COLOR_DARK, -1);
    textout_centre_ex(world.back_buffer, font_of(OBJ_TEXT_FONT), text, x, y, COLOR_LIGHT, -1);
}

static void text_right(int x, int y, const char* text)
{
    textout_right_ex(world.back_buffer, font_of(OBJ_OUTLINE_FONT), text, x, y, COLOR_DARK, -1);
    textout_right_ex(world.back_buffer, font_of(OBJ_TEXT_FONT), text, x, y, COLOR_LIGHT, -1);
}

struct HudText {
    char words[64];   // what the picture shows; "" before it is first made
    BITMAP* picture;  // both passes on see-through, the left end of the wider at x 0
    int left;         // where the picture's x 0 stands against the text's anchor
    int w, h;         // the part of the picture the words take
};

static HudText hud[HUD_TEXTS];
static const DATAFILE* hud_of = nullptr;   // the resource file whose fonts they are in

void release_hud_texts()
{
    for (HudText& t : hud) {
        if (t.picture)
            destroy_bitmap(t.picture);
        t = HudText{};
    }
    hud_of = nullptr;
}

void prepare_hud_texts()
{
    release_hud_texts();
    int h = MAX(text_height(font_of(OBJ_OUTLINE_FONT)), text_height(font_of(OBJ_TEXT_FONT)));
    for (HudText& t : hud)
        t.picture = create_bitmap_ex(8, FIELD_W, MAX(h, 1));
    hud_of = world.data;
}

// Where a pass starts against the anchor x, as the library's aligned calls place it.
static int pass_left(TextAlign align, FONT* font, const char* text)
{
    int len = text_length(font, text);
    return align == TEXT_LEFT ? 0 : align == TEXT_CENTRE ? -(len / 2) : -len;
}

static void text_aligned(TextAlign align, int x, int y, const char* text)
{
    if (align == TEXT_LEFT)
        text_left(x, y, text);
    else if (align == TEXT_CENTRE)
        text_centre(x, y, text);
    else
        text_right(x, y, text);
}

void hud_text(int slot, TextAlign align, int x, int y, const char* text)
{
    if (hud_of != world.data)
        prepare_hud_texts();
    HudText& t = hud[slot];
    if (!t.picture) {
        text_aligned(align, x, y, text);
        return;
    }
    if (std::strcmp(t.words, text) != 0) {
        int outline_left = pass_left(align, font_of(OBJ_OUTLINE_FONT), text);
        int face_left = pass_left(align, font_of(OBJ_TEXT_FONT), text);
        int left = MIN(outline_left, face_left);
        int right = MAX(outline_left + text_length(font_of(OBJ_OUTLINE_FONT), text),
                        face_left + text_length(font_of(OBJ_TEXT_FONT), text));
        int h = MAX(text_height(font_of(OBJ_OUTLINE_FONT)), text_height(font_of(OBJ_TEXT_FONT)));
        if (std::strlen(text) >= sizeof t.words || right - left > t.picture->w || h > t.picture->h) {
            // Too long to keep: drawn pass by pass, and nothing kept.
            t.words[0] = '\0';
            t.w = t.h = 0;
            text_aligned(align, x, y, text);
            return;
        }
        clear_to_color(t.picture, COLOR_CLEAR);
        textout_ex(t.picture, font_of(OBJ_OUTLINE_FONT), text, outline_left - left, 0, COLOR_DARK, -1);
        textout_ex(t.picture, font_of(OBJ_TEXT_FONT), text, face_left - left, 0, COLOR_LIGHT, -1);
        std::strcpy(t.words, text);
        t.left = left;
        t.w = right - left;
        t.h = h;
    }
    masked_blit(t.picture, world.back_buffer, 0, 0, x + t.left, y, t.w, t.h);
}
