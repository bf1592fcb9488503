// The screenshot writer: whatever stands at the name, the call returns at once,
// nothing of the user's is written through a link, an earlier screenshot is
// only ever replaced by a whole new one, and no temporary file is left behind
// nor any file left open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "program/screenshot.h"
#include "support.h"

namespace {

const std::vector<uint8_t> EARLIER = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
const std::vector<uint8_t> USERS = {'u', 's', 'e', 'r', '\'', 's'};

std::vector<uint8_t> read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names_in(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t kind_of(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Whether the file at path is a regular file holding the back buffer as a PCX picture.
bool holds_back_buffer(const std::string& path)
{
    if (kind_of(path) != S_IFREG)
        return false;
    PALETTE pal;
    BITMAP* saved = load_pcx(path.c_str(), pal);
    bool same = saved && saved->w == world.back_buffer->w && saved->h == world.back_buffer->h;
    for (int y = 0; same && y < saved->h; y++)
        for (int x = 0; same && x < saved->w; x++)
            same = getpixel(saved, x, y) == getpixel(world.back_buffer, x, y);
    if (saved)
        destroy_bitmap(saved);
    return same;
}

int save(const std::string& path)
{
    // A call that blocked would stop the game: here it ends the test program.
    alarm(20);
    int result = save_screenshot(path.c_str(), world.back_buffer, static_cast<RGB*>(world.data[OBJ_PALETTE].dat));
    alarm(0);
    return result;
}

// A small memory file system mounted over a folder, for what a root user's
// permissions cannot make: a read-only folder, a full disk. Unmounted when this goes.
struct SmallMount {
    std::string dir;
    std::string error;
    bool mounted = false;
    SmallMount(const std::string& at, const char* options) : dir(at)
    {
        mkdir(dir.c_str(), 0700);
        mounted = mount("kelm-test", dir.c_str(), "tmpfs", 0, options) == 0;
        if (!mounted)
            error = std::strerror(errno);
    }
    bool read_only()
    {
        if (mount("kelm-test", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0)
            return true;
        error = std::strerror(errno);
        return false;
    }
    ~SmallMount()
    {
        if (mounted)
            umount2(dir.c_str(), MNT_DETACH);
    }
};

// How many files this process has open: a save that kept its file open would
// leave one more each time, until the game could open none.
int open_descriptors()
{
    return int(names_in("/proc/self/fd").size());
}

// A busy picture: its PCX file is far larger than a few pages.
void draw_busily()
{
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            putpixel(world.back_buffer, x, y, (x * 7 + y * 13 + x * y) % 256);
}

}  // namespace

TEST(Screenshot, WhateverStandsAtTheNameNothingOfTheUsersIsHarmed)
{
    fresh_world();
    draw_busily();
    enum What { NOTHING, EARLIER_SHOT, LINK_TO_FILE, DANGLING_LINK, LINK_TO_FOLDER, PIPE, FOLDER, LINK_AT_NEW };
    struct Case {
        const char* name;
        What what;
        bool saved;
    };
    const Case cases[] = {
        {"nothing", NOTHING, true},
        {"an earlier screenshot", EARLIER_SHOT, true},
        {"a link to another file of the user's", LINK_TO_FILE, true},
        {"a link to a file that is not there", DANGLING_LINK, true},
        {"a link to a folder", LINK_TO_FOLDER, true},
        {"a pipe", PIPE, false},
        {"a folder", FOLDER, false},
        {"a link planted where the new picture is first made", LINK_AT_NEW, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch("kelm-shot");
        ASSERT_TRUE(scratch.made());
        const std::string shot = scratch.path(SCREENSHOT_NAME);
        const std::string other = scratch.path("other");
        std::vector<std::string> names = {SCREENSHOT_NAME};
        switch (c.what) {
        case NOTHING: break;
        case EARLIER_SHOT: scratch.write(SCREENSHOT_NAME, EARLIER); break;
        case LINK_TO_FILE:
            scratch.write("other", USERS);
            ASSERT_EQ(symlink("other", shot.c_str()), 0);
            names.push_back("other");
            break;
        case DANGLING_LINK: ASSERT_EQ(symlink(other.c_str(), shot.c_str()), 0); break;
        case LINK_TO_FOLDER:
            ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
            ASSERT_EQ(symlink("other", shot.c_str()), 0);
            names.push_back("other");
            break;
        case PIPE: ASSERT_EQ(mkfifo(shot.c_str(), 0600), 0); break;
        case FOLDER:
            ASSERT_EQ(mkdir(shot.c_str(), 0700), 0);
            scratch.write(std::string(SCREENSHOT_NAME) + "/inside", USERS);
            break;
        case LINK_AT_NEW: {
            // The first name the writer tries for its new file, beside the screenshot.
            const std::string first = std::string(SCREENSHOT_NAME) + ".new-" + std::to_string(long(getpid())) + "-0";
            scratch.write("other", USERS);
            ASSERT_EQ(symlink("other", scratch.path(first).c_str()), 0);
            names.push_back("other");
            names.push_back(first);
            break;
        }
        }
        std::sort(names.begin(), names.end());

        const int open_before = open_descriptors();
        EXPECT_EQ(save(shot), c.saved ? 0 : -1);
        EXPECT_EQ(open_descriptors(), open_before) << "a file left open";
        EXPECT_EQ(holds_back_buffer(shot), c.saved);
        EXPECT_EQ(names_in(scratch.folder()), names) << "a temporary file left, or a file planted";
        switch (c.what) {
        case LINK_TO_FILE:
        case LINK_AT_NEW: EXPECT_EQ(read_all(other), USERS); break;
        case LINK_TO_FOLDER: EXPECT_TRUE(names_in(other).empty()); break;
        case PIPE: EXPECT_EQ(kind_of(shot), mode_t(S_IFIFO)); break;
        case FOLDER: EXPECT_EQ(read_all(shot + "/inside"), USERS); break;
        default: break;
        }
    }
}

TEST(Screenshot, InAReadOnlyFolderTheEarlierOneStays)
{
    fresh_world();
    draw_busily();
    ScratchDir scratch("kelm-shot");
    ASSERT_TRUE(scratch.made());
    // Root writes into a folder whatever its permissions say; a read-only
    // file system stops everyone.
    SmallMount disk(scratch.path("disk"), "size=256k,mode=0700");
    if (!disk.mounted)
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << disk.error << "), so no read-only folder";
    const std::string shot = disk.dir + "/" + SCREENSHOT_NAME;
    scratch.write(std::string("disk/") + SCREENSHOT_NAME, EARLIER);
    if (!disk.read_only())
        GTEST_SKIP() << "the small tmpfs cannot be made read-only here (" << disk.error << ")";

    EXPECT_EQ(save(shot), -1);
    EXPECT_EQ(read_all(shot), EARLIER);
    EXPECT_EQ(names_in(disk.dir), std::vector<std::string>{SCREENSHOT_NAME});
}

TEST(Screenshot, OnAFullDiskTheEarlierOneStaysWholeAndTheNextTryWorks)
{
    fresh_world();
    draw_busily();
    ScratchDir scratch("kelm-shot");
    ASSERT_TRUE(scratch.made());
    SmallMount disk(scratch.path("disk"), "size=512k,mode=0700");
    if (!disk.mounted)
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << disk.error << "), so no full disk";
    const std::string shot = disk.dir + "/" + SCREENSHOT_NAME;
    const std::string fill = disk.dir + "/fill";
    ASSERT_EQ(save(shot), 0);
    const std::vector<uint8_t> earlier = read_all(shot);
    ASSERT_GT(earlier.size(), 65536u);

    // Filled up, then two pages given back: the new picture's first block fits
    // and the rest does not, as on a disk that fills while it is written.
    {
        std::ofstream out(fill, std::ios::binary);
        const std::vector<char> block(4096, 'x');
        while (out.write(block.data(), long(block.size())) && out.flush()) {
        }
    }
    struct stat st;
    ASSERT_EQ(stat(fill.c_str(), &st), 0);
    ASSERT_EQ(truncate(fill.c_str(), st.st_size - 8192), 0);

    clear_to_color(world.back_buffer, 0);
    draw_busily();
    putpixel(world.back_buffer, 0, 0, 77);   // not the earlier picture
    EXPECT_EQ(save(shot), -1);
    EXPECT_EQ(read_all(shot), earlier);
    EXPECT_EQ(names_in(disk.dir), (std::vector<std::string>{"fill", SCREENSHOT_NAME}));

    // Play went on; with room again the next press works.
    ASSERT_EQ(unlink(fill.c_str()), 0);
    EXPECT_EQ(save(shot), 0);
    EXPECT_TRUE(holds_back_buffer(shot));
}

// The screenshot is the player's file like any other the game writes: its
// permissions are what the umask leaves of 0666, not some mode of the writer's
// own, whether it is new or replaces an earlier one.
TEST(Screenshot, ItsPermissionsFollowTheUmask)
{
    fresh_world();
    draw_busily();
    const mode_t masks[] = {022, 077, 002, 027, 0};
    for (mode_t mask : masks) {
        for (bool earlier : {false, true}) {
            SCOPED_TRACE("umask " + std::to_string(mask) + (earlier ? ", over an earlier one" : ", new"));
            ScratchDir scratch("kelm-shot");
            ASSERT_TRUE(scratch.made());
            const std::string shot = scratch.path(SCREENSHOT_NAME);
            if (earlier) {
                scratch.write(SCREENSHOT_NAME, EARLIER);
                ASSERT_EQ(chmod(shot.c_str(), 0600), 0);
            }
            const mode_t before = umask(mask);
            const int result = save(shot);
            umask(before);
            ASSERT_EQ(result, 0);
            struct stat st;
            ASSERT_EQ(stat(shot.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
        }
    }
}
