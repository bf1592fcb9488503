#include "datafile/check.h"

namespace {

// Whether every character from space to '~' is in the font, at a size the
// game's texts can be laid out with.
bool font_prints_text(FONT* font)
{
    int ranges = get_font_ranges(font);
    int height = text_height(font);
    if (height < 1 || height > DATAFILE_MAX_TEXT_GLYPH)
        return false;
    for (int c = ' '; c <= '~'; c++) {
        bool found = false;
        for (int i = 0; i < ranges && !found; i++)
            found = get_font_range_begin(font, i) <= c && c <= get_font_range_end(font, i);
        char text[2] = {char(c), 0};
        int width = found ? text_length(font, text) : 0;
        if (width < 1 || width > DATAFILE_MAX_TEXT_GLYPH)
            return false;
    }
    return true;
}

// What each object of the file must be, by its row's kind; the spare entries are
// never read.
int expected_type(int index)
{
    if (obj_is_spare(index))
        return 0;
    switch (object_row(index).kind) {
    case KIND_PICTURE: return DAT_BITMAP;
    case KIND_PALETTE: return DAT_PALETTE;
    case KIND_FONT: return DAT_FONT;
    case KIND_SAMPLE: return DAT_SAMPLE;
    case KIND_MUSIC: return DAT_MIDI;
    }
    return 0;
}

// Whether a non-spare index is used as u.
bool used_as(int index, ObjectUse u)
{
    return !obj_is_spare(index) && object_row(index).use == u;
}

}  // namespace

ResourceVerdict check_resources(const DATAFILE* data)
{
    if (!data)
        return {FAULT_NO_FILE, -1};
    int count = 0;
    while (count < OBJ_COUNT && data[count].type != DAT_END)
        count++;
    if (count < OBJ_COUNT)
        return {FAULT_TOO_FEW_OBJECTS, count};
    for (int i = 0; i < OBJ_COUNT; i++) {
        int type = expected_type(i);
        if (type == 0)
            continue;
        if (data[i].type != type || !data[i].dat)
            return {FAULT_WRONG_TYPE, i};
        if (type == DAT_BITMAP && bitmap_color_depth(static_cast<BITMAP*>(data[i].dat)) != 8)
            return {FAULT_NOT_8_BIT, i};
    }
    // The maps are read under every point of the field.
    for (int i = 0; i < OBJ_COUNT; i++) {
        if (!used_as(i, USE_MAP))
            continue;
        const BITMAP* map = static_cast<const BITMAP*>(data[i].dat);
        if (map->w < FIELD_W || map->h < FIELD_H)
            return {FAULT_MAP_TOO_SMALL, i};
    }
    // The palette is plain data to the loader, read by the library as 256 colours.
    const DATAFILE& palette = data[OBJ_PALETTE];
    if (palette.size != PAL_SIZE * long(sizeof(RGB)))
        return {FAULT_NOT_256_COLOURS, OBJ_PALETTE};
    const RGB* colours = static_cast<const RGB*>(palette.dat);
    for (int i = 0; i < PAL_SIZE; i++)
        if (colours[i].r > 63 || colours[i].g > 63 || colours[i].b > 63)
            return {FAULT_COLOUR_PAST_63, OBJ_PALETTE};
    for (int i = 0; i < OBJ_COUNT; i++)
        if (used_as(i, USE_TEXT) && !font_prints_text(static_cast<FONT*>(data[i].dat)))
            return {FAULT_FONT_CANNOT_PRINT, i};
    return {RESOURCES_USABLE, -1};
}

bool resources_usable(const DATAFILE* data)
{
    return check_resources(data).fault == RESOURCES_USABLE;
}

const char* resource_fault_name(ResourceFault fault)
{
    switch (fault) {
    case RESOURCES_USABLE: return "usable";
    case FAULT_NO_FILE: return "no file loaded";
    case FAULT_TOO_FEW_OBJECTS: return "too few objects: the file ends before";
    case FAULT_WRONG_TYPE: return "not of its row's kind";
    case FAULT_NOT_8_BIT: return "a picture not of 8 bits";
    case FAULT_MAP_TOO_SMALL: return "a map smaller than the field";
    case FAULT_NOT_256_COLOURS: return "a palette not of 256 colours";
    case FAULT_COLOUR_PAST_63: return "a palette colour past 63";
    case FAULT_FONT_CANNOT_PRINT: return "a font that cannot print every character from space to '~' at a sane size";
    }
    return "?";
}

const char* object_table_name(int index)
{
    if (index < 0 || index >= OBJ_COUNT)
        return "past the table";
    return obj_is_spare(index) ? "spare" : object_row(index).name;
}
