// What is in front of what, and where the HUD's texts stand, on a resource file made
// for it: every picture one flat colour of its own, so that which picture shows at a
// pixel is a lookup, and fonts of solid blocks, so that a text's extent and both of
// its passes can be read off the frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

#include "datafile.h"
#include "datafile_fixtures.h"
#include "present/frame.h"
#include "present/text.h"
#include "program/loop.h"
#include "program/startup.h"
#include "rules/player.h"
#include "rules/rules_fixture.h"
#include "rules/wall.h"

namespace {

enum Colour {
    SCENE = 20, CLOUD, PLAYER, DOORWAY, ARCH, WALKER, WALKER_HIT, WALKING, DYING, BOMB,
    BLAST, POINTER, ARROW_DIM, ARROW_LIT, BOMB_DIM, BOMB_LIT,
};

// Glyphs are solid blocks: the face 5 by 7, the outline one row taller, so that the
// outline shows as a line under the face. A second file has glyphs so wide that the
// longer texts do not fit the field.
constexpr int GLYPH_W = 5;
constexpr int WIDE_GLYPH_W = 30;
constexpr int FACE_H = 7;

// The files: the face and outline glyphs' widths, and the weapon icons' size.
// Icons larger than their block: only its top-left square is drawn.
struct Variant {
    int face_w, outline_w;
    int icon_w, icon_h;
};
enum { ORDINARY, WIDE_GLYPHS, TALL_ICONS, WIDER_OUTLINE, WIDER_FACE, VARIANTS };
constexpr Variant variants[VARIANTS] = {
    {GLYPH_W, GLYPH_W, ICON_SIZE + 8, ICON_SIZE + 8},
    {WIDE_GLYPH_W, WIDE_GLYPH_W, ICON_SIZE + 8, ICON_SIZE + 8},
    {GLYPH_W, GLYPH_W, ICON_SIZE - 12, ICON_SIZE + 8},   // narrower than the block, and taller
    {GLYPH_W, GLYPH_W + 2, ICON_SIZE + 8, ICON_SIZE + 8},
    {GLYPH_W + 2, GLYPH_W, ICON_SIZE + 8, ICON_SIZE + 8},
};

constexpr int WALL_ROW = 56;   // the wall top; the scene's parapet is rows 50 to 60
// With the defender at 250 on that wall, the aim frame's left side is this column.
constexpr int FRAME_LEFT = 250 - (155 - WALL_ROW);

Picture flat(int w, int h, int colour)
{
    Picture p(w, h);
    for (uint8_t& c : p.px)
        c = uint8_t(colour);
    return p;
}

Font block_font(int w, int h)
{
    Font f;
    for (int c = 32; c <= 126; c++)
        f.glyphs.push_back(flat(w, h, 1));
    return f;
}

// The stand-in for an object of the table this file gives nothing of its own:
// a see-through picture (drawn, it changes no pixel), a silent sound, a font of
// blocks. Every index holds its row's kind, so a picture the file does not know
// of draws nothing rather than reading plain data as a bitmap.
DataObject stand_in(const ObjectRow& row)
{
    switch (row.kind) {
    case KIND_PICTURE: return bitmap_object(row.name, Picture(row.use == USE_MAP ? FIELD_W : 1, row.use == USE_MAP ? FIELD_H : 1));
    case KIND_PALETTE: return palette_object(row.name, Palette());
    case KIND_FONT: return font_object(row.name, block_font(GLYPH_W, FACE_H));
    case KIND_SAMPLE: {
        Sound sound;
        sound.samples.assign(16, 0);
        return sample_object(row.name, sound);
    }
    case KIND_MUSIC: {
        Music music;
        music.tracks.push_back({0x00, 0xFF, 0x2F, 0x00});
        return midi_object(row.name, music);
    }
    }
    return data_object(row.name, "");
}

std::vector<uint8_t> fixture_bytes(const Variant& v)
{
    std::vector<DataObject> objs(OBJ_COUNT);
    for (int i = 0; i < OBJ_COUNT; i++)
        objs[i] = obj_is_spare(i) ? data_object("SPARE", "") : stand_in(object_row(i));
    Picture scene(FIELD_W, FIELD_H);
    for (int y = 50; y <= 60; y++)
        for (int x = 0; x < FIELD_W; x++)
            scene.at(x, y) = SCENE;
    for (int y = 100; y <= 140; y++)   // stonework round the gate
        for (int x = 140; x <= 190; x++)
            scene.at(x, y) = SCENE;
    Picture ground(FIELD_W, FIELD_H);
    for (int x = 20; x <= 299; x++)
        ground.at(x, WALL_ROW) = GROUND_WALL_TOP;
    Palette palette;
    for (int i = 0; i < 256; i++)
        palette.rgb[i][0] = palette.rgb[i][1] = palette.rgb[i][2] = uint8_t(i % 64);

    objs[OBJ_SCENE] = bitmap_object("SCENE", scene);
    objs[OBJ_GROUND_MAP] = bitmap_object("GROUND", ground);
    objs[OBJ_ROUTE_MAP] = bitmap_object("ROUTE", Picture(FIELD_W, FIELD_H));
    objs[OBJ_PALETTE] = palette_object("PALETTE", palette);
    objs[OBJ_CLOUD] = bitmap_object("CLOUD", flat(40, 12, CLOUD));
    objs[OBJ_PLAYER] = bitmap_object("PLAYER", flat(10, 14, PLAYER));
    objs[OBJ_DOORWAY] = bitmap_object("DOORWAY", flat(36, 28, DOORWAY));
    objs[OBJ_DOOR_ARCH] = bitmap_object("ARCH", flat(30, 10, ARCH));
    objs[OBJ_BOMB] = bitmap_object("BOMB", flat(6, 6, BOMB));
    objs[OBJ_POINTER] = bitmap_object("POINTER", flat(2 * POINTER_FOCUS + 1, 2 * POINTER_FOCUS + 1, POINTER));
    objs[OBJ_ARROW_ICON_DIM] = bitmap_object("ARROW_DIM", flat(v.icon_w, v.icon_h, ARROW_DIM));
    objs[OBJ_ARROW_ICON_LIT] = bitmap_object("ARROW_LIT", flat(v.icon_w, v.icon_h, ARROW_LIT));
    objs[OBJ_BOMB_ICON_DIM] = bitmap_object("BOMB_DIM", flat(v.icon_w, v.icon_h, BOMB_DIM));
    objs[OBJ_BOMB_ICON_LIT] = bitmap_object("BOMB_LIT", flat(v.icon_w, v.icon_h, BOMB_LIT));
    objs[OBJ_TEXT_FONT] = font_object("TEXT", block_font(v.face_w, FACE_H));
    objs[OBJ_OUTLINE_FONT] = font_object("OUTLINE", block_font(v.outline_w, FACE_H + 1));
    for (int f = 0; f < 4; f++) {
        objs[OBJ_WALKER_WALK + f] = bitmap_object("WALKER", flat(12, 16, WALKER));
        objs[OBJ_WALKER_HIT + f] = bitmap_object("WALKER_HIT", flat(12, 16, WALKER_HIT));
        objs[OBJ_EXPLOSION + f] = bitmap_object("BLAST", flat(16, 16, BLAST));
        objs[OBJ_ENEMY_DYING + f] = bitmap_object("DYING", flat(8, 12, DYING));
    }
    for (int i = OBJ_ENEMY_WALK; i < OBJ_ENEMY_WALK + object_row(OBJ_ENEMY_WALK).count; i++)
        objs[i] = bitmap_object("WALKING", flat(8, 12, WALKING));
    return datafile_bytes(objs);
}

DATAFILE* fixtures[VARIANTS] = {};

// A fresh World on the fixture: the wall scanned, the pools empty, the walker and the
// cloud out of sight, the pointer parked where nothing else is drawn.
void on_fixture(int variant = ORDINARY)
{
    fresh_world();
    DATAFILE*& fixture = fixtures[variant];
    if (!fixture) {
        ScratchDir scratch("kelm-layers");
        ASSERT_TRUE(scratch.made());
        std::string path = scratch.path("layers.dat");
        ASSERT_TRUE(write_file(path.c_str(), fixture_bytes(variants[variant])));
        fixture = load_datafile(path.c_str());
        ASSERT_NE(fixture, nullptr);
        ASSERT_EQ(check_resources(fixture), (ResourceVerdict{RESOURCES_USABLE, -1})) << "in the layering file";
    }
    world.data = fixture;
    bind_resources();
    scan_wall();
    prepare_drawing();
    start_game();
    world.player_x = 250.0;
    update_aim_zone();
    world.walker_x = -100.0;
    world.cloud_x = 0.0;
    world.input.mouse_x = 300;
    world.input.mouse_y = 230;
}

// Back to the real resource file for the tests that follow.
void off_fixture()
{
    fresh_world();
    prepare_drawing();
}

Enemy& put(int slot, double x, double y, int state, bool inside = false)
{
    Enemy& e = put_enemy(slot, x, y, state);
    e.inside = inside;
    return e;
}

void shot(int slot, double x, double y, int type, int state)
{
    world.shots[slot] = {x, y, x, y + 10, 0.0, 1.0, type, state, 0};
}

void blast(int slot, double x, double y)
{
    world.explosions[slot] = {x, y, 20, 1, EXPLOSION_ACTIVE};
}

// The texts of the HUD: what sets each, the words, and where it stands (its row,
// and its anchor as the left end, the middle or the right end).
struct HudCase {
    const char* name;
    void (*set)();
    const char* text;
    TextAlign align;
    int x, y;
    bool alone_when_wide;   // the two ammunition counts run into each other then
};
const HudCase hud_cases[] = {
    {"score", [] { world.score = 12345; }, "Score: 12345", TEXT_RIGHT, 310, 0, true},
    {"door", [] { world.door_strength = 77; }, "Doorstrength: 77", TEXT_RIGHT, 310, 12, true},
    {"arrows", [] { world.arrow_ammo = 8192; }, "8192", TEXT_CENTRE, 16, 32, false},
    {"bombs", [] { world.bomb_ammo = 5; }, "5", TEXT_CENTRE, 80, 32, false},
    {"game over", [] { world.game_over = true; }, "GAME OVER!", TEXT_CENTRE, 160, 120, true},
};

}  // namespace

