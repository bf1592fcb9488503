// The scan through the resource file before loading and the checks after it:
// every object kind the library's loader builds is let through and loads, every
// kind of broken file is refused before the loader could choke on it, and the
// generated file and its packed copies start the game.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "datafile_fixtures.h"
#include "datafile/check.h"
#include "program/files.h"
#include "program/startup.h"
#include "support.h"

namespace {

Bytes read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint32_t be32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Where each object's type sits in an unpacked datafile with no nested files.
std::vector<size_t> object_offsets(const Bytes& b)
{
    std::vector<size_t> at;
    size_t p = 12;
    for (uint32_t i = 0; i < be32(b, 8); i++) {
        while (be32(b, p) == uint32_t(DAT_PROPERTY))
            p += 12 + be32(b, p + 8);
        at.push_back(p);
        p += 12 + be32(b, p + 4);
    }
    return at;
}

// Why start-up refuses the file at path, in the checks' own terms: the object
// the scan stopped at, or the check after loading that fails and its object.
std::string why_refused(const std::string& path)
{
    const Bytes file = read_file(path);
    long object = -1;
    if (!datafile_bytes_intact(file.data(), file.size(), &object))
        return "the scan refuses it at object " + std::to_string(object) +
               (object >= 0 ? std::string(" (") + object_table_name(int(object)) + ")" : " (its mark or count)");
    DATAFILE* loaded = load_datafile(path.c_str());
    const std::string why = describe(check_resources(loaded));
    unload_datafile(loaded);
    return why;
}

// Start-up's resource step on the file at path; the loaded file is released again.
int start_with(const std::string& path)
{
    reset_world();
    world.data_path = path.c_str();
    int result = load_resources();
    if (result != 0 && world.data != nullptr)
        ADD_FAILURE() << "a refused file left objects loaded";
    unload_datafile(world.data);
    world.data = nullptr;
    return result;
}

}  // namespace

TEST(DatafileCheck, LetsThroughEveryKindOfObjectTheLoaderBuilds)
{
    fresh_world();
    ScratchDir scratch("kelm-datafile");
    for (const DatafileFixture& d : sound_datafiles()) {
        SCOPED_TRACE(d.name);
        std::string path = scratch.write(d.name + ".dat", d.file);
        EXPECT_TRUE(datafile_intact(path.c_str())) << why_refused(path);
        DATAFILE* loaded = load_datafile(path.c_str());
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded[unused_slot()].type, DAT_END);
        EXPECT_NE(loaded[unused_slot()].dat, nullptr);
        unload_datafile(loaded);
        EXPECT_EQ(start_with(path), 0) << why_refused(path);
    }
}

TEST(DatafileCheck, RefusesEachKindOfBrokenFile)
{
    fresh_world();
    ScratchDir scratch("kelm-datafile");
    for (const DatafileFixture& d : broken_datafiles()) {
        SCOPED_TRACE(d.name);
        std::string path = scratch.write(d.name + ".dat", d.file);
        if (d.loads) {
            // The loader builds it whole; only what the game draws with is wrong.
            EXPECT_TRUE(datafile_intact(path.c_str()));
            DATAFILE* loaded = load_datafile(path.c_str());
            ASSERT_NE(loaded, nullptr);
            EXPECT_FALSE(resources_usable(loaded));
            unload_datafile(loaded);
        } else {
            EXPECT_FALSE(datafile_intact(path.c_str()));
        }
        EXPECT_EQ(start_with(path), FAIL_DATAFILE);
    }
}

