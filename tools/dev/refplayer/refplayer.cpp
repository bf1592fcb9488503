#include "refplayer.h"

#include <cmath>
#include <cstdlib>

#include "present/figures.h"
#include "program/devices.h"
#include "program/loop.h"
#include "program/startup.h"
#include "program/tick.h"
#include "rules/difficulty.h"
#include "rules/player.h"
#include "rules/wall.h"
#include "world/world.h"
#include "sound/sound.h"

namespace {

// What the screen shows, and nothing more: the figures where they are drawn, the
// defender and his aim frame, the HUD's numbers and lit icon. The player decides
// from this alone; it never reads a map, a heading or a counter the HUD does not
// print.

// An attacker's arrow box is the 8x20 rectangle above its foot point; the player
// aims at its middle.
constexpr double BOX_MIDDLE = 10.0;

// The speeds the player has learnt by watching its shots fly.
constexpr double ARROW_SPEED = 2.0;
constexpr double BOMB_SPEED = 0.6;
constexpr double LAUNCH_HEIGHT = 8.0;   // the bow, above the defender's feet

// A bomb is worth it for this many attackers close together when it lands.
constexpr int GROUP_SIZE = 3;
constexpr double GROUP_RADIUS = 32.0;

// Where the player stands when nothing needs him elsewhere: over the gate.
constexpr int HOME_COLUMN = 160;
// Clicked when walking: a row on the wall's face, above the aim frame.
constexpr int WALL_CLICK_ROW = 110;

// The last HISTORY positions of every figure, to see which way and how fast it goes.
constexpr int HISTORY = 16;

struct Track {
    bool shown;              // a figure stood in this slot's place last tick
    long first_seen;         // the tick it appeared
    long engaged_until;      // a shot is on its way to it until then
    int x[HISTORY];          // screen positions of the foot point, by tick modulo HISTORY
    int y[HISTORY];
};

// What the held button aims at.
enum AimKind { AIM_NONE, AIM_ARROW, AIM_BOMB, AIM_WALKER };

struct Player {
    PlayerKind kind;
    uint32_t rng;
    long now;
    long next_press;         // a button may go down again from this tick on
    long next_choice;        // while the button is held, the next look for a better target
    bool left_held;          // the left button was down last tick
    int walk_to;             // the column last clicked on the wall
    int ammo_seen;           // the HUD's two counts added, last tick
    Track tracks[ENEMY_POOL];
    // The target the held button follows, and what a shot at it takes.
    AimKind aim;
    int aim_slot;            // the attacker aimed at, or the one a bomb's group gathers round
    int error_x, error_y;    // the hand's error on this shot
    int taken_slots[ENEMY_POOL];  // the figures a shot from this aim is meant for
    int taken_count;
    long taken_until;        // how long such a shot, leaving now, keeps them taken
};

Player player;

// The player's own generator (xorshift), so that the game's rand() stays the game's.
int aim_error()
{
    uint32_t x = player.rng;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    player.rng = x;
    return static_cast<int>(x % (2 * AIM_ERROR + 1)) - AIM_ERROR;
}

// A figure that can still be shot at: walking or battering, outside the castle,
// standing on the field where it is drawn.
bool hittable_figure(const Enemy& e)
{
    if (e.state != ENEMY_WALKING && e.state != ENEMY_AT_DOOR)
        return false;
    if (e.inside)
        return false;
    // Its picture stands centred on its foot point: seen once a pixel of it is on the field.
    const BITMAP* pic = picture_of(OBJ_ENEMY_WALK);
    int left = to_pixel(e.x) - pic->w / 2, top = to_pixel(e.y) - pic->h;
    return left + pic->w > 0 && left < FIELD_W && top + pic->h > 0 && top < FIELD_H;
}

void watch_figures()
{
    const int slot_now = static_cast<int>(player.now % HISTORY);
    for (int i = 0; i < ENEMY_POOL; i++) {
        const Enemy& e = world.enemies[i];
        Track& t = player.tracks[i];
        if (!hittable_figure(e)) {
            // Dying, airborne, gone in or gone: a figure that comes back is a new one
            // only if it was gone (airborne ones land where they were flung).
            if (e.state == ENEMY_FREE || e.state == ENEMY_DYING || e.inside)
                t.shown = false;
            continue;
        }
        int px = to_pixel(e.x), py = to_pixel(e.y);
        if (!t.shown) {
            t.shown = true;
            t.first_seen = player.now;
            t.engaged_until = 0;
            for (int k = 0; k < HISTORY; k++) {
                t.x[k] = px;
                t.y[k] = py;
            }
        }
        t.x[slot_now] = px;
        t.y[slot_now] = py;
    }
}

// Where a figure will be `ahead` ticks from now, by how it moved over the last ticks.
void predict(int slot, double ahead, double* x, double* y)
{
    const Track& t = player.tracks[slot];
    const int slot_now = static_cast<int>(player.now % HISTORY);
    const int slot_then = static_cast<int>((player.now + 1) % HISTORY);
    long seen = player.now - t.first_seen;
    double span = seen < HISTORY - 1 ? static_cast<double>(seen) : HISTORY - 1;
    double vx = 0.0, vy = 0.0;
    if (span > 0) {
        int then = seen < HISTORY - 1 ? static_cast<int>(t.first_seen % HISTORY) : slot_then;
        vx = (t.x[slot_now] - t.x[then]) / span;
        vy = (t.y[slot_now] - t.y[then]) / span;
    }
    *x = t.x[slot_now] + vx * ahead;
    *y = t.y[slot_now] + vy * ahead;
}

// The bow: the defender's figure is drawn standing on the wall under him.
void launch_point(double* x, double* y)
{
    *x = world.player_x;
    *y = player_wall_y_truncated() - LAUNCH_HEIGHT;
}

// The point to aim at to meet the figure in flight at this speed: its foot point
// (for a bomb) or its middle (for an arrow), where it will be when the shot gets there.
void lead(int slot, double speed, double rise, double* ax, double* ay)
{
    double lx, ly;
    launch_point(&lx, &ly);
    double ahead = 0.0;
    for (int k = 0; k < 4; k++) {
        predict(slot, ahead, ax, ay);
        *ay -= rise;
        ahead = std::hypot(*ax - lx, *ay - ly) / speed;
    }
}

bool in_frame(double x, double y)
{
    return in_rect(world.player_x - world.aim_half_width, AIM_TOP, world.player_x + world.aim_half_width,
                   world.aim_bottom, x, y);
}

// Aim frame's top edge: a figure standing higher up is met on its way down.
double into_frame_top(double y)
{
    return y < AIM_TOP ? AIM_TOP : y;
}

bool ready(int slot)
{
    const Track& t = player.tracks[slot];
    return t.shown && player.now - t.first_seen >= REACTION_TICKS && player.now >= t.engaged_until;
}

// The door, where every attacker is going: the nearer, the more urgent.
double urgency(int slot)
{
    const Track& t = player.tracks[slot];
    const int k = static_cast<int>(player.now % HISTORY);
    double dx = t.x[k] - (DOOR_LEFT + DOOR_RIGHT) / 2.0;
    double dy = t.y[k] - DOOR_BOTTOM;
    return -std::hypot(dx, dy);
}

// A button going down: a person manages four presses a second, and presses a
// button again only after letting it go.
bool can_press()
{
    return player.now >= player.next_press && !player.left_held;
}

void pressed()
{
    player.next_press = player.now + CLICK_GAP;
}

// A click: down for this tick only.
void click(Input* in, int x, int y, int button)
{
    in->mouse_x = x < 0 ? 0 : x >= FIELD_W ? FIELD_W - 1 : x;
    in->mouse_y = y < 0 ? 0 : y >= FIELD_H ? FIELD_H - 1 : y;
    in->mouse_b = button;
    pressed();
}

void walk_towards(Input* in, double x)
{
    int column = static_cast<int>(std::lround(x));
    if (column < world.wall_min_x)
        column = static_cast<int>(world.wall_min_x);
    if (column > world.wall_max_x)
        column = static_cast<int>(world.wall_max_x);
    if (std::abs(column - player.walk_to) <= 2 || !can_press())
        return;
    player.walk_to = column;
    click(in, column, WALL_CLICK_ROW, BUTTON_LEFT);
}

void switch_weapon(Input* in)
{
    if (can_press())
        click(in, world.input.mouse_x, world.input.mouse_y, BUTTON_RIGHT);
}

// Where the walker will be when an arrow gets to him, at his middle.
void lead_walker(double* x, double* y)
{
    double lx, ly;
    launch_point(&lx, &ly);
    const double step = world.walker_dir == 0 ? 0.25 : -0.25;
    *x = world.walker_x;
    *y = world.walker_y - 8.0;
    for (int k = 0; k < 4; k++)
        *x = world.walker_x + step * std::hypot(*x - lx, *y - ly) / ARROW_SPEED;
}

// The walker where an arrow would meet him lies inside the frame, and there are
// arrows to shoot.
bool walker_in_reach()
{
    double x, y;
    lead_walker(&x, &y);
    return world.walker_hit == 0 && world.arrow_ammo > 0 && x > 0 && x < FIELD_W && in_frame(x, y);
}

// The point the aim asks for now, and how long a shot leaving now keeps its
// figures taken; false once the target is gone.
bool aim_point(double* x, double* y)
{
    double lx, ly;
    launch_point(&lx, &ly);
    switch (player.aim) {
    case AIM_ARROW:
        if (!player.tracks[player.aim_slot].shown)
            return false;
        lead(player.aim_slot, ARROW_SPEED, BOX_MIDDLE, x, y);
        *y = into_frame_top(*y);
        player.taken_until = player.now + static_cast<long>(std::hypot(*x - lx, *y - ly) / ARROW_SPEED) + 4;
        return true;
    case AIM_BOMB:
        if (!player.tracks[player.aim_slot].shown)
            return false;
        lead(player.aim_slot, BOMB_SPEED, 0.0, x, y);
        *y = into_frame_top(*y);
        player.taken_until = player.now + static_cast<long>(std::hypot(*x - lx, *y - ly) / BOMB_SPEED) + 20;
        return true;
    case AIM_WALKER:
        if (world.walker_hit != 0)
            return false;
        lead_walker(x, y);
        return *x > 0 && *x < FIELD_W;
    default:
        return false;
    }
}

// The figures that will stand around a bomb aimed at this one when it comes down,
// taken as what the bomb is meant for; where it comes down.
int bomb_group(int slot, double* bx, double* by)
{
    lead(slot, BOMB_SPEED, 0.0, bx, by);
    double lx, ly;
    launch_point(&lx, &ly);
    double bomb_ticks = std::hypot(*bx - lx, into_frame_top(*by) - ly) / BOMB_SPEED;
    player.taken_count = 0;
    for (int i = 0; i < ENEMY_POOL; i++) {
        if (!player.tracks[i].shown)
            continue;
        double x, y;
        predict(i, bomb_ticks, &x, &y);
        if (std::hypot(x - *bx, y - *by) <= GROUP_RADIUS)
            player.taken_slots[player.taken_count++] = i;
    }
    *by = into_frame_top(*by);
    return player.taken_count;
}

// Takes up an aim: the hand lands a little off and holds the button down (pressing
// it if it was up), so the shot leaves the moment the weapon is ready. A bomb's
// figures are those bomb_group() took.
void take_aim(AimKind kind, int slot)
{
    if (!player.left_held) {
        if (!can_press())
            return;
        pressed();
    }
    player.aim = kind;
    player.aim_slot = slot;
    player.error_x = aim_error();
    player.error_y = aim_error();
    player.next_choice = player.now + CLICK_GAP;
    if (kind == AIM_ARROW) {
        player.taken_slots[0] = slot;
        player.taken_count = 1;
    } else if (kind == AIM_WALKER) {
        player.taken_count = 0;
    }
}

// The held button follows the aim: the pointer on where the target will be, as
// far off as the hand is, never past the frame's edge the player sees. False, with
// no aim left, once the target is gone.
bool follow_aim(Input* in)
{
    double x, y;
    if (!aim_point(&x, &y)) {
        player.aim = AIM_NONE;
        return false;
    }
    int cx = static_cast<int>(std::lround(x)) + player.error_x;
    int cy = static_cast<int>(std::lround(y)) + player.error_y;
    int left = static_cast<int>(std::ceil(world.player_x - world.aim_half_width));
    int right = static_cast<int>(std::floor(world.player_x + world.aim_half_width));
    in->mouse_x = cx < left ? left : cx > right ? right : cx;
    in->mouse_y = cy < AIM_TOP ? AIM_TOP : cy > world.aim_bottom ? world.aim_bottom : cy;
    in->mouse_b = BUTTON_LEFT;
    return true;
}

// What to do, chosen afresh: shoot the most urgent figure in reach, walk towards
// the most urgent one out of reach, else the walker or home.
void choose(Input* in, bool waiting)
{
    player.aim = AIM_NONE;
    // The most urgent figure the player has had time to take in.
    int best = -1, best_shootable = -1;
    double best_u = 0.0, best_shootable_u = 0.0;
    for (int i = 0; i < ENEMY_POOL; i++) {
        if (!ready(i))
            continue;
        double u = urgency(i);
        if (best < 0 || u > best_u) {
            best = i;
            best_u = u;
        }
        double x, y;
        lead(i, ARROW_SPEED, BOX_MIDDLE, &x, &y);
        y = into_frame_top(y);
        if (in_frame(x, y) && (best_shootable < 0 || u > best_shootable_u)) {
            best_shootable = i;
            best_shootable_u = u;
        }
    }

    // Until the held button's shot has left, the weapon stays: the aim moves on to
    // the most urgent figure in reach, or the walker, or the button is let go.
    if (waiting) {
        double bx, by;
        if (best_shootable >= 0 && world.weapon == WEAPON_BOMB) {
            bomb_group(best_shootable, &bx, &by);
            take_aim(AIM_BOMB, best_shootable);
        } else if (best_shootable >= 0) {
            take_aim(AIM_ARROW, best_shootable);
        } else if (best < 0 && world.weapon == WEAPON_ARROW && walker_in_reach()) {
            take_aim(AIM_WALKER, -1);
        }
        return;
    }

    if (best_shootable >= 0) {
        // A bomb for a group of figures close together where it comes down.
        double bx, by;
        const int group = bomb_group(best_shootable, &bx, &by);
        bool bomb = group >= GROUP_SIZE && world.bomb_ammo > 0 && in_frame(bx, by);
        if (!bomb && world.arrow_ammo <= 0 && world.bomb_ammo > 0 && in_frame(bx, by))
            bomb = true;
        if (bomb != (world.weapon == WEAPON_BOMB))
            switch_weapon(in);
        else if (bomb)
            take_aim(AIM_BOMB, best_shootable);
        else if (world.arrow_ammo > 0)
            take_aim(AIM_ARROW, best_shootable);
        return;
    }
    if (best >= 0) {
        double x, y;
        predict(best, 0.0, &x, &y);
        walk_towards(in, x);
        return;
    }

    // Nothing coming: the bonus walker, if the frame reaches him, else back over the gate.
    if (world.weapon == WEAPON_ARROW && walker_in_reach()) {
        take_aim(AIM_WALKER, -1);
        return;
    }
    if (world.weapon != WEAPON_ARROW) {
        switch_weapon(in);
        return;
    }
    walk_towards(in, HOME_COLUMN);
}

void steady_turn(Input* in)
{
    // The HUD's counts dropped: a shot left the bow last tick. The figures it was
    // meant for are taken until it comes down, and the aim has done its work.
    const int ammo = world.arrow_ammo + world.bomb_ammo;
    if (ammo < player.ammo_seen && player.aim != AIM_NONE) {
        for (int k = 0; k < player.taken_count; k++)
            player.tracks[player.taken_slots[k]].engaged_until = player.taken_until;
        player.aim = AIM_NONE;
    }
    player.ammo_seen = ammo;

    // Holding on a target, the player looks for a better one four times a second.
    const bool waiting = player.aim != AIM_NONE;
    if (waiting && player.now < player.next_choice && follow_aim(in))
        return;
    choose(in, waiting);
    if (player.aim != AIM_NONE)
        follow_aim(in);
}

void player_input(Input* in)
{
    // The pointer stays where it was; a button is down only while pressed or held.
    const int mouse_x = in->mouse_x, mouse_y = in->mouse_y;
    *in = Input{};
    in->mouse_x = mouse_x;
    in->mouse_y = mouse_y;
    if (player.kind == PLAYER_STEADY) {
        watch_figures();
        steady_turn(in);
    }
    player.left_held = (in->mouse_b & BUTTON_LEFT) != 0;
    if (reference_input_seen)
        reference_input_seen(*in, player.now);
    player.now++;
}

void no_wait() {}

// A hit on the walker is worth this many times the answer's factor, as the README
// tells the player.
constexpr int WALKER_POINTS = 500;

}  // namespace