TEST(Layering, EachPairIsDrawnInFrameOrder)
{
    struct Case {
        const char* front;
        const char* behind;
        std::function<void()> set;
        int x, y;     // the probe
        int colour;   // what shows there: the front one's
    };
    const Case cases[] = {
        {"cloud", "sky", [] { world.cloud_x = 200.0; }, 180, 15, CLOUD},
        {"defender", "cloud", [] {
             world.player_x = 80.0;
             world.cloud_x = 100.0;
             world.cloud_y = 40;
         }, 80, 45, PLAYER},
        {"scene", "defender", [] { world.player_x = 80.0; }, 80, 52, SCENE},
        {"scene", "cloud", [] {
             world.cloud_x = 120.0;
             world.cloud_y = 45;
         }, 110, 55, SCENE},
        {"doorway", "scene", [] { world.door_strength = 0; }, 150, 130, DOORWAY},
        {"attacker inside", "doorway", [] {
             world.door_strength = 0;
             put(4, 160.0, 130.0, ENEMY_WALKING, true);
         }, 160, 125, WALKING},
        {"arch", "attacker inside", [] {
             world.door_strength = 0;
             put(4, 160.0, 115.0, ENEMY_AT_DOOR, true);
         }, 160, 110, ARCH},
        {"walker", "arch", [] {
             world.door_strength = 0;
             world.walker_x = 160.0;
             world.walker_y = 115.0;
         }, 160, 110, WALKER},
        {"attacker", "walker", [] {
             world.walker_x = 200.0;
             put(9, 200.0, 224.0, ENEMY_WALKING);
         }, 200, 220, WALKING},
        {"attacker", "attacker inside", [] {
             world.door_strength = 0;
             put(2, 160.0, 130.0, ENEMY_DYING);
             put(3, 160.0, 130.0, ENEMY_WALKING, true);
         }, 160, 125, DYING},
        {"attacker in a later slot", "one in an earlier slot", [] {
             put(3, 100.0, 200.0, ENEMY_WALKING);
             put(7, 100.0, 200.0, ENEMY_DYING);
         }, 100, 195, DYING},
        {"attacker in a later slot (the other way round)", "one in an earlier slot", [] {
             put(3, 100.0, 200.0, ENEMY_DYING);
             put(7, 100.0, 200.0, ENEMY_WALKING);
         }, 100, 195, WALKING},
        {"airborne attacker", "its shadow", [] { put(3, 100.0, 200.0, ENEMY_FLYING).lift = 0.5; }, 100, 199, DYING},
        {"shadow", "nothing", [] { put(3, 100.0, 200.0, ENEMY_FLYING).lift = 20.0; }, 100, 200, COLOR_SHADOW},
        {"flying arrow", "attacker", [] {
             put(3, 100.0, 200.0, ENEMY_WALKING);
             shot(0, 100.0, 195.0, WEAPON_ARROW, SHOT_FLYING);
         }, 100, 195, COLOR_LIGHT},
        {"landed arrow", "attacker", [] {
             put(3, 100.0, 200.0, ENEMY_WALKING);
             shot(0, 100.0, 195.0, WEAPON_ARROW, SHOT_LANDED);
         }, 102, 195, COLOR_DARK},
        {"bomb", "attacker", [] {
             put(3, 100.0, 200.0, ENEMY_WALKING);
             shot(0, 100.0, 197.0, WEAPON_BOMB, SHOT_FLYING);
         }, 100, 195, BOMB},
        {"explosion", "bomb", [] {
             shot(0, 100.0, 200.0, WEAPON_BOMB, SHOT_FLYING);
             blast(0, 100.0, 200.0);
         }, 100, 197, BLAST},
        {"aim frame", "explosion", [] { blast(0, FRAME_LEFT, 200.0); }, FRAME_LEFT, 195, COLOR_AIM},
        {"pointer", "aim frame", [] {
             world.input.mouse_x = FRAME_LEFT;
             world.input.mouse_y = 180;
         }, FRAME_LEFT, 180, POINTER},
        {"pointer", "icon", [] { world.input.mouse_x = world.input.mouse_y = 16; }, 16, 16, POINTER},
        {"the arrow icon's last column", "nothing", [] {}, ICON_SIZE - 1, 20, ARROW_LIT},
        {"sky", "the arrow icon past its block", [] {}, ICON_SIZE + 2, 20, COLOR_SKY},
        {"sky", "the dim arrow icon past its block", [] { world.weapon = WEAPON_BOMB; }, ICON_SIZE + 2, 20,
         COLOR_SKY},
        {"the lit bomb icon's last column", "nothing", [] { world.weapon = WEAPON_BOMB; }, 64 + ICON_SIZE - 1, 20,
         BOMB_LIT},
        {"sky", "the lit bomb icon past its block", [] { world.weapon = WEAPON_BOMB; }, 64 + ICON_SIZE + 2, 20,
         COLOR_SKY},
        {"sky", "the dim bomb icon past its block", [] {}, 64 + 2, ICON_SIZE + 1, COLOR_SKY},
        {"pointer", "text", [] { world.input.mouse_x = 300, world.input.mouse_y = 3; }, 300, 3, POINTER},
        {"game over", "pointer", [] {
             world.game_over = true;
             world.input.mouse_x = 160, world.input.mouse_y = 122;
         }, 160, 122, COLOR_LIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.front) + " in front of " + c.behind);
        on_fixture();
        c.set();
        compose_frame();
        EXPECT_EQ(getpixel(world.back_buffer, c.x, c.y), c.colour) << "at " << c.x << "," << c.y;
    }
    off_fixture();
}