// A refusal names its object: the scan the outermost object it could not prove
// whole (a fault deep in a nested file is its outer object's), or -1 for the
// file's own mark and count; the checks after loading the object and the check.
TEST(DatafileCheck, ARefusalNamesTheObjectAtFault)
{
    fresh_world();
    const Bytes short_body = [] {
        Bytes b = bitmap_body(8, 3, 2);
        b.pop_back();
        return b;
    }();
    struct Case {
        const char* name;
        Bytes file;
        long object;
    };
    const int slot = unused_slot();
    const Case cases[] = {
        {"a picture's body short", resource_file({{OBJ_CLOUD, dat_object(DAT_BITMAP, short_body)}}), OBJ_CLOUD},
        {"the last object's sizes wrong",
         resource_file({{OBJ_COUNT - 1, dat_object_sized(DAT_BITMAP, 5, 6, bitmap_body(8, 1, 1))}}), OBJ_COUNT - 1},
        {"a fault two files deep", resource_file({{slot, dat_object(DAT_FILE, dat_nested({dat_object(
             DAT_FILE, dat_nested({dat_object(DAT_BITMAP, short_body)}))}))}}), slot},
        {"a count past the limit", [] { Bytes b = resource_file(); b[8] = 0x7F; return b; }(), -1},
        {"the same, packed whole", dat_packed_file(resource_file({{OBJ_MUSIC, dat_object(DAT_MIDI, {0, 1})}})),
         OBJ_MUSIC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long object = -2;
        EXPECT_FALSE(datafile_bytes_intact(c.file.data(), c.file.size(), &object));
        EXPECT_EQ(object, c.object);
    }
    const Bytes good = resource_file();
    long object = -2;
    EXPECT_TRUE(datafile_bytes_intact(good.data(), good.size(), &object));
    EXPECT_EQ(object, -1) << "a file let through names no object";

    ScratchDir scratch("kelm-datafile");
    const std::string path = scratch.write("mistyped.dat", resource_file({{OBJ_TEXT_FONT, dat_object(DAT_DATA, {1})}}));
    DATAFILE* loaded = load_datafile(path.c_str());
    ASSERT_NE(loaded, nullptr);
    const ResourceVerdict v = check_resources(loaded);
    unload_datafile(loaded);
    EXPECT_EQ(v, (ResourceVerdict{FAULT_WRONG_TYPE, OBJ_TEXT_FONT}));
    EXPECT_NE(describe(v).find("TEXT_FONT"), std::string::npos) << describe(v);
    EXPECT_NE(describe(v).find(resource_fault_name(FAULT_WRONG_TYPE)), std::string::npos) << describe(v);
    EXPECT_NE(why_refused(path).find("TEXT_FONT"), std::string::npos) << why_refused(path);
}

TEST(DatafileCheck, StartsWithTheGeneratedFileAndItsPackedCopies)
{
    fresh_world();
    ScratchDir scratch("kelm-datafile");
    const Bytes plain = read_file(KELM_DATA_FILE);
    ASSERT_GT(plain.size(), 1000u);
    EXPECT_EQ(start_with(KELM_DATA_FILE), 0) << why_refused(KELM_DATA_FILE);

    // The library's own dat tool packs copies object by object (-c1) and whole (-c2).
    for (const char* how : {"-c1", "-c2"}) {
        SCOPED_TRACE(how);
        std::string path = scratch.write(std::string("packed") + how + ".dat", plain);
        std::string command = std::string(KELM_DAT) + " '" + path + "' " + how + " -n0 > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        Bytes packed = read_file(path);
        ASSERT_LT(packed.size(), plain.size() * 2 / 3);
        EXPECT_EQ(packed[3], how[2] == '1' ? '.' : '!');
        EXPECT_TRUE(datafile_intact(path.c_str())) << why_refused(path);
        EXPECT_EQ(start_with(path), 0) << why_refused(path);
    }
}

TEST(DatafileCheck, RefusesTheGeneratedFileWithAnyUnpackedSizeChangedOrCut)
{
    fresh_world();
    const Bytes plain = read_file(KELM_DATA_FILE);
    ASSERT_TRUE(datafile_stream_intact(plain.data() + 4, plain.size() - 4));
    const std::vector<size_t> objects = object_offsets(plain);
    ASSERT_GE(objects.size(), size_t(OBJ_COUNT));
    // The loader reads a body by its unpacked size: one byte off and it reads the
    // next header from the wrong place.
    for (size_t i = 0; i < objects.size(); i++) {
        for (int change : {-1, 1}) {
            SCOPED_TRACE(testing::Message() << "object " << i << " by " << change);
            Bytes b = plain;
            size_t at = objects[i] + 11;
            b[at] = uint8_t(b[at] + change);
            EXPECT_FALSE(datafile_stream_intact(b.data() + 4, b.size() - 4));
        }
    }
    // Cut anywhere inside an object, from its header to its last byte.
    for (size_t i = 0; i < objects.size(); i++) {
        size_t end = i + 1 < objects.size() ? objects[i + 1] : plain.size();
        for (size_t cut : {objects[i] + 2, objects[i] + 10, (objects[i] + end) / 2, end - 1}) {
            SCOPED_TRACE(testing::Message() << "cut at " << cut);
            EXPECT_FALSE(datafile_stream_intact(plain.data() + 4, cut - 4));
        }
    }
}

// Start-up's resource step while another thread swaps what the name holds
// between the generated file and a copy whose object count is one too many
// (the loader would read past the end, fail, and free its objects twice):
// renamed over the name, or the count rewritten in place. What is loaded is
// what was checked, so every start plays or is refused, and none crashes.
TEST(DatafileCheck, AFileSwappedDuringStartUpNeverReachesTheLoader)
{
    fresh_world();
    const Bytes good = read_file(KELM_DATA_FILE);
    ASSERT_GT(good.size(), 12u);
    Bytes broken = good;
    broken[11] = uint8_t(broken[11] + 1);
    ASSERT_FALSE(datafile_bytes_intact(broken.data(), broken.size()));
    const int rounds = 60;
    for (bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "rewritten in place" : "renamed over the name");
        ScratchDir scratch("kelm-swap");
        const std::string name = scratch.write("kelmdata.dat", good);
        const std::string good_copy = scratch.write("good.dat", good);
        const std::string broken_copy = scratch.write("broken.dat", broken);
        const std::string next = scratch.path("next.dat");
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            int fd = open(name.c_str(), O_WRONLY);
            for (unsigned i = 0; !stop; i++) {
                const Bytes& now = i % 2 ? broken : good;
                if (in_place) {
                    if (pwrite(fd, &now[11], 1, 11) != 1)
                        break;
                } else if (link((i % 2 ? broken_copy : good_copy).c_str(), next.c_str()) != 0 ||
                           rename(next.c_str(), name.c_str()) != 0) {
                    break;
                }
            }
            close(fd);
        });
        // On a busy machine the swapping thread may wait a while for its turn:
        // the starts go on until both kinds have been seen, or for long enough.
        int played = 0, refused = 0;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; i < rounds || played == 0 || refused == 0; i++) {
            int result = start_with(name);
            EXPECT_TRUE(result == 0 || result == FAIL_DATAFILE) << result;
            (result == 0 ? played : refused)++;
            if (std::chrono::steady_clock::now() > give_up)
                break;
        }
        stop = true;
        swapper.join();
        // Both kinds of start show the swap really ran under the step.
        EXPECT_GT(played, 0);
        EXPECT_GT(refused, 0);
    }
}

