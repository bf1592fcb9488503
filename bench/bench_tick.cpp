// How long a logic tick and a frame take, in an empty field and with every
// pool full (1024 attackers, 256 flying arrows, 256 explosions): the worst
// case the fixed pools allow. A tick must stay far below its 16.7 ms.
//   build/bench_tick [media/kelmdata.dat]
#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "frame/loop.h"
#include "frame/startup.h"
#include "present/frame.h"
#include "rules/difficulty.h"
#include "rules/world.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
double microseconds_per_call(int calls, F f)
{
    auto start = Clock::now();
    for (int i = 0; i < calls; i++)
        f();
    std::chrono::duration<double, std::micro> spent = Clock::now() - start;
    return spent.count() / calls;
}

// Every slot busy. The attackers stand where no blast or arrow reaches them,
// so the hit passes scan all 1024 slots for every explosion and arrow.
void fill_pools()
{
    for (int i = 0; i < ENEMY_POOL; i++) {
        Enemy& e = world.enemies[i];
        e = Enemy{};
        e.x = 5.0 + (i % 64) * 0.25;
        e.y = 150.0 + (i / 64) * 5.0;
        e.state = ENEMY_WALKING;
        e.anim_timer = 20;
    }
    for (int i = 0; i < SHOT_POOL; i++) {
        Shot& s = world.shots[i];
        s = Shot{};
        s.x = 300.0;
        s.y = 10.0;
        s.target_x = 300.0;
        s.target_y = 1e9;   // never lands
        s.dir_y = 1.0;
        s.type = WEAPON_ARROW;
        s.state = SHOT_FLYING;
    }
    for (int i = 0; i < EXPLOSION_POOL; i++) {
        Explosion& x = world.explosions[i];
        x = Explosion{};
        x.x = 300.0;
        x.y = 20.0;
        x.frame_timer = 1000000;   // never ages out
        x.state = EXPLOSION_ACTIVE;
    }
    world.spawn_countdown = 1000000;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        world.data_path = argv[1];
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    set_color_depth(8);
    world.back_buffer = create_bitmap_ex(8, 320, 240);
    if (load_resources() != 0) {
        std::fprintf(stderr, "bench_tick: cannot use %s\n", world.data_path);
        return 1;
    }
    finish_startup();
    apply_difficulty(4);
    start_game();

    const int ticks = 2000;
    double empty_tick = microseconds_per_call(ticks, [] {
        world.spawn_countdown = 1000000;
        update_world();
    });
    double empty_frame = microseconds_per_call(ticks, compose_frame);
    fill_pools();
    double full_tick = microseconds_per_call(200, update_world);
    double full_frame = microseconds_per_call(ticks, compose_frame);

    std::printf("tick, empty field:   %9.1f us\n", empty_tick);
    std::printf("tick, pools full:    %9.1f us  (%.0fx the empty tick; budget 16667 us)\n", full_tick,
                full_tick / empty_tick);
    std::printf("frame, empty field:  %9.1f us\n", empty_frame);
    std::printf("frame, pools full:   %9.1f us  (%.0fx the empty frame)\n", full_frame, full_frame / empty_frame);
    destroy_bitmap(world.back_buffer);
    unload_datafile(world.data);
    return 0;
}
