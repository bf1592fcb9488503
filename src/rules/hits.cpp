#include "rules/hits.h"

#include <cmath>
#include <cstdlib>

#include "rules/enemies.h"
#include "rules/hit_scan.h"
#include "rules/walker.h"
#include "sound/sound.h"
#include "world/world.h"

constexpr int RISING_TIME = 20;
constexpr double WALKER_BLAST_RADIUS = 32.0;
constexpr double WALKER_HALF_WIDTH = 10.0;
constexpr double WALKER_HEIGHT = 16.0;
constexpr int WALKER_POINTS = 500;

static bool airborne(const Enemy& e)
{
    return e.state == ENEMY_RISING || e.state == ENEMY_FLYING || e.state == ENEMY_FALLING;
}

static double distance(double x, double y, double cx, double cy)
{
    double dx = x - cx;
    double dy = y - cy;
    return std::sqrt(dx * dx + dy * dy);
}

// The kill's points come when its dying frames have played (enemies.cpp).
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

// A blast touches only the first attacker in slot order that lies within its
// knock radius, even when one further on would be within killing range.
static void blast_enemies(const Explosion& b)
{
    int c = first_candidate_in_reach(b.x, b.y);
    if (c < 0)
        return;
    Enemy& e = world.enemies[candidate_slot(c)];
    double d = distance(e.x, e.y, b.x, b.y);
    if (d <= KILL_RADIUS) {
        kill(e);
        strike_out(c);
    } else if (airborne(e)) {
        // Already in the air: this blast re-aims the flight away from its centre.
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
    if (distance(world.walker_x, world.walker_y, b.x, b.y) <= WALKER_BLAST_RADIUS && world.walker_hit == 0)
        hit_walker();
}

static void arrow_enemies(Shot& s)
{
    int c = first_candidate_boxing(s.x, s.y);
    if (c < 0)
        return;
    kill(world.enemies[candidate_slot(c)]);
    strike_out(c);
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
    gather_candidates();
    // Blasts first: an attacker a blast kills is no longer there for the arrows.
    for (const Explosion& b : world.explosions) {
        if (b.state != EXPLOSION_ACTIVE)
            continue;
        blast_enemies(b);
        blast_walker(b);
    }
    for (Shot& s : world.shots) {
        if (s.state != SHOT_FLYING || s.type != WEAPON_ARROW)
            continue;
        arrow_enemies(s);
        arrow_walker(s);
    }
}