TEST(DatafileCheck, RefusesWhatIsNoFileQuickly)
{
    // A pipe would block the loader's open and a device would never end.
    fresh_world();
    ScratchDir scratch("kelm-datafile");
    const std::string pipe = scratch.path("pipe.dat");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = scratch.path("folder.dat");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {pipe, folder, std::string("/dev/zero"), scratch.path("missing.dat")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(datafile_intact(path.c_str()));
        EXPECT_EQ(start_with(path), FAIL_DATAFILE);
    }
    // Nor a pipe that holds a whole good file: only a regular file is read.
    const Bytes good = resource_file();
    ASSERT_LT(good.size(), 65536u);   // what a pipe holds with no reader
    // Written in and its writer gone, the pipe reads to its end like a file; a
    // reader kept open keeps what was written.
    int writer = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(write(writer, good.data(), good.size()), ssize_t(good.size()));
    close(writer);
    EXPECT_EQ(start_with(pipe), FAIL_DATAFILE);
    close(reader);
    const std::string good_path = scratch.write("good.dat", good);
    EXPECT_EQ(start_with(good_path), 0) << why_refused(good_path);
}

TEST(DatafileCheck, RefusesWhatTheFuzzerFound)
{
    // Each file in tools/dev/fuzz/regressions once got past the checks and crashed
    // the fuzz target.
    fresh_world();
    const std::string dir = std::string(KELM_SOURCE_DIR) + "/tools/dev/fuzz/regressions";
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    int files = 0;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name[0] == '.')
            continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(start_with(dir + "/" + name), FAIL_DATAFILE);
        files++;
    }
    closedir(d);
    EXPECT_GT(files, 0);
}

