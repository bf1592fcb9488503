#include "rules/hits.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "rules/enemies.h"
#include "rules/walker.h"
#include "world/world.h"
#include "sound/sound.h"

constexpr double KILL_RADIUS = 32.0;
constexpr double KNOCK_RADIUS = 42.0;
constexpr int RISING_TIME = 20;
constexpr double BOX_HALF_WIDTH = 4.0;
constexpr double BOX_HEIGHT = 20.0;
constexpr double WALKER_BLAST_RADIUS = 32.0;
constexpr double WALKER_HALF_WIDTH = 10.0;
constexpr double WALKER_HEIGHT = 16.0;
constexpr int WALKER_POINTS = 500;

// Attackers inside the castle are out of reach, and the dying are done with.
static bool eligible(const Enemy& e)
{
    return e.state != ENEMY_FREE && e.state != ENEMY_DYING && !e.inside;
}

static bool airborne(const Enemy& e)
{
    return e.state == ENEMY_RISING || e.state == ENEMY_FLYING || e.state == ENEMY_FALLING;
}

static void kill(Enemy& e)
{
    e.frame = 0;
    e.anim_timer = DYING_FRAME_TIME;
    e.state = ENEMY_DYING;
    // The pitch is drawn only when there is sound, so a silent game takes one
    // random number less per kill.
    if (world.sound_ok)
        sound_play(OBJ_DEATH_SOUND, 750 + rand() % 500);
}

static void hit_walker()
{
    sound_play(OBJ_WALKER_SOUND, 1000);
    world.score += WALKER_POINTS * world.score_factor;
    world.walker_frame = 0;
    world.walker_timer = WALKER_HIT_FRAME_TIME;
    world.walker_hit = 1;
}

// The attackers a blast or an arrow can reach this tick, gathered once in slot
// order: their slots, their foot points and their arrow boxes side by side, so that
// every scan is a plain run through memory. Kept as many as a whole block of
// scanning, the entries past the last attacker reach nothing.
constexpr int SCAN_BLOCK = 8;
// The last block is filled up to its end with taken-out entries: it must end
// inside the arrays.
static_assert(ENEMY_POOL % SCAN_BLOCK == 0, "the pool divides into whole blocks");
struct Targets {
    int count;
    int slot[ENEMY_POOL];
    double x[ENEMY_POOL];
    double y[ENEMY_POOL];
    double left[ENEMY_POOL];
    double right[ENEMY_POOL];
    double top[ENEMY_POOL];
    double bottom[ENEMY_POOL];
};
static Targets targets;

// A target that cannot be hit any more: NaN fails every comparison.
static void take_out(int t)
{
    const double gone = std::nan("");
    targets.x[t] = targets.y[t] = gone;
    targets.left[t] = targets.right[t] = targets.top[t] = targets.bottom[t] = gone;
}

static void gather_targets()
{
    int n = 0;
    for (int i = 0; i < ENEMY_POOL; i++) {
        const Enemy& e = world.enemies[i];
        if (!eligible(e))
            continue;
        targets.slot[n] = i;
        targets.x[n] = e.x;
        targets.y[n] = e.y;
        // The box stands on the raised foot point: an airborne attacker is hit
        // where its figure is drawn, not at its shadow.
        targets.left[n] = e.x - BOX_HALF_WIDTH;
        targets.right[n] = targets.left[n] + 2 * BOX_HALF_WIDTH;
        targets.top[n] = e.y - BOX_HEIGHT - e.lift;
        targets.bottom[n] = targets.top[n] + BOX_HEIGHT;
        n++;
    }
    targets.count = n;
    for (; n % SCAN_BLOCK != 0; n++)
        take_out(n);
}

// The largest squared distance whose square root is still within r. The square
// root rounds, so a few values just above r * r still come out as exactly r;
// comparing squares against this decides as comparing roots against r does.
static double squared_reach(double r)
{
    double s = r * r;
    while (std::sqrt(std::nextafter(s, INFINITY)) <= r)
        s = std::nextafter(s, INFINITY);
    return s;
}

static const double KILL_REACH2 = squared_reach(KILL_RADIUS);
static const double KNOCK_REACH2 = squared_reach(KNOCK_RADIUS);
static const double WALKER_REACH2 = squared_reach(WALKER_BLAST_RADIUS);

static double squared_distance(double x, double y, double cx, double cy)
{
    double dx = x - cx;
    double dy = y - cy;
    return dx * dx + dy * dy;
}

