// Play allocates nothing: after start-up, ticks and frames of a busy game run
// without a single call to operator new or the malloc family. Counted by a stand-in
// for the whole process's allocator, so the library's calls count too.
#include <gtest/gtest.h>

#include <cstdlib>

#include "alloc_count.h"
#include "present/frame.h"
#include "program/loop.h"
#include "program/startup.h"
#include "rules/difficulty.h"
#include "rules/player.h"
#include "sound/sound.h"
#include "support.h"
#include "program/devices.h"
#include "program/tick.h"
#include "rules/wall.h"

namespace {

Input scripted;

// The player clicks all over the field, walks along the wall and switches weapons.
void busy_player(int t)
{
    scripted = {};
    scripted.mouse_x = 10 + (t * 37) % 300;
    scripted.mouse_y = t % 200 < 20 ? 60 : 130 + (t * 13) % 100;
    scripted.mouse_b = t % 4 == 0 ? BUTTON_LEFT : 0;
    scripted.held[GK_SPACE] = t % 90 == 0;
    scripted.held[GK_LEFT] = t % 1000 < 100;
}

}  // namespace

TEST(Allocation, TheCounterSeesTheLibraryAndTheProgramAllocate)
{
    ASSERT_TRUE(allocations_counted());
    long before = allocations_so_far();
    BITMAP* b = create_bitmap_ex(8, 4, 4);
    destroy_bitmap(b);
    EXPECT_GT(allocations_so_far(), before) << "the library's";
    before = allocations_so_far();
    void* volatile p = std::malloc(16);
    std::free(p);
    EXPECT_EQ(allocations_so_far() - before, 1) << "malloc";
    before = allocations_so_far();
    int* volatile q = new int(5);
    delete q;
    EXPECT_EQ(allocations_so_far() - before, 1) << "operator new";
}

TEST(Allocation, TenThousandBusyTicksAndFramesAllocateNothing)
{
    fresh_world();
    scan_wall();
    update_aim_zone();
    prepare_drawing();
    BITMAP* window = create_bitmap_ex(8, WINDOW_W, WINDOW_H);
    KeptSeams kept;
    screen = window;
    input_source = [](Input* in) { *in = scripted; };
    world.sound_ok = true;   // logged, not played
    apply_difficulty(2);
    start_game();
    world.spawn_interval = 15;
    world.door_strength = 3000;

    long before = allocations_so_far();
    for (int t = 0; t < 10000; t++) {
        busy_player(t);
        run_tick();
        draw_frame(world.input.mouse_x, world.input.mouse_y);
        if (t % 1000 == 999)
            sound_log_clear();
    }
    long allocations = allocations_so_far() - before;

    destroy_bitmap(window);
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(world.game_over) << "the game should have run to its end, fade included";
}