namespace {

// A scan over a file of these objects, from its "ALL." on.
bool scan_accepts(const std::vector<Bytes>& objects)
{
    Bytes file = dat_file(objects);
    return datafile_stream_intact(file.data() + 4, file.size() - 4);
}

Bytes be16_bytes(unsigned v) { return {uint8_t(v >> 8), uint8_t(v)}; }
Bytes be32_bytes(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// An 8-bit RLE sprite one line high and four pixels wide: a skip of one, then a
// run of `run` pixels, with `size` as its stored size.
Bytes rle_line(int run, long size)
{
    Bytes runs = {0xFF, uint8_t(run)};
    runs.insert(runs.end(), run, 3);
    runs.push_back(0);
    return joined({be16_bytes(8), be16_bytes(4), be16_bytes(1), be32_bytes(uint32_t(size)), runs});
}

// A MIDI object of one track: a note on after `delta` (its bytes as stored),
// a meta event of `meta` with `meta_data`, and the end of the track.
Bytes midi_track(const Bytes& delta, unsigned meta, const Bytes& meta_data)
{
    Bytes track = delta;
    track.insert(track.end(), {0x90, 60, 100, 0x00, 0xFF, uint8_t(meta), uint8_t(meta_data.size())});
    track.insert(track.end(), meta_data.begin(), meta_data.end());
    track.insert(track.end(), {0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    Bytes b = joined({be16_bytes(96), be32_bytes(uint32_t(track.size())), track});
    for (int t = 1; t < MIDI_TRACKS; t++)
        b.insert(b.end(), {0, 0, 0, 0});
    return b;
}

// A MIDI object of one track holding exactly these bytes.
Bytes midi_of(const Bytes& track)
{
    Bytes b = joined({be16_bytes(96), be32_bytes(uint32_t(track.size())), track});
    for (int t = 1; t < MIDI_TRACKS; t++)
        b.insert(b.end(), {0, 0, 0, 0});
    return b;
}

// A 16-bit RLE sprite one line of two pixels, optionally with a run of nothing first.
Bytes rle16_line(bool empty_run)
{
    Bytes runs;
    auto le16 = [&](unsigned v) { runs.insert(runs.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    size_t words = 0;
    if (empty_run) {
        le16(0);
        words++;
    }
    le16(2);
    le16(0x1234);
    le16(0x5678);
    le16(MASK_COLOR_16);
    words += 4;
    return joined({be16_bytes(16), be16_bytes(2), be16_bytes(1), be32_bytes(uint32_t(words * 2)), runs});
}

// Plain data of `size` zero bytes, packed by hand as copies of 18 bytes (the
// longest) from the unpacker's ring, which starts cleared: eight to a flag byte.
Bytes packed_zeros(long size)
{
    Bytes stream;
    long left = size;
    for (int pair = 0; left > 0; pair++) {
        if (pair % 8 == 0)
            stream.push_back(0x00);
        long length = left < 18 ? left : 18;
        stream.insert(stream.end(), {0x00, uint8_t(length - 3)});
        left -= length;
    }
    return dat_object_sized(DAT_DATA, long(stream.size()), -size, stream);
}

// A property of `length` bytes before a plain object.
Bytes with_property(long length)
{
    Bytes text(size_t(length), 'x');
    return joined({be32_bytes(DAT_PROPERTY), be32_bytes(DAT_ID('N', 'A', 'M', 'E')), be32_bytes(uint32_t(length)), text,
                   dat_object(DAT_DATA, {1})});
}

// `count` properties of one byte before a plain object.
Bytes with_properties(int count)
{
    Bytes b;
    for (int i = 0; i < count; i++)
        b = joined({b, be32_bytes(DAT_PROPERTY), be32_bytes(DAT_ID('N', 'A', 'M', 'E')), be32_bytes(1), {'x'}});
    return joined({b, dat_object(DAT_DATA, {1})});
}

// Plain data inside `levels` files nested in each other.
Bytes nested(int levels)
{
    Bytes inner = dat_object(DAT_DATA, {1});
    for (int i = 0; i < levels; i++)
        inner = dat_object(DAT_FILE, dat_nested({inner}));
    return inner;
}

std::vector<Bytes> plain_objects(long count)
{
    return std::vector<Bytes>(size_t(count), dat_object(DAT_DATA, {1}));
}

// The palette with one channel (0 red, 1 green, 2 blue) of colour 200 at `value`.
Bytes palette_with(int channel, unsigned value)
{
    Bytes b = palette_body();
    b[4 * 200 + channel] = uint8_t(value);
    return b;
}

// A stream packed by hand: one copy of three bytes from `from` in the unpacker's
// ring, whose last 18 bytes the library leaves uncleared until it writes them.
Bytes packed_copy_from(unsigned from)
{
    Bytes stream = {0x00, uint8_t(from & 0xFF), uint8_t((from >> 4) & 0xF0)};
    return dat_object_sized(DAT_DATA, long(stream.size()), -3, stream);
}

// A font of ranges of these many characters, one after the other, mono glyphs of w by h.
Bytes font_of_ranges(const std::vector<long>& ranges, int w, int h)
{
    Bytes b = joined({be16_bytes(0), be16_bytes(unsigned(ranges.size()))});
    long c = 32;
    for (long glyphs : ranges) {
        b.push_back(1);
        b = joined({b, be32_bytes(uint32_t(c)), be32_bytes(uint32_t(c + glyphs - 1))});
        for (long g = 0; g < glyphs; g++, c++) {
            b = joined({b, be16_bytes(unsigned(w)), be16_bytes(unsigned(h))});
            b.insert(b.end(), size_t((w + 7) / 8 * h), 0x5A);
        }
    }
    return dat_object(DAT_FONT, b);
}

// A font in the current format with its first field, which the loader reads as a
// height, set to `height`: the rest still reads as a font of the current format.
Bytes font_headed(int height)
{
    Bytes b = font_body(1, 65, 70, 5, 7);
    b[0] = uint8_t(unsigned(height) >> 8);
    b[1] = uint8_t(height);
    return dat_object(DAT_FONT, b);
}

// Files each nested one level deep, `side_by_side` of them, then one nested `last` deep.
std::vector<Bytes> nested_side_by_side(int side_by_side, int last)
{
    std::vector<Bytes> objects(size_t(side_by_side), nested(1));
    objects.push_back(nested(last));
    return objects;
}

}  // namespace

// Each limit and each rule of the scan holds to the last unit: the case just
// inside it is let through and the case just outside refused.
TEST(DatafileCheck, EachRuleOfTheScanHoldsToTheLastUnit)
{
    struct Case {
        const char* name;
        std::vector<Bytes> inside, outside;
    };
    const long side = DATAFILE_MAX_SIDE, budget_side = 1024;   // 1024 * 1024 is the budget
    const long quarter = DATAFILE_MAX_GLYPHS / 4;
    const Case cases[] = {
        {"a bitmap's width", {dat_object(DAT_BITMAP, bitmap_body(8, side, 1))},
         {dat_object(DAT_BITMAP, bitmap_body(8, side + 1, 1))}},
        {"a bitmap's height", {dat_object(DAT_BITMAP, bitmap_body(8, 1, side))},
         {dat_object(DAT_BITMAP, bitmap_body(8, 1, side + 1))}},
        {"the pixels the loader converts, in all",
         {dat_object(DAT_BITMAP, bitmap_body(16, budget_side, budget_side))},
         {dat_object(DAT_BITMAP, bitmap_body(16, budget_side, budget_side)),
          dat_object(DAT_BITMAP, bitmap_body(16, 1, 1))}},
        {"an RLE line covering its width exactly", {dat_object(DAT_RLE_SPRITE, rle_line(3, 6))},
         {dat_object(DAT_RLE_SPRITE, rle_line(2, 5))}},
        {"an RLE sprite filling its stored size exactly", {dat_object(DAT_RLE_SPRITE, rle_line(3, 6))},
         {dat_object(DAT_RLE_SPRITE, rle_line(3, 7))}},
        {"a font range of one character, not a reversed one", {dat_object(DAT_FONT, font_body(1, 65, 65, 5, 7))},
         {dat_object(DAT_FONT, font_body(1, 66, 65, 5, 7))}},
        {"a sample of one frame, not none", {dat_object(DAT_SAMPLE, sample_body(8, 22050, 1))},
         {dat_object(DAT_SAMPLE, sample_body(8, 22050, 0))}},
        {"samples of 8 bits, not 12", {dat_object(DAT_SAMPLE, sample_body(8, 22050, 4))},
         {dat_object(DAT_SAMPLE, sample_body(12, 22050, 4))}},
        {"a MIDI number of four bytes, not five", {dat_object(DAT_MIDI, midi_track({0x81, 0x80, 0x80, 0x00}, 0x01, {}))},
         {dat_object(DAT_MIDI, midi_track({0x81, 0x80, 0x80, 0x80, 0x00}, 0x01, {}))}},
        {"a tempo change of three bytes, not two", {dat_object(DAT_MIDI, midi_track({0x00}, 0x51, {7, 161, 32}))},
         {dat_object(DAT_MIDI, midi_track({0x00}, 0x51, {7, 161}))}},
        {"palette reds up to 63", {dat_object(DAT_PALETTE, palette_with(0, 63))},
         {dat_object(DAT_PALETTE, palette_with(0, 64))}},
        {"palette greens up to 63", {dat_object(DAT_PALETTE, palette_with(1, 63))},
         {dat_object(DAT_PALETTE, palette_with(1, 64))}},
        {"palette blues up to 63", {dat_object(DAT_PALETTE, palette_with(2, 63))},
         {dat_object(DAT_PALETTE, palette_with(2, 64))}},
        {"files nested four deep, not five", {nested(DATAFILE_MAX_DEPTH)}, {nested(DATAFILE_MAX_DEPTH + 1)}},
        {"files nested one deep side by side, then four deep, not five",
         nested_side_by_side(DATAFILE_MAX_DEPTH + 1, DATAFILE_MAX_DEPTH),
         nested_side_by_side(DATAFILE_MAX_DEPTH + 1, DATAFILE_MAX_DEPTH + 1)},
        {"pictures with alpha, which the loader converts, in all",
         {dat_object(DAT_BITMAP, bitmap_body(-32, budget_side, budget_side))},
         {dat_object(DAT_BITMAP, bitmap_body(-32, budget_side, budget_side)),
          dat_object(DAT_BITMAP, bitmap_body(-32, 1, 1))}},
        {"24-bit pictures and RLE sprites of 16 bits, which the loader converts, in all",
         {dat_object(DAT_BITMAP, bitmap_body(24, budget_side, budget_side - 1)),
          dat_object(DAT_RLE_SPRITE, rle16_line(false))},
         {dat_object(DAT_BITMAP, bitmap_body(24, budget_side, budget_side)),
          dat_object(DAT_RLE_SPRITE, rle16_line(false))}},
        {"glyphs in a font of one range", {dat_object(DAT_FONT, font_body(1, 0, DATAFILE_MAX_GLYPHS - 1, 0, 0))},
         {dat_object(DAT_FONT, font_body(1, 0, DATAFILE_MAX_GLYPHS, 0, 0))}},
        {"glyphs in a font, all its ranges", {font_of_ranges({quarter, quarter, quarter, quarter}, 0, 0)},
         {font_of_ranges({quarter, quarter, quarter, quarter, 1}, 0, 0)}},
        {"ranges of one font", {font_of_ranges(std::vector<long>(DATAFILE_MAX_FONT_RANGES, 1), 1, 1)},
         {font_of_ranges(std::vector<long>(DATAFILE_MAX_FONT_RANGES + 1, 1), 1, 1)}},
        {"a glyph's width", {dat_object(DAT_FONT, font_body(1, 65, 65, DATAFILE_MAX_GLYPH_SIDE, 1))},
         {dat_object(DAT_FONT, font_body(1, 65, 65, DATAFILE_MAX_GLYPH_SIDE + 1, 1))}},
        {"a glyph's height", {dat_object(DAT_FONT, font_body(1, 65, 65, 1, DATAFILE_MAX_GLYPH_SIDE))},
         {dat_object(DAT_FONT, font_body(1, 65, 65, 1, DATAFILE_MAX_GLYPH_SIDE + 1))}},
        {"a colour glyph one pixel wide, not none", {dat_object(DAT_FONT, font_body(8, 65, 65, 1, 1))},
         {dat_object(DAT_FONT, font_body(8, 65, 65, 0, 1))}},
        {"a font of the current format, not the old fixed 8x8 one", {font_headed(0)}, {font_headed(8)}},
        {"a font of the current format, not the old fixed 8x16 one", {font_headed(0)}, {font_headed(16)}},
        {"a font of the current format, not an old fixed one of height 1", {font_headed(0)}, {font_headed(1)}},
        {"a font of the current format, not the old proportional one", {font_headed(0)}, {font_headed(-1)}},
        {"a font of the current format, not any other old proportional one", {font_headed(0)}, {font_headed(-32768)}},
        {"properties of one object", {with_properties(DATAFILE_MAX_PROPERTIES)},
         {with_properties(DATAFILE_MAX_PROPERTIES + 1)}},
        {"objects in one file", plain_objects(DATAFILE_MAX_OBJECTS), plain_objects(DATAFILE_MAX_OBJECTS + 1)},
        {"a packed stream reading its ring's cleared part, not the part left as it was",
         {packed_copy_from(4096 - 18 - 1)}, {packed_copy_from(4096 - 18)}},
        {"an RLE line without a run of nothing", {dat_object(DAT_RLE_SPRITE, rle16_line(false))},
         {dat_object(DAT_RLE_SPRITE, rle16_line(true))}},
        {"a property's text up to its limit", {with_property(DATAFILE_MAX_PROPERTY)},
         {with_property(DATAFILE_MAX_PROPERTY + 1)}},
        {"a packed object unpacking to the object limit", {packed_zeros(DATAFILE_MAX_OBJECT)},
         {packed_zeros(DATAFILE_MAX_OBJECT + 1)}},
        {"nothing after a track's end", {dat_object(DAT_MIDI, midi_of({0x00, 0x90, 60, 100, 0x60, 0xFF, 0x2F, 0x00}))},
         {dat_object(DAT_MIDI, midi_of({0x00, 0x90, 60, 100, 0x60, 0xFF, 0x2F, 0x00, 0x00}))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(scan_accepts(c.inside));
        EXPECT_FALSE(scan_accepts(c.outside));
    }
}

// The whole file to the last byte: read from a file at its name, a plain file of
// exactly the limit is let through and one a byte longer refused; a file packed
// whole is held to the limit once unpacked. Whatever follows the last object the
// loader never reads, so the padding is the file's own business.
TEST(DatafileCheck, TheWholeFileIsHeldToItsLimit)
{
    fresh_world();
    ScratchDir scratch("kelm-datafile");
    const Bytes small = dat_file({dat_object(DAT_DATA, {1})});
    auto padded = [&](long size) {
        Bytes b = small;
        b.resize(size_t(size), 0);
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
        bool intact;
    };
    const Case cases[] = {
        {"a plain file of exactly the limit", padded(DATAFILE_MAX_STREAM), true},
        {"a plain file a byte longer", padded(DATAFILE_MAX_STREAM + 1), false},
        {"a file packed whole, unpacking to exactly the limit after its mark",
         dat_packed_file(padded(DATAFILE_MAX_STREAM + 4)), true},
        {"a file packed whole, unpacking to a byte more", dat_packed_file(padded(DATAFILE_MAX_STREAM + 5)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(datafile_bytes_intact(c.file.data(), c.file.size()), c.intact);
        const std::string path = scratch.write("big.dat", c.file);
        EXPECT_EQ(datafile_intact(path.c_str()), c.intact);
        // The reading alone: every byte up to the limit, nothing beyond it.
        std::vector<unsigned char> read;
        const bool fits = c.file.size() <= size_t(DATAFILE_MAX_STREAM);
        EXPECT_EQ(read_datafile(path.c_str(), read), fits);
        if (fits) {
            EXPECT_TRUE(read == c.file);
        }
    }
}

// Every kind of event as long as the player reads it: a track of a beat's wait,
// the event and the end scans through to its end. One data byte short, the
// events of two data bytes are refused (one short of one, the end's delta time
// reads as its data, which is a track all the same).
TEST(DatafileCheck, EachKindOfMidiEventIsReadAtItsLength)
{
    struct Case {
        const char* name;
        Bytes event;   // after a delta time of 0
    };
    const Case cases[] = {
        {"note off", {0x80, 60, 0}},          {"note on", {0x90, 60, 100}},
        {"key pressure", {0xA0, 60, 10}},     {"controller", {0xB0, 7, 100}},
        {"program change", {0xC0, 5}},        {"channel pressure", {0xD0, 20}},
        {"pitch bend", {0xE0, 0, 64}},        {"song position", {0xF2, 1, 2}},
        {"song select", {0xF3, 1}},           {"tune request", {0xF6}},
        {"system exclusive", {0xF0, 2, 1, 0xF7}},
        {"a running status after a system exclusive", {0x90, 60, 100, 0x00, 0xF0, 1, 0xF7, 0x00, 62, 100}},
        {"a meta event", {0xFF, 0x01, 3, 'a', 'b', 'c'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes track = {0x60};
        track.insert(track.end(), c.event.begin(), c.event.end());
        Bytes short_track = track;
        short_track.pop_back();
        for (Bytes* t : {&track, &short_track})
            t->insert(t->end(), {0x00, 0xFF, 0x2F, 0x00});
        EXPECT_TRUE(scan_accepts({dat_object(DAT_MIDI, midi_of(track))}));
        if (c.event.size() == 3) {
            EXPECT_FALSE(scan_accepts({dat_object(DAT_MIDI, midi_of(short_track))}));
        }
    }
}

// What the game prints must show: both fonts hold every character from space to
// '~', no taller than the game lays out. The loader builds the others whole.
TEST(DatafileCheck, FontsHoldEveryPrintableCharacterAtASaneSize)
{
    fresh_world();
    ScratchDir scratch("kelm-datafile");
    struct Case {
        const char* name;
        long first, last;
        int w, h;
        bool usable;
    };
    const Case cases[] = {
        {"space to '~'", 32, 126, 5, 7, true},
        {"without '~'", 32, 125, 5, 7, false},
        {"without the space", 33, 126, 5, 7, false},
        {"glyphs as tall as the limit", 32, 126, 5, DATAFILE_MAX_TEXT_GLYPH, true},
        {"glyphs one row taller", 32, 126, 5, DATAFILE_MAX_TEXT_GLYPH + 1, false},
        {"glyphs as wide as the limit", 32, 126, DATAFILE_MAX_TEXT_GLYPH, 7, true},
        {"glyphs one column wider", 32, 126, DATAFILE_MAX_TEXT_GLYPH + 1, 7, false},
    };
    for (int font : {OBJ_TEXT_FONT, OBJ_OUTLINE_FONT})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (font == OBJ_TEXT_FONT ? " in the text font" : " in the outline font"));
            std::string path = scratch.write(
                "font.dat", resource_file({{font, dat_object(DAT_FONT, font_body(1, c.first, c.last, c.w, c.h))}}));
            ASSERT_TRUE(datafile_intact(path.c_str())) << why_refused(path);
            DATAFILE* loaded = load_datafile(path.c_str());
            ASSERT_NE(loaded, nullptr);
            // The font at fault, or nothing: a fault elsewhere is the fixture's.
            const ResourceVerdict want = {c.usable ? RESOURCES_USABLE : FAULT_FONT_CANNOT_PRINT, c.usable ? -1 : font};
            EXPECT_EQ(check_resources(loaded), want);
            unload_datafile(loaded);
        }
}

namespace {

// A file packed whole by hand: its stream writes "ALL.", then takes the first
// three bytes of the object count by one copy of three bytes from `from` in the
// unpacker's ring, then writes the rest of `file` (a plain file of one object,
// whose count's first three bytes are 0) byte by byte.
Bytes packed_whole_copying_from(unsigned from, const Bytes& file)
{
    // file: "slh." "ALL." then the count, 00 00 00 01, then the object.
    Bytes ops;   // the unpacker's groups: a flag byte, then eight literals or copies
    Bytes stream;
    std::vector<Bytes> items;
    for (size_t i = 4; i < 8; i++)
        items.push_back({file[i]});
    items.push_back({uint8_t(from & 0xFF), uint8_t(((from >> 4) & 0xF0) | 0)});   // a copy of 3
    for (size_t i = 11; i < file.size(); i++)
        items.push_back({file[i]});
    for (size_t g = 0; g < items.size(); g += 8) {
        uint8_t flags = 0;
        Bytes group;
        for (size_t k = 0; k < 8 && g + k < items.size(); k++) {
            if (items[g + k].size() == 1)
                flags |= uint8_t(1 << k);
            group.insert(group.end(), items[g + k].begin(), items[g + k].end());
        }
        stream.push_back(flags);
        stream.insert(stream.end(), group.begin(), group.end());
    }
    Bytes b = {'s', 'l', 'h', '!'};
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

}  // namespace

// A file packed whole starts its stream with the unpacker's ring like an object
// packed on its own: a copy from the ring's cleared part gives zeros and the
// file is let through; a copy from the part the library leaves as the heap had
// it is refused, whatever the heap held there. Each uncleared case follows an
// unpacking of the good file, whose ring the next one is most likely given
// again: its uncleared part then holds that file's own bytes, the count's
// zeros among them, which would make a good file of it. The check may not
// depend on them.
TEST(DatafileCheck, AFilePackedWholeMayNotReadTheRingsUnclearedPart)
{
    const Bytes file = dat_file({dat_object(DAT_DATA, {1, 2, 3})});
    ASSERT_TRUE(datafile_bytes_intact(file.data(), file.size()));
    ASSERT_EQ(Bytes(file.begin() + 8, file.begin() + 12), (Bytes{0, 0, 0, 1}));
    const unsigned first_write = 4096 - 18;   // the ring's first output byte lands here, the rest uncleared
    const Bytes good = packed_whole_copying_from(0, file);
    struct Case {
        const char* name;
        unsigned from;
        bool intact;
    } cases[] = {
        {"from the ring's cleared start", 0, true},
        {"from the last cleared bytes", first_write - 3, true},
        {"from the uncleared part, where an earlier unpacking put zeros", first_write + 4, false},
        {"from the uncleared part, ahead of what was written", first_write + 9, false},
        {"from the ring's last bytes", 4096 - 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(datafile_bytes_intact(good.data(), good.size()));
        const Bytes packed = packed_whole_copying_from(c.from, file);
        EXPECT_EQ(datafile_bytes_intact(packed.data(), packed.size()), c.intact);
    }
}
