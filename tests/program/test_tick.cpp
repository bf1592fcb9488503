// One tick as the program runs it: the devices sampled, the rules' input step,
// the screenshot F12 asked for, then the world's step.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "program/devices.h"
#include "program/screenshot.h"
#include "program/tick.h"
#include "rules/rules_fixture.h"

namespace {

Input devices;   // what the mouse and keys say this tick

// What the program had done when it waited for F12 to come up.
struct AtWait {
    bool file_written;    // the screenshot was already in place
    int shot_next;        // the input step's shot had been fired
    int spawn_countdown;  // the world had not stepped yet
};
std::vector<AtWait> waits;

// The game's working folder: an empty one of its own, entered for the test and left again.
struct InScratch {
    ScratchDir scratch{"kelm-tick"};
    char old_dir[4096] = {};
    bool entered = scratch.made() && getcwd(old_dir, sizeof old_dir) && chdir(scratch.folder().c_str()) == 0;
    ~InScratch()
    {
        if (entered && chdir(old_dir) != 0)
            ADD_FAILURE() << "cannot go back to " << old_dir;
    }
};

bool is_regular_file(const char* path)
{
    struct stat st;
    return lstat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

using Tick = RulesTest;

// F12 held: the screenshot is written after the input step (a shot fired in the
// same tick has left) and before the world's step, then the program waits once
// for the release; the next tick, F12 up, writes nothing. With a link at the name
// the link is replaced, not the file it points to.
TEST_F(Tick, F12WritesTheFrameOnceBetweenTheInputAndTheWorldStep)
{
    for (bool link_there : {false, true}) {
        SCOPED_TRACE(link_there ? "a link at the name" : "nothing at the name");
        fresh();
        InScratch cwd;
        ASSERT_TRUE(cwd.entered);
        if (link_there) {
            std::ofstream("other") << "mine";
            ASSERT_EQ(symlink("other", SCREENSHOT_NAME), 0);
        }
        input_source = [](Input* in) { *in = devices; };
        input_wait_f12_release = [] {
            waits.push_back({is_regular_file(SCREENSHOT_NAME), world.shot_next, world.spawn_countdown});
        };
        waits.clear();
        world.spawn_countdown = 50;
        putpixel(world.back_buffer, 7, 9, 123);
        devices = {160, 200, BUTTON_LEFT, {}};
        devices.held[GK_F12] = true;

        run_tick();
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_TRUE(waits[0].file_written);
        EXPECT_EQ(waits[0].shot_next, 1);
        EXPECT_EQ(waits[0].spawn_countdown, 50);
        EXPECT_EQ(world.spawn_countdown, 49);
        EXPECT_FALSE(world.screenshot_requested);

        PALETTE pal;
        BITMAP* saved = load_pcx(SCREENSHOT_NAME, pal);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->w, 320);
        EXPECT_EQ(saved->h, 240);
        EXPECT_EQ(getpixel(saved, 7, 9), 123);
        const RGB* game_pal = static_cast<const RGB*>(world.data[OBJ_PALETTE].dat);
        EXPECT_EQ(pal[123].r, game_pal[123].r);
        EXPECT_EQ(pal[123].g, game_pal[123].g);
        EXPECT_EQ(pal[123].b, game_pal[123].b);
        destroy_bitmap(saved);
        if (link_there) {
            std::ifstream in("other", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
        }

        ASSERT_EQ(unlink(SCREENSHOT_NAME), 0);
        devices.held[GK_F12] = false;
        run_tick();
        EXPECT_EQ(waits.size(), 1u) << "F12 up: no second wait";
        EXPECT_FALSE(is_regular_file(SCREENSHOT_NAME)) << "F12 up: no second file";
        if (link_there)
            unlink("other");
    }
}
