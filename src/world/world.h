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

// Each field with what it is and where its start value comes from: the
// initializer is the value at program start; (D) marks one the difficulty's row
// overwrites when play begins (rules/difficulty.cpp); "start-up" one that
// start-up sets (program/startup.cpp). Times count ticks (60 a second), speeds
// pixels a tick, places pixels of the 320x240 field.
struct World {
    const char* data_path = "media/kelmdata.dat";  // the resource file, from the working folder
    int32_t fade_ticks = 320;              // ticks of fade left after game over, also its loudness
    double walk_speed[2] = {0.25, 0.5};    // (D) the defender's speed: ordinary wall, fast stretch
    int32_t arrow_reload = 15;             // (D) ticks between two arrows
    int32_t bomb_reload = 30;              // (D) ticks between two bombs
    double player_x = 160.0;               // the defender's column along the wall
    double player_target_x = 160.0;        // the column the defender walks to
    int32_t door_strength = 4096;          // (D) blows the gate can still take
    int32_t arrow_ammo = 8192;             // (D) arrows left
    int32_t bomb_ammo = 512;               // (D) bombs left
    int32_t score_factor = 1;              // (D) what every award of points is multiplied by
    int32_t spawn_interval = 60;           // (D) ticks between two attackers' spawns
    int32_t spawn_countdown = 60;          // ticks until the next spawn
    double cloud_x = 0.0;                  // the cloud's right edge
    int32_t cloud_y = 10;                  // the cloud's row, drawn anew each time it comes round
    double cloud_speed = 0.125;            // the cloud's drift a tick
    double walker_x = -16.0;               // the bonus walker's place, x: off the field at first
    double walker_y = 224.0;               // its place, y: the bottom row it walks, never changed
    int32_t walker_timer = 20;             // ticks until the walker's next frame
    int32_t walker_frame = 0;              // the walker's frame, 0..3
    int32_t walker_hit = 0;                // non-zero while the hit frames play
    int32_t walker_dir = 0;                // 0 walking right, 1 walking left
    int32_t score = 0;                     // points
    int32_t weapon = WEAPON_ARROW;         // the selected weapon, WEAPON_ARROW or WEAPON_BOMB
    int32_t switch_cooldown = 0;           // ticks until the weapon may be switched again
    int32_t arrow_cooldown = 0;            // ticks until an arrow may leave; 0 when play begins
    int32_t bomb_cooldown = 0;             // ticks until a bomb may leave; 0 when play begins
    int32_t wall_y[FIELD_W] = {};          // start-up: each column's wall-top row, -1 if none
    double wall_min_x = 0.0;               // start-up: the leftmost wall column
    double wall_max_x = 0.0;               // start-up: the rightmost wall column
    int32_t aim_bottom = 0;                // start-up: the aim frame's lowest row
    int32_t aim_half_width = 0;            // start-up: the aim frame's half width
    bool sound_ok = false;                 // start-up: sound installed; no sound call is made without it
    bool keyboard_polled = false;          // start-up: the keyboard must be polled before it is read
    bool mouse_polled = false;             // start-up: the mouse must be polled before it is read
    bool quit_requested = false;           // Esc was read: the loop ends after this frame
    bool screenshot_requested = false;     // F12 was read: the program saves the picture before the world steps
    bool game_over = false;                // an attacker reached the treasury; only the fade goes on
    std::atomic<int32_t> tick_count{0};    // ticks owed; the timer thread raises it, the loop lowers it

    // The three pools, each with its ring index: a new record goes into the
    // slot at the index, live or not. Zero bytes at program start; every slot
    // is freed (state -1) and each index 0 when play begins (empty_pools).
    Enemy enemies[ENEMY_POOL] = {};        // the attackers
    int32_t enemy_next = 0;                // the slot the next spawn takes
    Shot shots[SHOT_POOL] = {};            // arrows and bombs in flight, arrows landed
    int32_t shot_next = 0;                 // the slot the next shot takes
    Explosion explosions[EXPLOSION_POOL] = {};  // the bombs' blasts
    int32_t explosion_next = 0;            // the slot the next blast takes

    Input input = {};                      // this tick's devices, as the program sampled them

    // Owned from start-up to shutdown.
    DATAFILE* data = nullptr;              // start-up: the resource file, each object at its index
    BITMAP* back_buffer = nullptr;         // start-up: 8-bit, 320x240, each frame composed in it

    // Borrowed views into data, bound at start-up: the two maps the rules read
    // under their own names, and every object whose row in layout/resource_table.h is
    // BOUND (null elsewhere). Reach them through picture_of and friends below.
    BITMAP* route_map = nullptr;           // start-up: the heading an attacker takes at each pixel
    BITMAP* ground_map = nullptr;          // start-up: the ground codes (GROUND_*) by pixel
    void* bound[OBJ_COUNT] = {};           // start-up: each BOUND object's handle, by its index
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
