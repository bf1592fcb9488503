// What a tick and a frame cost against the least they could cost, measured in one
// run as thread CPU time, the two sides of each ratio taking turns batch by batch:
//   - the worst-case tick (every pool full, every hit scan running to its end)
//     against its arithmetic floor: plain loops over arrays that do only the
//     blast distances and the arrow boxes of that tick;
//   - a typical frame (30 attackers, a few shots and blasts) and a full-pool frame,
//     composed and stretched to 640x480, against the floor frame: the scene
//     picture blitted and stretched;
//   - heap allocations over 10,000 busy ticks and frames.
//   cd build && ./bench_play [media/kelmdata.dat]
#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "alloc_count.h"
#include "present/frame.h"
#include "program/loop.h"
#include "program/startup.h"
#include "program/tick.h"
#include "rules/schedule.h"
#include "rules/difficulty.h"
#include "rules/shots.h"
#include "world/world.h"

namespace {

double thread_seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Microseconds per call of f over a batch of `calls`, after `prepare` (not timed).
template <typename P, typename F>
double batch_us(int calls, P prepare, F f)
{
    prepare();
    double start = thread_seconds();
    for (int i = 0; i < calls; i++)
        f();
    return (thread_seconds() - start) * 1e6 / calls;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Pair {
    double floor_us, real_us, ratio;
};

// A frame as the game draws one, the pointer where the last tick saw the mouse.
void frame()
{
    draw_frame(world.input.mouse_x, world.input.mouse_y);
}

// The floor and the real thing, batch by batch in turns, so that whatever else the
// machine does falls on both alike; the ratio is the median of the batches' ratios.
template <typename PF, typename FF, typename PR, typename FR>
Pair interleaved(int reps, int calls, PF prep_floor, FF floor_f, PR prep_real, FR real_f)
{
    std::vector<double> fl, re, ra;
    for (int r = 0; r < reps; r++) {
        double a = batch_us(calls, prep_floor, floor_f);
        double b = batch_us(calls, prep_real, real_f);
        fl.push_back(a);
        re.push_back(b);
        ra.push_back(b / a);
    }
    return {median(fl), median(re), median(ra)};
}

// Every slot busy. The attackers stand where no blast or arrow reaches them, so
// the hit passes scan all 1024 of them for every explosion and every arrow.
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
    world.walker_x = -16.0;
}

// The floor of the worst-case tick: the same attackers, blasts and arrows as plain
// arrays, and nothing but the distance and box tests, each scan stopping at its
// first hit as the game's does.
struct FloorArrays {
    double ax[ENEMY_POOL], ay[ENEMY_POOL], atop[ENEMY_POOL];
    double bx[EXPLOSION_POOL], by[EXPLOSION_POOL];
    double sx[SHOT_POOL], sy[SHOT_POOL];
} floor_arrays;
volatile int floor_sink;

void take_floor_arrays()
{
    FloorArrays& f = floor_arrays;
    for (int i = 0; i < ENEMY_POOL; i++) {
        f.ax[i] = world.enemies[i].x;
        f.ay[i] = world.enemies[i].y;
        f.atop[i] = world.enemies[i].y - 20.0 - world.enemies[i].lift;
    }
    for (int i = 0; i < EXPLOSION_POOL; i++) {
        f.bx[i] = world.explosions[i].x;
        f.by[i] = world.explosions[i].y;
    }
    for (int i = 0; i < SHOT_POOL; i++) {
        f.sx[i] = world.shots[i].x;
        f.sy[i] = world.shots[i].y;
    }
}

void floor_tick()
{
    const FloorArrays& f = floor_arrays;
    int hits = 0;
    for (int b = 0; b < EXPLOSION_POOL; b++)
        for (int j = 0; j < ENEMY_POOL; j++) {
            double dx = f.ax[j] - f.bx[b];
            double dy = f.ay[j] - f.by[b];
            if (dx * dx + dy * dy <= 42.0 * 42.0) {
                hits++;
                break;
            }
        }
    for (int s = 0; s < SHOT_POOL; s++)
        for (int j = 0; j < ENEMY_POOL; j++) {
            double left = f.ax[j] - 4.0;
            if (left <= f.sx[s] && f.sx[s] <= left + 8.0 && f.atop[j] <= f.sy[s] && f.sy[s] <= f.atop[j] + 20.0) {
                hits++;
                break;
            }
        }
    floor_sink = hits;
}

// A moment of ordinary play: 30 attackers on the roads, some in the water, one
// dying and one in the air, two arrows and a bomb in flight, a landed arrow and
// two blasts; the walker and the cloud in view.
void typical_world()
{
    start_game();
    for (int i = 0; i < 30; i++) {
        Enemy& e = world.enemies[i * 7 % ENEMY_POOL];
        e = Enemy{};
        e.x = 20.0 + (i * 37) % 280;
        e.y = 140.0 + (i * 23) % 95;
        e.dir = i % 8;
        e.frame = i % 4;
        e.state = i == 3 ? ENEMY_DYING : i == 5 ? ENEMY_FLYING : ENEMY_WALKING;
        e.lift = i == 5 ? 12.0 : 0.0;
        e.wading = i % 9 == 0;
    }
    const double shots[4][3] = {{100, 160, WEAPON_ARROW}, {220, 180, WEAPON_ARROW}, {160, 150, WEAPON_BOMB}, {60, 200, WEAPON_ARROW}};
    for (int i = 0; i < 4; i++) {
        Shot& s = world.shots[i];
        s.x = shots[i][0];
        s.y = shots[i][1];
        s.type = int(shots[i][2]);
        s.state = i == 3 ? SHOT_LANDED : SHOT_FLYING;
    }
    for (int i = 0; i < 2; i++) {
        Explosion& x = world.explosions[i];
        x.x = 120.0 + 90 * i;
        x.y = 190.0;
        x.frame = i + 1;
        x.state = EXPLOSION_ACTIVE;
    }
    world.walker_x = 140.0;
    world.cloud_x = 150.0;
    world.player_x = 120.0;
    world.input.mouse_x = 170;
    world.input.mouse_y = 175;
}

// Every 40 ticks a shot from the wall into the field, bombs and arrows by turns.
void fire_now(int t)
{
    int type = t % 80 == 0 ? WEAPON_BOMB : WEAPON_ARROW;
    fire_shot(type, world.player_x, 58.0, 60.0 + (t * 7) % 200, 150.0 + (t * 3) % 80);
}

BITMAP* floor_scene;

void floor_frame()
{
    blit(floor_scene, world.back_buffer, 0, 0, 0, 0, 320, 240);
    stretch_blit(world.back_buffer, screen, 0, 0, 320, 240, 0, 0, 640, 480);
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
    screen = create_bitmap_ex(8, 640, 480);   // stands in for the window
    if (load_resources() != 0) {
        std::fprintf(stderr, "bench_play: cannot use %s\n", world.data_path);
        return 1;
    }
    finish_startup();
    apply_difficulty(4);
    start_game();
    floor_scene = picture_of(OBJ_SCENE);

    const int reps = 21;
    Pair tick = interleaved(
        reps, 50, [] { fill_pools(); take_floor_arrays(); }, floor_tick, fill_pools, update_world);
    Pair typical = interleaved(reps, 200, [] {}, floor_frame, typical_world, frame);
    Pair full = interleaved(reps, 50, [] {}, floor_frame, fill_pools, frame);

    // Busy play: attackers every 20 ticks, a bomb and an arrow fired again and again.
    typical_world();
    world.spawn_interval = 20;
    world.spawn_countdown = 0;
    long before = allocations_so_far();
    for (int t = 0; t < 10000; t++) {
        if (t % 40 == 0)
            fire_now(t);
        update_world();
        frame();
    }
    long allocations = allocations_so_far() - before;

    std::printf("worst-case tick:   %8.1f us, floor %8.1f us: %.2fx\n", tick.real_us, tick.floor_us, tick.ratio);
    std::printf("typical frame:     %8.1f us, floor %8.1f us: %.2fx\n", typical.real_us, typical.floor_us,
                typical.ratio);
    std::printf("full-pool frame:   %8.1f us, floor %8.1f us: %.2fx\n", full.real_us, full.floor_us, full.ratio);
    if (allocations_counted())
        std::printf("allocations in 10,000 busy ticks and frames: %ld\n", allocations);
    else
        std::printf("allocations in 10,000 busy ticks and frames: not counted in this build\n");
    destroy_bitmap(screen);
    destroy_bitmap(world.back_buffer);
    unload_datafile(world.data);
    return 0;
}
