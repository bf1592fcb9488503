// The resource file as the game loads it: every object at its index with its type,
// maps the game can walk by, fonts that write, and the same bytes on every build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "castle.h"
#include "palette.h"
#include "world/world.h"
#include "support.h"

namespace {

struct Loaded {
    DATAFILE* data = load_datafile(KELM_DATA_FILE);
    ~Loaded() { unload_datafile(data); }
};

BITMAP* bmp(DATAFILE* d, int i)
{
    return static_cast<BITMAP*>(d[i].dat);
}

std::vector<char> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double luminance(const RGB& c)
{
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}

double distance(const RGB& a, const RGB& b)
{
    return std::sqrt(double((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)));
}

}  // namespace

TEST(Kelmdata, EveryIndexHoldsItsType)
{
    Loaded f;
    ASSERT_NE(f.data, nullptr);
    int count = 0;
    while (f.data[count].type != DAT_END)
        count++;
    ASSERT_GE(count, OBJ_COUNT);
    for (int i = 0; i < OBJ_COUNT; i++) {
        if (obj_is_spare(i))
            continue;   // never read by the game
        const ObjectRow& row = object_row(i);
        SCOPED_TRACE(std::string("object ") + std::to_string(i) + " (" + row.name + ")");
        const int want = row.kind == KIND_SAMPLE    ? DAT_SAMPLE
                         : row.kind == KIND_PALETTE ? DAT_PALETTE
                         : row.kind == KIND_MUSIC   ? DAT_MIDI
                         : row.kind == KIND_FONT    ? DAT_FONT
                                                    : DAT_BITMAP;
        EXPECT_EQ(f.data[i].type, want);
        if (want == DAT_BITMAP) {
            EXPECT_EQ(bitmap_color_depth(bmp(f.data, i)), 8);
        }
    }
    // The generator's spares are notes under their own names.
    for (int i = 0; i < OBJ_COUNT; i++)
        if (obj_is_spare(i)) {
            EXPECT_EQ(f.data[i].type, DAT_DATA) << "object " << i;
            EXPECT_STREQ(get_datafile_property(&f.data[i], DAT_NAME), ("SPARE_" + std::to_string(i)).c_str());
        }
}

// Each row holds its own object: no two cues sound alike and no two pictures of a
// row of one look alike, so a row made by another row's maker shows.
TEST(Kelmdata, NoTwoRowsHoldTheSameObject)
{
    Loaded f;
    ASSERT_NE(f.data, nullptr);
    auto same = [&](int a, int b) {
        const DATAFILE &x = f.data[a], &y = f.data[b];
        if (x.type != y.type)
            return false;
        if (x.type == DAT_SAMPLE) {
            const SAMPLE *s = static_cast<SAMPLE*>(x.dat), *t = static_cast<SAMPLE*>(y.dat);
            return s->len == t->len && s->bits == t->bits &&
                   std::memcmp(s->data, t->data, s->len * (s->bits / 8) * (s->stereo ? 2 : 1)) == 0;
        }
        if (x.type == DAT_BITMAP) {
            BITMAP *p = bmp(f.data, a), *q = bmp(f.data, b);
            if (p->w != q->w || p->h != q->h)
                return false;
            for (int yy = 0; yy < p->h; yy++)
                for (int xx = 0; xx < p->w; xx++)
                    if (getpixel(p, xx, yy) != getpixel(q, xx, yy))
                        return false;
            return true;
        }
        return false;
    };
    for (const ObjectRow& a : OBJECT_ROWS)
        for (const ObjectRow& b : OBJECT_ROWS)
            if (&a < &b && a.count == 1 && b.count == 1 && a.kind == b.kind) {
                EXPECT_FALSE(same(a.index, b.index)) << a.name << " and " << b.name;
            }
}

TEST(Kelmdata, PicturesHaveTheSizesTheGameDrawsThemAt)
{
    Loaded f;
    ASSERT_NE(f.data, nullptr);
    struct Size {
        int index, w, h;
    };
    const Size fixed[] = {{OBJ_SCENE, 320, 240},         {OBJ_POINTER, 27, 27},         {OBJ_ARROW_ICON_DIM, 32, 32},
                          {OBJ_ARROW_ICON_LIT, 32, 32}, {OBJ_BOMB_ICON_DIM, 32, 32},   {OBJ_BOMB_ICON_LIT, 32, 32}};
    for (const Size& s : fixed) {
        EXPECT_EQ(bmp(f.data, s.index)->w, s.w) << "object " << s.index;
        EXPECT_EQ(bmp(f.data, s.index)->h, s.h) << "object " << s.index;
    }
    for (int i : {OBJ_ROUTE_MAP, OBJ_GROUND_MAP}) {
        EXPECT_GE(bmp(f.data, i)->w, 320);
        EXPECT_GE(bmp(f.data, i)->h, 240);
    }
    // Every attacker frame has one size, so a turn or a new frame never jumps.
    const int attacker_end = OBJ_ENEMY_WALK + object_row(OBJ_ENEMY_WALK).count;
    for (int i = OBJ_ENEMY_DYING; i < attacker_end; i++) {
        EXPECT_EQ(bmp(f.data, i)->w, bmp(f.data, OBJ_ENEMY_WALK)->w) << "object " << i;
        EXPECT_EQ(bmp(f.data, i)->h, bmp(f.data, OBJ_ENEMY_WALK)->h) << "object " << i;
    }
    // The pointer's hot spot, pixel (13, 13), is part of the crosshair.
    EXPECT_NE(getpixel(bmp(f.data, OBJ_POINTER), 13, 13), 0);
}