// A block of targets is tested at once, two lanes to a vector: the same arithmetic
// on every lane as on a single double, in registers every machine the game runs
// on has. One branch a block, taken only when the block holds a hit.
typedef double Pair __attribute__((vector_size(2 * sizeof(double))));
typedef long long PairTest __attribute__((vector_size(2 * sizeof(long long))));

static Pair pair_at(const double* array, int first)
{
    Pair v;
    std::memcpy(&v, &array[first], sizeof v);
    return v;
}

static PairTest in_reach(int first, double bx, double by)
{
    Pair dx = pair_at(targets.x, first) - bx;
    Pair dy = pair_at(targets.y, first) - by;
    return dx * dx + dy * dy <= KNOCK_REACH2;
}

static PairTest box_holds(int first, double px, double py)
{
    return (pair_at(targets.left, first) <= px) & (px <= pair_at(targets.right, first)) &
           (pair_at(targets.top, first) <= py) & (py <= pair_at(targets.bottom, first));
}

// The first target of the scan's test, or -1.
template <PairTest (*holds)(int, double, double)>
static int first_target(double px, double py)
{
    const int end = (targets.count + SCAN_BLOCK - 1) / SCAN_BLOCK * SCAN_BLOCK;
    for (int j = 0; j < end; j += SCAN_BLOCK) {
        PairTest block = holds(j, px, py) | holds(j + 2, px, py) | holds(j + 4, px, py) | holds(j + 6, px, py);
        if ((block[0] | block[1]) == 0)
            continue;
        for (int k = j;; k += 2) {
            PairTest two = holds(k, px, py);
            if (two[0])
                return k;
            if (two[1])
                return k + 1;
        }
    }
    return -1;
}

// The first target within the blast's knock radius, or -1.
static int first_in_reach(double bx, double by)
{
    return first_target<in_reach>(bx, by);
}

// The first target whose arrow box holds the point, or -1: the box's edges count
// as inside, as in_rect has them.
static int first_box_holding(double px, double py)
{
    return first_target<box_holds>(px, py);
}

// A blast touches only the first attacker in slot order that lies within its
// knock radius, even when one further on would be within killing range.
static void blast_attackers(const Explosion& b)
{
    int t = first_in_reach(b.x, b.y);
    if (t < 0)
        return;
    Enemy& e = world.enemies[targets.slot[t]];
    double d2 = squared_distance(e.x, e.y, b.x, b.y);
    if (d2 <= KILL_REACH2) {
        kill(e);
        take_out(t);
    } else if (airborne(e)) {
        // Already in the air: this blast re-aims the flight away from its centre.
        double d = std::sqrt(d2);
        e.push_dx = (e.x - b.x) / d;
        e.push_dy = (e.y - b.y) / d;
    } else {
        // Knocked up from the ground it flies on whatever push vector it had.
        e.state = ENEMY_RISING;
        e.phase_timer = RISING_TIME;
    }
}

static void blast_walker(const Explosion& b)
{
    if (squared_distance(world.walker_x, world.walker_y, b.x, b.y) <= WALKER_REACH2 && world.walker_hit == 0)
        hit_walker();
}

static void arrow_attackers(Shot& s)
{
    int t = first_box_holding(s.x, s.y);
    if (t < 0)
        return;
    kill(world.enemies[targets.slot[t]]);
    take_out(t);
    s.state = SHOT_FREE;
}

// Made even for an arrow that has just killed: one arrow can take an attacker and the walker.
static void arrow_walker(Shot& s)
{
    if (in_rect(world.walker_x - WALKER_HALF_WIDTH, world.walker_y - WALKER_HEIGHT,
                world.walker_x + WALKER_HALF_WIDTH, world.walker_y, s.x, s.y) &&
        world.walker_hit == 0) {
        s.state = SHOT_FREE;
        hit_walker();
    }
}

void resolve_hits()
{
    gather_targets();
    // Blasts first: an attacker a blast kills is no longer there for the arrows.
    for (const Explosion& b : world.explosions) {
        if (b.state != EXPLOSION_ACTIVE)
            continue;
        blast_attackers(b);
        blast_walker(b);
    }
    for (Shot& s : world.shots) {
        if (s.state != SHOT_FLYING || s.type != WEAPON_ARROW)
            continue;
        arrow_attackers(s);
        arrow_walker(s);
    }
}
