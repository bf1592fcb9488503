// The walk through the resource file before loading and the checks after it:
// every object kind the library's loader builds is let through and loads, every
// kind of broken file is refused before the loader could choke on it, and the
// generated file and its packed copies start the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "datafile_fixtures.h"
#include "frame/datafile_check.h"
#include "frame/startup.h"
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
        EXPECT_TRUE(datafile_intact(path.c_str()));
        DATAFILE* loaded = load_datafile(path.c_str());
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded[21].type, DAT_END);
        EXPECT_NE(loaded[21].dat, nullptr);
        unload_datafile(loaded);
        EXPECT_EQ(start_with(path), 0);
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

TEST(DatafileCheck, StartsWithTheGeneratedFileAndItsPackedCopies)
{
    fresh_world();
    ScratchDir scratch("kelm-datafile");
    const Bytes plain = read_file(KELM_DATA_FILE);
    ASSERT_GT(plain.size(), 1000u);
    EXPECT_EQ(start_with(KELM_DATA_FILE), 0);

    // The library's own dat tool packs copies object by object (-c1) and whole (-c2).
    for (const char* how : {"-c1", "-c2"}) {
        SCOPED_TRACE(how);
        std::string path = scratch.write(std::string("packed") + how + ".dat", plain);
        std::string command = std::string(KELM_DAT) + " '" + path + "' " + how + " -n0 > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        Bytes packed = read_file(path);
        ASSERT_LT(packed.size(), plain.size() * 2 / 3);
        EXPECT_EQ(packed[3], how[2] == '1' ? '.' : '!');
        EXPECT_TRUE(datafile_intact(path.c_str()));
        EXPECT_EQ(start_with(path), 0);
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
}

TEST(DatafileCheck, RefusesWhatTheFuzzerFound)
{
    // Each file in tools/fuzz/regressions once got past the checks and crashed
    // the fuzz target.
    fresh_world();
    const std::string dir = std::string(KELM_SOURCE_DIR) + "/tools/fuzz/regressions";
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
