// The scans must give exactly what this plain reading gives, to the last bit:
// walk world.enemies in slot order, skip the free, the dying and those gone in
// through the door, and take the first attacker whose foot point's distance to
// the blast, the square root of dx * dx + dy * dy, is at most KNOCK_RADIUS (for
// first_candidate_in_reach), or whose arrow box holds the point (for
// first_candidate_boxing: x - BOX_HALF_WIDTH <= px <= x + BOX_HALF_WIDTH and
// y - BOX_HEIGHT - lift <= py <= y - lift, the right and bottom edges computed as
// the left and top edges plus the box's size). An attacker killed earlier in the
// same tick is not found again. tests/rules/test_hits_reference.cpp holds the
// rule, written that plainly, against the game on crowded random fields.
//
// Why it is not written that plainly: a busy tick has up to 256 blasts and 256
// arrows scanning up to 1024 attackers. So the attackers are gathered once a tick
// into plain arrays, the distance is compared squared against the largest square
// whose root is still within the radius, and blocks of candidates are tested at
// once, two lanes to a vector.
#include "rules/hit_scan.h"

#include <cmath>
#include <cstring>

#include "rules/hit_reach.h"
#include "world/world.h"

// Kept as many as a whole block of scanning: the entries past the last
// candidate reach nothing.
constexpr int SCAN_BLOCK = 8;
// The last block is filled up to its end with struck-out entries: it must end
// inside the arrays.
static_assert(ENEMY_POOL % SCAN_BLOCK == 0, "the pool divides into whole blocks");

// The candidates' slots, foot points and arrow boxes side by side, so that every
// scan is a plain run through memory.
struct Candidates {
    int count;
    int slot[ENEMY_POOL];
    double x[ENEMY_POOL];
    double y[ENEMY_POOL];
    double left[ENEMY_POOL];
    double right[ENEMY_POOL];
    double top[ENEMY_POOL];
    double bottom[ENEMY_POOL];
};
static Candidates candidates;

// Attackers inside the castle are out of reach, and the dying are done with.
static bool can_be_hit(const Enemy& e)
{
    return e.state != ENEMY_FREE && e.state != ENEMY_DYING && !e.inside;
}

// NaN fails every comparison: a struck-out entry is never found.
void strike_out(int c)
{
    const double gone = std::nan("");
    candidates.x[c] = candidates.y[c] = gone;
    candidates.left[c] = candidates.right[c] = candidates.top[c] = candidates.bottom[c] = gone;
}

void gather_candidates()
{
    int n = 0;
    for (int i = 0; i < ENEMY_POOL; i++) {
        const Enemy& e = world.enemies[i];
        if (!can_be_hit(e))
            continue;
        candidates.slot[n] = i;
        candidates.x[n] = e.x;
        candidates.y[n] = e.y;
        // The box stands on the raised foot point: an airborne attacker is hit
        // where its figure is drawn, not at its shadow.
        candidates.left[n] = e.x - BOX_HALF_WIDTH;
        candidates.right[n] = candidates.left[n] + 2 * BOX_HALF_WIDTH;
        candidates.top[n] = e.y - BOX_HEIGHT - e.lift;
        candidates.bottom[n] = candidates.top[n] + BOX_HEIGHT;
        n++;
    }
    candidates.count = n;
    for (; n % SCAN_BLOCK != 0; n++)
        strike_out(n);
}

int candidate_slot(int c)
{
    return candidates.slot[c];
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

static const double KNOCK_REACH2 = squared_reach(KNOCK_RADIUS);

// Two lanes to a vector: the same arithmetic on every lane as on a single double,
// in registers every machine the game runs on has.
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
    Pair dx = pair_at(candidates.x, first) - bx;
    Pair dy = pair_at(candidates.y, first) - by;
    return dx * dx + dy * dy <= KNOCK_REACH2;
}

static PairTest box_holds(int first, double px, double py)
{
    return (pair_at(candidates.left, first) <= px) & (px <= pair_at(candidates.right, first)) &
           (pair_at(candidates.top, first) <= py) & (py <= pair_at(candidates.bottom, first));
}

// The first candidate that passes the test, or -1. One branch a block, taken only
// when the block holds a hit.
template <PairTest (*holds)(int, double, double)>
static int first_candidate(double px, double py)
{
    const int end = (candidates.count + SCAN_BLOCK - 1) / SCAN_BLOCK * SCAN_BLOCK;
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

int first_candidate_in_reach(double x, double y)
{
    return first_candidate<in_reach>(x, y);
}

int first_candidate_boxing(double x, double y)
{
    return first_candidate<box_holds>(x, y);
}