// The wall is drawn on the ground map's walk column by column, at whatever height
// the walk has there: above the parapet the scene lets the defender (drawn under it)
// and the sky show; from the parapet in front of his feet down to the field it is
// solid; and the parapet is of planks exactly where row 0 marks the fast stretch.
TEST(Kelmdata, SceneAndGroundMapAgreeOnTheWallWalkAtEveryHeight)
{
    Loaded f;
    ASSERT_NE(f.data, nullptr);
    BITMAP* ground = bmp(f.data, OBJ_GROUND_MAP);
    BITMAP* scene = bmp(f.data, OBJ_SCENE);
    auto wood = [](int c) { return c >= WOOD.base && c < WOOD.base + WOOD.n; };
    int first = -1, last = -1, fast = 0;
    std::set<int> heights;
    for (int x = 0; x < 320; x++) {
        int top = -1;
        for (int y = 0; y <= 84 && top < 0; y++)
            if (getpixel(ground, x, y) == 5)
                top = y;
        if (top >= 0 && first < 0)
            first = last = x;
        else if (top >= 0 && last == x - 1)
            last = x;   // the wall the defender walks is the first unbroken run
        if (top < 0 || x != last)
            continue;
        heights.insert(top);
        for (int y = 0; y < top - MERLON_H; y++)
            ASSERT_EQ(getpixel(scene, x, y), 0) << "column " << x << " row " << y;
        for (int y = top - SILL_H; y < WALL_FOOT; y++)
            ASSERT_NE(getpixel(scene, x, y), 0) << "column " << x << " row " << y;
        bool planks = getpixel(ground, x, 0) == 1;
        fast += planks;
        for (int y = top - SILL_H; y < top; y++)
            ASSERT_EQ(wood(getpixel(scene, x, y)), planks) << "column " << x << " row " << y;
    }
    EXPECT_GE(first, 0);
    EXPECT_GT(last - first, 100) << "the wall should be long enough to walk";
    EXPECT_GE(heights.size(), 3u) << "the walk runs at several heights";
    EXPECT_GT(fast, 0) << "row 0 marks a fast stretch within the wall";
}

TEST(Kelmdata, FontsWriteAndTheOutlineLinesUpWithTheText)
{
    Loaded f;
    ASSERT_NE(f.data, nullptr);
    FONT* text = static_cast<FONT*>(f.data[OBJ_TEXT_FONT].dat);
    FONT* rim = static_cast<FONT*>(f.data[OBJ_OUTLINE_FONT].dat);
    BITMAP* a = create_bitmap_ex(8, 320, 20);
    BITMAP* b = create_bitmap_ex(8, 320, 20);
    std::string all;
    for (int c = 32; c < 127; c++)
        all += char(c);
    for (const std::string& s : {std::string("Muhaha do you think you can stop us?!"), all}) {
        EXPECT_EQ(text_length(text, s.c_str()), text_length(rim, s.c_str())) << s;
        clear_to_color(a, 0);
        clear_to_color(b, 0);
        textout_ex(a, text, s.c_str(), 2, 2, 1, -1);
        textout_ex(b, rim, s.c_str(), 2, 2, 4, -1);
        int ink = 0, rim_only = 0;
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 320; x++) {
                if (getpixel(a, x, y) == 1) {
                    ink++;
                    // Every text pixel has an outline pixel under it and all round it.
                    for (int dy = -1; dy <= 1; dy++)
                        for (int dx = -1; dx <= 1; dx++)
                            ASSERT_EQ(getpixel(b, x + dx, y + dy), 4) << s << " at " << x << "," << y;
                } else if (getpixel(b, x, y) == 4) {
                    rim_only++;
                }
            }
        EXPECT_GT(ink, int(s.size()));
        EXPECT_GT(rim_only, ink);
    }
    destroy_bitmap(a);
    destroy_bitmap(b);
    // A line of the HUD fits between the score and the door lines, 12 rows apart.
    EXPECT_LE(text_height(text), 12);
}