void (*reference_input_seen)(const Input& in, long tick) = nullptr;

GameResult play_reference_game(int answer, PlayerKind kind, uint32_t seed, long tick_cap)
{
    DATAFILE* data = world.data;
    BITMAP* back_buffer = world.back_buffer;
    const char* data_path = world.data_path;
    reset_world();
    world.data = data;
    world.back_buffer = back_buffer;
    world.data_path = data_path;
    world.sound_ok = true;
    sound_log_only = true;
    input_source = player_input;
    input_wait_f12_release = no_wait;
    bind_resources();
    scan_wall();
    update_aim_zone();
    // The game never seeds rand(): every run starts from the library's first sequence.
    std::srand(1);

    player = Player{};
    player.kind = kind;
    player.rng = seed * 2654435761u + 0x9e3779b9u;
    if (player.rng == 0)
        player.rng = 1;
    player.walk_to = static_cast<int>(world.player_x);
    player.aim = AIM_NONE;
    world.input.mouse_x = FIELD_W / 2;
    world.input.mouse_y = FIELD_H / 2;

    apply_difficulty(answer);
    start_game();
    const int arrows = world.arrow_ammo, bombs = world.bomb_ammo;
    GameResult r = {0, 0, false, 0, 0, 0, 0, 0, 0};
    // The hands and their effect, seen from outside the player: a press is the left
    // button going down; it shot if ammunition went while it was held. The tick's
    // input stays in world.input.
    bool left_was_down = false, fire_press = false, press_shot = false;
    while (!world.game_over && r.ticks < tick_cap) {
        const int ammo = world.arrow_ammo + world.bomb_ammo;
        run_tick();
        const bool left_down = (world.input.mouse_b & BUTTON_LEFT) != 0;
        if (left_down && !left_was_down) {
            fire_press = world.input.mouse_y >= AIM_TOP;
            press_shot = false;
            r.fire_presses += fire_press;
        }
        if (left_down && fire_press && !press_shot && world.arrow_ammo + world.bomb_ammo < ammo) {
            press_shot = true;
            r.presses_that_shot++;
        }
        left_was_down = left_down;
        // A hit on the walker rings his bells, and nothing else does.
        for (int i = 0; i < sound_log_count(); i++)
            r.walker_hits += sound_log_entry(i).call == CALL_PLAY_SAMPLE && sound_log_entry(i).object == OBJ_WALKER_SOUND;
        sound_log_clear();
        r.ticks++;
    }
    r.score = world.score;
    r.capped = !world.game_over;
    r.arrows = arrows - world.arrow_ammo;
    r.bombs = bombs - world.bomb_ammo;
    r.walker_points = r.walker_hits * WALKER_POINTS * world.score_factor;
    return r;
}