// Each text of the HUD: where it stands, the face in the light colour and the outline,
// drawn first, showing as the dark row under it. With glyphs too wide for the
// field, the texts run off its edges and stand the same.
TEST(Layering, EachHudTextStandsWhereItShouldInBothColours)
{
    for (bool wide : {false, true}) {
        const int glyph_w = wide ? WIDE_GLYPH_W : GLYPH_W;
        for (const HudCase& c : hud_cases) {
            if (wide && !c.alone_when_wide)
                continue;
            SCOPED_TRACE(std::string(c.name) + (wide ? ", wide glyphs" : ""));
            on_fixture(wide ? WIDE_GLYPHS : ORDINARY);
            c.set();
            compose_frame();
            int len = glyph_w * int(std::string(c.text).size());
            int left = c.align == TEXT_RIGHT ? c.x - len : c.align == TEXT_CENTRE ? c.x - len / 2 : c.x;
            // The face: exactly the block from left to left + len - 1, rows y to y + 6.
            for (int y = c.y - 1; y <= c.y + FACE_H; y++)
                for (int x = MAX(left - 1, 0); x <= MIN(left + len, FIELD_W - 1); x++) {
                    bool inside = x >= left && x < left + len;
                    int got = getpixel(world.back_buffer, x, y);
                    if (y >= c.y && y < c.y + FACE_H) {
                        ASSERT_EQ(got == COLOR_LIGHT, inside) << "face at " << x << "," << y;
                    } else if (y == c.y + FACE_H) {
                        ASSERT_EQ(got == COLOR_DARK, inside) << "outline at " << x << "," << y;
                    } else {
                        ASSERT_NE(got, COLOR_LIGHT) << "above the text at " << x << "," << y;
                    }
                }
        }
    }
    off_fixture();
}