TEST(Kelmdata, PaletteColoursTheGameDrawsByNumberStandOut)
{
    Loaded f;
    ASSERT_NE(f.data, nullptr);
    const RGB* pal = static_cast<RGB*>(f.data[OBJ_PALETTE].dat);
    EXPECT_GT(luminance(pal[1]) - luminance(pal[4]), 40.0) << "light text over a dark outline";
    // The aim-zone frame is drawn over the field: it must differ clearly from every
    // colour of grass, road, mud, water and brush there.
    BITMAP* scene = bmp(f.data, OBJ_SCENE);
    double nearest = 1e9;
    for (int y = WALL_FOOT; y < 240; y++)
        for (int x = 0; x < 320; x++)
            nearest = std::min(nearest, distance(pal[7], pal[getpixel(scene, x, y)]));
    EXPECT_GT(nearest, 20.0);
    // The ripple shows on the water it is drawn over, the shadow on the ground.
    BITMAP* ground = bmp(f.data, OBJ_GROUND_MAP);
    for (int y = WALL_FOOT; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            const RGB& under = pal[getpixel(scene, x, y)];
            if (getpixel(ground, x, y) == 3) {
                ASSERT_GT(distance(pal[107], under), 12.0) << x << "," << y;
            }
            ASSERT_LT(luminance(pal[118]), luminance(under)) << x << "," << y;
        }
}

// What the player sees as water, mud or brush is what slows the attackers there.
TEST(Kelmdata, SceneAndGroundMapAgreeOnWaterAndBrush)
{
    Loaded f;
    ASSERT_NE(f.data, nullptr);
    BITMAP* ground = bmp(f.data, OBJ_GROUND_MAP);
    BITMAP* scene = bmp(f.data, OBJ_SCENE);
    auto in = [](Ramp r, int c) { return c >= r.base && c < r.base + r.n; };
    int counts[4] = {};
    for (int y = WALL_FOOT; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            int code = getpixel(ground, x, y), c = getpixel(scene, x, y);
            ASSERT_TRUE(code >= 0 && code <= 3) << x << "," << y;
            counts[code]++;
            if (code == 3) {
                ASSERT_TRUE(in(WATER, c)) << "water painted as colour " << c << " at " << x << "," << y;
            }
            if (code == 0) {
                ASSERT_FALSE(in(WATER, c) || in(MUD, c) || in(LEAF, c)) << "plain ground painted as water, mud or brush at " << x << "," << y;
            }
            if (code == 2) {
                ASSERT_TRUE(in(LEAF, c) || c == RED(6)) << "brush painted as colour " << c << " at " << x << "," << y;
            }
        }
    for (int code = 0; code < 4; code++)
        EXPECT_GT(counts[code], 50) << "ground code " << code << " should show in the field";
}

// The broken-door pictures are laid over the drawn gate: the arch repeats the scene's
// own pixels, and the doorway fills the opening the door stood in.
TEST(Kelmdata, BrokenGatePicturesFitTheDrawnGate)
{
    Loaded f;
    ASSERT_NE(f.data, nullptr);
    BITMAP* scene = bmp(f.data, OBJ_SCENE);
    BITMAP* arch = bmp(f.data, OBJ_DOOR_ARCH);
    BITMAP* doorway = bmp(f.data, OBJ_DOORWAY);
    int solid = 0;
    for (int y = 0; y < arch->h; y++)
        for (int x = 0; x < arch->w; x++) {
            int c = getpixel(arch, x, y);
            if (c == 0)
                continue;
            solid++;
            ASSERT_EQ(c, getpixel(scene, ARCH_X + x, ARCH_Y + y)) << "arch pixel " << x << "," << y;
        }
    EXPECT_GT(solid, 0);
    // Where the arch is open, the doorway shows: the opening over the door
    // rectangle is covered by one picture or the other, never by neither.
    for (int y = DOORWAY_Y; y <= GATE_BOTTOM; y++)
        for (int x = GATE_LEFT; x <= GATE_RIGHT; x++) {
            bool by_arch = getpixel(arch, x - ARCH_X, y - ARCH_Y) > 0;
            bool by_doorway = getpixel(doorway, x - DOORWAY_X, y - DOORWAY_Y) > 0;
            ASSERT_TRUE(by_arch || by_doorway) << "the old door shows through at " << x << "," << y;
        }
}

TEST(Kelmdata, TwoRunsOfTheGeneratorWriteTheSameBytes)
{
    ScratchDir scratch("kelm-kelmdata");
    ASSERT_TRUE(scratch.made());
    const std::string one = scratch.path("one.dat");
    const std::string two = scratch.path("two.dat");
    ASSERT_EQ(std::system((std::string(KELM_MKDATA) + " " + one).c_str()), 0);
    ASSERT_EQ(std::system((std::string(KELM_MKDATA) + " " + two).c_str()), 0);
    std::vector<char> a = file_bytes(one), b = file_bytes(two);
    ASSERT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == file_bytes(KELM_DATA_FILE)) << "the build's file is the generator's";
}
