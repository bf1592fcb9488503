// Start-up: the resource file check, the failure path for broken files, the step codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datafile/check.h"
#include "datafile_fixtures.h"
#include "program/startup.h"
#include "support.h"

namespace {

// A resource file in memory, built to the object table with small stand-ins,
// which a test then breaks in one place.
struct FakeData {
    std::vector<DATAFILE> objects;
    BITMAP* picture;
    BITMAP* map;

    FakeData()
    {
        picture = make_map(4, 4, 1);
        map = make_map(320, 240, 0);
        DATAFILE* real = world.data;
        objects.assign(real, real + OBJ_COUNT + 1);   // the real types and pointers, with the end marker
        objects[OBJ_ROUTE_MAP].dat = map;
        objects[OBJ_GROUND_MAP].dat = map;
    }
    DATAFILE* get() { return objects.data(); }
};

uint32_t be32(const std::vector<char>& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}

// Where the type id of object `index` sits in an uncompressed datafile:
// magic, "ALL.", count, then per object its properties, type, two sizes, data.
size_t object_type_offset(const std::vector<char>& b, int index)
{
    size_t at = 12;
    for (int i = 0;; i++) {
        while (std::string(&b[at], 4) == "prop")
            at += 12 + be32(b, at + 8);
        if (i == index)
            return at;
        at += 12 + be32(b, at + 4);
    }
}

std::vector<char> read_file(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The file's palette with one channel of colour 200 at 64, one past the library's range.
static void brighten(FakeData& d, unsigned char RGB::*channel)
{
    static PALETTE bright;
    std::copy_n(static_cast<RGB*>(d.objects[OBJ_PALETTE].dat), PAL_SIZE, bright);
    bright[200].*channel = 64;
    d.objects[OBJ_PALETTE].dat = bright;
}

TEST(ResourceCheck, AcceptsTheGeneratedFileAndRejectsBrokenOnes)
{
    fresh_world();
    EXPECT_EQ(check_resources(world.data), (ResourceVerdict{RESOURCES_USABLE, -1}));
    {
        FakeData d;
        EXPECT_EQ(check_resources(d.get()), (ResourceVerdict{RESOURCES_USABLE, -1}));
    }
    // The last index of the table, and the last picture of the attacker's walks.
    const int last = OBJ_COUNT - 1;
    static const int last_walk = OBJ_ENEMY_WALK + object_row(OBJ_ENEMY_WALK).count - 1;
    struct Case {
        const char* what;
        void (*breakit)(FakeData&);
        ResourceVerdict verdict;   // the check that must fail, at its object
    } cases[] = {
        {"one object short", [](FakeData& d) { d.objects[OBJ_COUNT - 1].type = DAT_END; },
         {FAULT_TOO_FEW_OBJECTS, last}},
        {"a font where the cloud belongs", [](FakeData& d) { d.objects[OBJ_CLOUD].type = DAT_FONT; },
         {FAULT_WRONG_TYPE, OBJ_CLOUD}},
        {"a bitmap where a sample belongs", [](FakeData& d) { d.objects[OBJ_DEATH_SOUND].type = DAT_BITMAP; },
         {FAULT_WRONG_TYPE, OBJ_DEATH_SOUND}},
        {"a sample where the palette belongs", [](FakeData& d) { d.objects[OBJ_PALETTE].type = DAT_SAMPLE; },
         {FAULT_WRONG_TYPE, OBJ_PALETTE}},
        {"no music", [](FakeData& d) { d.objects[OBJ_MUSIC].type = DAT_DATA; }, {FAULT_WRONG_TYPE, OBJ_MUSIC}},
        {"a last walking frame of the wrong type", [](FakeData& d) { d.objects[last_walk].type = DAT_PALETTE; },
         {FAULT_WRONG_TYPE, last_walk}},
        {"a route map too narrow", [](FakeData& d) { d.objects[OBJ_ROUTE_MAP].dat = make_map(319, 240, 0); },
         {FAULT_MAP_TOO_SMALL, OBJ_ROUTE_MAP}},
        {"a ground map too short", [](FakeData& d) { d.objects[OBJ_GROUND_MAP].dat = make_map(320, 239, 0); },
         {FAULT_MAP_TOO_SMALL, OBJ_GROUND_MAP}},
        {"a palette of 255 colours", [](FakeData& d) { d.objects[OBJ_PALETTE].size -= sizeof(RGB); },
         {FAULT_NOT_256_COLOURS, OBJ_PALETTE}},
        {"a palette's red past 63", [](FakeData& d) { brighten(d, &RGB::r); }, {FAULT_COLOUR_PAST_63, OBJ_PALETTE}},
        {"a palette's green past 63", [](FakeData& d) { brighten(d, &RGB::g); }, {FAULT_COLOUR_PAST_63, OBJ_PALETTE}},
        {"a palette's blue past 63", [](FakeData& d) { brighten(d, &RGB::b); }, {FAULT_COLOUR_PAST_63, OBJ_PALETTE}},
        {"plain data where the text font belongs", [](FakeData& d) { d.objects[OBJ_TEXT_FONT].type = DAT_DATA; },
         {FAULT_WRONG_TYPE, OBJ_TEXT_FONT}},
        {"a 16-bit ground map", [](FakeData& d) {
             BITMAP* b = create_bitmap_ex(16, 320, 240);
             d.objects[OBJ_GROUND_MAP].dat = b;
         }, {FAULT_NOT_8_BIT, OBJ_GROUND_MAP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeData d;
        c.breakit(d);
        EXPECT_EQ(check_resources(d.get()), c.verdict);
        EXPECT_FALSE(resources_usable(d.get()));
        if (d.objects[OBJ_GROUND_MAP].dat != d.map && bitmap_color_depth(static_cast<BITMAP*>(d.objects[OBJ_GROUND_MAP].dat)) == 16)
            destroy_bitmap(static_cast<BITMAP*>(d.objects[OBJ_GROUND_MAP].dat));
    }
    // Objects the game never reads may be anything.
    FakeData d;
    for (int i = 0; i < OBJ_COUNT; i++)
        if (obj_is_spare(i))
            d.objects[i].type = DAT_FONT;
    EXPECT_EQ(check_resources(d.get()), (ResourceVerdict{RESOURCES_USABLE, -1}));
}

TEST(ResourceCheck, MissingTruncatedAndMistypedFilesFailStartUp)
{
    fresh_world();
    std::vector<char> good = read_file(KELM_DATA_FILE);
    ASSERT_GT(good.size(), 1000u);

    ScratchDir scratch("kelm-startup");
    ASSERT_TRUE(scratch.made());
    const std::string truncated = scratch.path("truncated.dat");
    const std::string mistyped = scratch.path("mistyped.dat");
    std::ofstream(truncated, std::ios::binary).write(good.data(), good.size() / 2);
    // The same file with the death cry stored as a font.
    std::vector<char> bad = good;
    size_t type_at = object_type_offset(bad, OBJ_DEATH_SOUND);
    ASSERT_EQ(std::string(&bad[type_at], 4), "SAMP");
    std::copy_n("FONT", 4, &bad[type_at]);
    std::ofstream(mistyped, std::ios::binary).write(bad.data(), bad.size());

    for (const std::string& path : {scratch.path("no-such-file.dat"), truncated, mistyped}) {
        reset_world();
        world.data_path = path.c_str();
        EXPECT_EQ(load_resources(), FAIL_DATAFILE) << path;
        EXPECT_EQ(world.data, nullptr) << path;
    }
    reset_world();
    world.data_path = KELM_DATA_FILE;
    ASSERT_EQ(load_resources(), 0);
    unload_datafile(world.data);
    world.data = nullptr;
}

// The failing step's code is what start-up reports, one code per step in the order
// the steps are taken.
TEST(StartUp, EachStepThatCanFailHasItsOwnCode)
{
    const int codes[] = {FAIL_ALLEGRO, FAIL_KEYBOARD, FAIL_TIMER, FAIL_GFX_MODE,
                         FAIL_BACK_BUFFER, FAIL_DATAFILE, FAIL_MOUSE};
    for (int step = 0; step < 7; step++)
        EXPECT_EQ(codes[step], -(step + 1)) << "step " << step + 1;
    EXPECT_STREQ(STARTUP_FAILED_MESSAGE, "initialization failed. sorry. bye.");
}