// With a face font and an outline font of different widths, each pass of a HUD
// text stands by its own font's length from the anchor: the face light over the
// outline, the outline dark wherever it reaches past the face.
TEST(Layering, HudTextPassesStandApartWhenTheFontsDifferInWidth)
{
    for (int variant : {WIDER_OUTLINE, WIDER_FACE}) {
        const Variant& v = variants[variant];
        for (const HudCase& c : hud_cases) {
            SCOPED_TRACE(std::string(c.name) + (variant == WIDER_OUTLINE ? ", wider outline" : ", wider face"));
            on_fixture(variant);
            c.set();
            compose_frame();
            auto left_of = [&](int len) {
                return c.align == TEXT_RIGHT ? c.x - len : c.align == TEXT_CENTRE ? c.x - len / 2 : c.x;
            };
            const int chars = int(std::string(c.text).size());
            const int face_left = left_of(v.face_w * chars), face_right = face_left + v.face_w * chars - 1;
            const int outline_left = left_of(v.outline_w * chars);
            const int outline_right = outline_left + v.outline_w * chars - 1;
            for (int y = c.y; y <= c.y + FACE_H; y++)
                for (int x = MIN(face_left, outline_left) - 1; x <= MAX(face_right, outline_right) + 1; x++) {
                    bool face = y < c.y + FACE_H && x >= face_left && x <= face_right;
                    bool outline = x >= outline_left && x <= outline_right;
                    int got = getpixel(world.back_buffer, x, y);
                    if (face)
                        ASSERT_EQ(got, COLOR_LIGHT) << "face at " << x << "," << y;
                    else if (outline)
                        ASSERT_EQ(got, COLOR_DARK) << "outline at " << x << "," << y;
                    else
                        ASSERT_TRUE(got != COLOR_LIGHT && got != COLOR_DARK) << "beside the text at " << x << "," << y;
                }
        }
    }
    off_fixture();
}

