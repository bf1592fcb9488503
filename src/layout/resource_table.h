// The objects of media/kelmdata.dat: one row each, read by everything that
// touches them. The object names below (OBJ_*), the loader's type checks
// (datafile/usable.cpp), start-up's binding (world/world.cpp), the picture and
// sample lookups (picture_of, sample_of) and the sprites made for drawing
// (present/sprites.cpp), and the generator's list of what to make
// (tools/content/mkdata/resources.cpp) all come from this table. A new sound cue
// or picture is one row here plus the code that uses it and, in the generator,
// the function that makes it with its line in its file's list of makers
// (DEVELOPERS.md, "Where to change what").
//
// Each row: the name, the first index, how many objects in a row (the frames of
// a figure), the kind of object, what the game uses it as, and whether start-up
// binds a handle for it (BOUND) or it is taken from the loaded array at the
// moment of use (LOOKED_UP). Indices not in any row are spare: the game never
// reads them, and any kind of object will do there. A new row takes a spare
// index or the next one past the last row; the file's length (OBJ_COUNT), the
// spares and every test and fixture follow from the rows.
#pragma once

enum ObjectKind { KIND_PICTURE, KIND_PALETTE, KIND_FONT, KIND_SAMPLE, KIND_MUSIC };

enum ObjectUse {
    USE_FIGURE,     // drawn whole as a see-through sprite at its own size
    USE_ICON,       // drawn as its top-left ICON_SIZE square
    USE_BACKDROP,   // the scene: blitted whole under the HUD, never a sprite
    USE_MAP,        // never shown: read under every point of the field, at least FIELD_W x FIELD_H
    USE_COLOURS,    // the palette of every picture and of the screenshot
    USE_TEXT,       // a font that prints every character from space to '~'
    USE_CUE,        // a sample played once at a moment of the game
    USE_SONG,       // the music, looping for the whole game
};

enum ObjectBinding { LOOKED_UP, BOUND };

//  X(name,                index, count, kind,         use,          binding)
#define KELM_OBJECTS(X)                                                        \
    X(OBJ_DOOR_ARCH,          0,  1, KIND_PICTURE, USE_FIGURE,   BOUND)        \
    X(OBJ_WALKER_WALK,        1,  4, KIND_PICTURE, USE_FIGURE,   LOOKED_UP)    \
    X(OBJ_WALKER_HIT,         5,  4, KIND_PICTURE, USE_FIGURE,   LOOKED_UP)    \
    X(OBJ_CLOUD,              9,  1, KIND_PICTURE, USE_FIGURE,   BOUND)        \
    X(OBJ_BOMB,              10,  1, KIND_PICTURE, USE_FIGURE,   BOUND)        \
    X(OBJ_POINTER,           11,  1, KIND_PICTURE, USE_FIGURE,   LOOKED_UP)    \
    X(OBJ_EXPLOSION,         12,  4, KIND_PICTURE, USE_FIGURE,   LOOKED_UP)    \
    X(OBJ_BLAST_SOUND,       16,  1, KIND_SAMPLE,  USE_CUE,      BOUND)        \
    X(OBJ_ROUTE_MAP,         17,  1, KIND_PICTURE, USE_MAP,      BOUND)        \
    X(OBJ_PALETTE,           18,  1, KIND_PALETTE, USE_COLOURS,  LOOKED_UP)    \
    X(OBJ_SCENE,             19,  1, KIND_PICTURE, USE_BACKDROP, LOOKED_UP)    \
    X(OBJ_GROUND_MAP,        20,  1, KIND_PICTURE, USE_MAP,      BOUND)        \
    X(OBJ_TEXT_FONT,         23,  1, KIND_FONT,    USE_TEXT,     BOUND)        \
    X(OBJ_BOMB_ICON_DIM,     24,  1, KIND_PICTURE, USE_ICON,     BOUND)        \
    X(OBJ_BOMB_ICON_LIT,     25,  1, KIND_PICTURE, USE_ICON,     BOUND)        \
    X(OBJ_BOMB_SOUND,        26,  1, KIND_SAMPLE,  USE_CUE,      BOUND)        \
    X(OBJ_MUSIC,             27,  1, KIND_MUSIC,   USE_SONG,     BOUND)        \
    X(OBJ_DOORWAY,           28,  1, KIND_PICTURE, USE_FIGURE,   BOUND)        \
    X(OBJ_OUTLINE_FONT,      29,  1, KIND_FONT,    USE_TEXT,     BOUND)        \
    X(OBJ_PLAYER,            30,  1, KIND_PICTURE, USE_FIGURE,   BOUND)        \
    X(OBJ_ARROW_ICON_DIM,    33,  1, KIND_PICTURE, USE_ICON,     BOUND)        \
    X(OBJ_ARROW_ICON_LIT,    34,  1, KIND_PICTURE, USE_ICON,     BOUND)        \
    X(OBJ_ARROW_SOUND,       35,  1, KIND_SAMPLE,  USE_CUE,      BOUND)        \
    X(OBJ_DEATH_SOUND,       36,  1, KIND_SAMPLE,  USE_CUE,      BOUND)        \
    X(OBJ_WALKER_SOUND,      37,  1, KIND_SAMPLE,  USE_CUE,      BOUND)        \
    /* 38 is also the airborne pose */                                         \
    X(OBJ_ENEMY_DYING,       38,  4, KIND_PICTURE, USE_FIGURE,   LOOKED_UP)    \
    /* 4 frames for each of the 8 headings */                                  \
    X(OBJ_ENEMY_WALK,        42, 32, KIND_PICTURE, USE_FIGURE,   LOOKED_UP)

