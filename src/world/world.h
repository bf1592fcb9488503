// The one record of the game's state: everything a tick reads and changes, and
// the resource file it plays with. Rules, sound and drawing read and write it
// directly. What is not here is not the game: the drawing's caches of pictures
// made from the resource file (present/), the log of sound calls (sound/), and the
// loop's close request and device seams (program/).
#pragma once

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <atomic>
#include <cstdint>

#include "layout/layout.h"
#include "world/input.h"

// Life states of an attacker. 4 is never used.
enum {
    ENEMY_FREE = -1,
    ENEMY_WALKING = 0,
    ENEMY_RISING = 1,
    ENEMY_FLYING = 2,
    ENEMY_FALLING = 3,
    ENEMY_AT_DOOR = 5,
    ENEMY_DYING = 6,
};

enum { SHOT_FREE = -1, SHOT_FLYING = 0, SHOT_LANDED = 1 };
enum { EXPLOSION_FREE = -1, EXPLOSION_ACTIVE = 0 };

// The selected weapon toggles by adding 2 modulo 4; 1 and 3 are never selected.
enum { WEAPON_ARROW = 0, WEAPON_BOMB = 2 };

constexpr int ENEMY_POOL = 1024;
constexpr int SHOT_POOL = 256;
constexpr int EXPLOSION_POOL = 256;

struct Enemy {
    double x;             // foot point
    double y;
    double lift;          // drawn this much higher while knocked up
    double push_dx;       // knock-back step per airborne tick
    double push_dy;
    int32_t phase_timer;  // ticks left in the knock-back phase
    int32_t anim_timer;   // ticks until the next frame
    int32_t frame;        // 0..3
    int32_t dir;          // heading 0..7, also the row of walking pictures
    int32_t state;        // ENEMY_*
    bool wading;          // stood on water during its last walking step
    bool inside;          // went in through the broken door
};

struct Shot {
    double x;
    double y;
    double target_x;      // aimed point
    double target_y;
    double dir_x;         // unit direction from start to aimed point
    double dir_y;
    int32_t type;         // WEAPON_ARROW or WEAPON_BOMB
    int32_t state;        // SHOT_*
    int32_t linger;       // ticks a landed arrow stays on the ground
};

struct Explosion {
    double x;             // blast centre, also the picture's foot point
    double y;
    int32_t frame_timer;  // ticks until the next frame
    int32_t frame;        // 0..3
    int32_t state;        // EXPLOSION_*
};

struct World {
    const char* data_path = "media/kelmdata.dat";
    int32_t fade_ticks = 320;              // loudness and length of the fade after game over
    double walk_speed[2] = {0.25, 0.5};    // ordinary wall, fast stretch
    int32_t arrow_reload = 15;
    int32_t bomb_reload = 30;
    double player_x = 160.0;
    double player_target_x = 160.0;
    int32_t door_strength = 4096;
    int32_t arrow_ammo = 8192;
    int32_t bomb_ammo = 512;
    int32_t score_factor = 1;
    int32_t spawn_interval = 60;
    int32_t spawn_countdown = 60;
    double cloud_x = 0.0;                  // the cloud's right edge
    int32_t cloud_y = 10;
    double cloud_speed = 0.125;
    double walker_x = -16.0;
    double walker_y = 224.0;
    int32_t walker_timer = 20;
    int32_t walker_frame = 0;
    int32_t walker_hit = 0;                // non-zero while the hit frames play
    int32_t walker_dir = 0;                // 0 walking right, 1 walking left
    int32_t score = 0;
    int32_t weapon = WEAPON_ARROW;
    int32_t switch_cooldown = 0;
    int32_t arrow_cooldown = 0;
    int32_t bomb_cooldown = 0;
    int32_t wall_y[FIELD_W] = {};              // wall-top row per column, -1 where there is none
    double wall_min_x = 0.0;
    double wall_max_x = 0.0;
    int32_t aim_bottom = 0;
    int32_t aim_half_width = 0;
    bool sound_ok = false;
    bool keyboard_polled = false;
    bool mouse_polled = false;
    bool quit_requested = false;           // Esc was read: the loop ends after this frame
    bool screenshot_requested = false;     // F12 was read: the program saves the picture before the world steps
    bool game_over = false;
    std::atomic<int32_t> tick_count{0};    // ticks owed; the timer thread raises it

    Enemy enemies[ENEMY_POOL] = {};
    int32_t enemy_next = 0;
    Shot shots[SHOT_POOL] = {};
    int32_t shot_next = 0;
    Explosion explosions[EXPLOSION_POOL] = {};
    int32_t explosion_next = 0;

    Input input = {};                      // this tick's devices, as the program sampled them

    // Owned from start-up to shutdown.
    DATAFILE* data = nullptr;
    BITMAP* back_buffer = nullptr;

    // Borrowed views into data, bound at start-up: the two maps the rules read
    // under their own names, and every object whose row in layout/resource_table.h is
    // BOUND (null elsewhere). Reach them through picture_of and friends below.
    BITMAP* route_map = nullptr;
    BITMAP* ground_map = nullptr;
    void* bound[OBJ_COUNT] = {};
};

extern World world;

// Puts every field back to its value at program start (pools zeroed, handles
// cleared). The game itself never calls this; tests and tools do.
void reset_world();

// Binds the handles of the loaded resource file (world.data must be set): every
// BOUND row of layout/resource_table.h.
void bind_resources();

// The wall-top row of a column; a column off the field reads its nearest edge,
// so a position set by hand can never index outside the row.
int wall_y_clamped(int column);

// Empties the three pools and their ring indices, as the game does when play starts.
void empty_pools();

// Object i of the resource file, the one way the game reaches it: through the
// handle start-up bound for it where its row is BOUND, looked up in the loaded
// array at the moment of use otherwise.
inline void* object_data(int index)
{
    return !obj_is_spare(index) && object_row(index).binding == BOUND ? world.bound[index] : world.data[index].dat;
}
inline BITMAP* picture_of(int index) { return static_cast<BITMAP*>(object_data(index)); }
inline SAMPLE* sample_of(int index) { return static_cast<SAMPLE*>(object_data(index)); }
inline FONT* font_of(int index) { return static_cast<FONT*>(object_data(index)); }
inline MIDI* music_of(int index) { return static_cast<MIDI*>(object_data(index)); }
inline RGB* palette_of(int index) { return static_cast<RGB*>(object_data(index)); }

// Fixed point (16.16, rounded, saturating) then an arithmetic shift: the floor.
int to_pixel(double v);

// True when left <= x <= right and top <= y <= bottom.
inline bool in_rect(double left, double top, double right, double bottom, double x, double y)
{
    return left <= x && x <= right && top <= y && y <= bottom;
}