// Icons narrower and taller than their block: each drawn to its own width and
// cut at the block's height, whichever weapon is lit.
TEST(Layering, IconsTallerThanWideAreCutToTheBlocksHeight)
{
    const Variant& v = variants[TALL_ICONS];
    struct Case {
        const char* name;
        int weapon;
        int x, y;
        int colour;
    } cases[] = {
        {"the lit arrow icon's bottom right", WEAPON_ARROW, ARROW_ICON_X + v.icon_w - 1, HUD_ICON_Y + ICON_SIZE - 1,
         ARROW_LIT},
        {"sky past the lit arrow icon's width", WEAPON_ARROW, ARROW_ICON_X + v.icon_w, HUD_ICON_Y + 5, COLOR_SKY},
        {"the dim bomb icon's bottom right", WEAPON_ARROW, BOMB_ICON_X + v.icon_w - 1, HUD_ICON_Y + ICON_SIZE - 1,
         BOMB_DIM},
        {"sky under the dim bomb icon's block", WEAPON_ARROW, BOMB_ICON_X + 1, HUD_ICON_Y + ICON_SIZE + 1,
         COLOR_SKY},
        {"the dim arrow icon's bottom right", WEAPON_BOMB, ARROW_ICON_X + v.icon_w - 1, HUD_ICON_Y + ICON_SIZE - 1,
         ARROW_DIM},
        {"sky under the dim arrow icon's block", WEAPON_BOMB, ARROW_ICON_X + 1, HUD_ICON_Y + ICON_SIZE + 1,
         COLOR_SKY},
        {"the lit bomb icon's bottom right", WEAPON_BOMB, BOMB_ICON_X + v.icon_w - 1, HUD_ICON_Y + ICON_SIZE - 1,
         BOMB_LIT},
        {"sky past the lit bomb icon's width", WEAPON_BOMB, BOMB_ICON_X + v.icon_w, HUD_ICON_Y + 5, COLOR_SKY},
        {"sky under the lit bomb icon's block", WEAPON_BOMB, BOMB_ICON_X + 1, HUD_ICON_Y + ICON_SIZE + 1, COLOR_SKY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        on_fixture(TALL_ICONS);
        world.weapon = c.weapon;
        compose_frame();
        EXPECT_EQ(getpixel(world.back_buffer, c.x, c.y), c.colour) << "at " << c.x << "," << c.y;
    }
    off_fixture();
}

// The window shows the back buffer stretched: every pixel a 2x2 block.
TEST(Layering, TheFrameIsShownAtTwiceItsSize)
{
    on_fixture();
    world.player_x = 80.0;
    world.cloud_x = 200.0;
    put(3, 100.0, 200.0, ENEMY_FLYING).lift = 7.0;
    BITMAP* window = create_bitmap_ex(8, WINDOW_W, WINDOW_H);
    {
        KeptSeams kept;
        screen = window;
        draw_frame(160, 120);
    }
    int wrong = 0;
    for (int y = 0; y < WINDOW_H; y++)
        for (int x = 0; x < WINDOW_W; x++)
            wrong += getpixel(window, x, y) != getpixel(world.back_buffer, x / 2, y / 2);
    destroy_bitmap(window);
    EXPECT_EQ(wrong, 0);
    off_fixture();
}