// Objects of the file, addressed by their index in the loaded array.
enum {
#define KELM_OBJECT_INDEX(name, index, count, kind, use, binding) name = index,
    KELM_OBJECTS(KELM_OBJECT_INDEX)
#undef KELM_OBJECT_INDEX
};

struct ObjectRow {
    const char* name;   // without its OBJ_ prefix, as the generator names the object
    int index;
    int count;
    ObjectKind kind;
    ObjectUse use;
    ObjectBinding binding;
};

constexpr ObjectRow OBJECT_ROWS[] = {
#define KELM_OBJECT_ROW(name, index, count, kind, use, binding) {&#name[4], index, count, kind, use, binding},
    KELM_OBJECTS(KELM_OBJECT_ROW)
#undef KELM_OBJECT_ROW
};
constexpr int OBJECT_ROW_COUNT = sizeof(OBJECT_ROWS) / sizeof(OBJECT_ROWS[0]);

// The file holds every index up to the end of its highest row.
constexpr int objects_end()
{
    int end = 0;
    for (const ObjectRow& row : OBJECT_ROWS)
        end = row.index + row.count > end ? row.index + row.count : end;
    return end;
}
constexpr int OBJ_COUNT = objects_end();

// The row an index belongs to, or -1 for a spare entry.
constexpr int object_row_of(int index)
{
    for (int r = 0; r < OBJECT_ROW_COUNT; r++)
        if (OBJECT_ROWS[r].index <= index && index < OBJECT_ROWS[r].index + OBJECT_ROWS[r].count)
            return r;
    return -1;
}

// Every index's row, worked out once by the compiler, so the lookups at the
// moment of drawing are one array read.
struct ObjectIndexTable {
    signed char row[OBJ_COUNT];
};
constexpr ObjectIndexTable object_index_table()
{
    ObjectIndexTable t{};
    for (int i = 0; i < OBJ_COUNT; i++)
        t.row[i] = static_cast<signed char>(object_row_of(i));
    return t;
}
constexpr ObjectIndexTable OBJECT_INDEX = object_index_table();

// The entries the game never reads; they hold their places so that the objects after
// them keep their indices.
constexpr bool obj_is_spare(int index)
{
    return OBJECT_INDEX.row[index] < 0;
}

// The row of a non-spare index.
constexpr const ObjectRow& object_row(int index)
{
    return OBJECT_ROWS[OBJECT_INDEX.row[index]];
}

constexpr bool object_rows_in_order()
{
    for (int r = 1; r < OBJECT_ROW_COUNT; r++)
        if (OBJECT_ROWS[r].index < OBJECT_ROWS[r - 1].index + OBJECT_ROWS[r - 1].count)
            return false;
    return true;
}
static_assert(object_rows_in_order(),
              "rows in index order, none overlapping: a new row goes where its index puts it");
