#include "rules/hits.h"

#include <cmath>
#include <cstdlib>

#include "present/sound.h"
#include "rules/enemies.h"
#include "rules/walker.h"
#include "rules/world.h"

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

// A blast touches only the first attacker in slot order that lies within its
// knock radius, even when one further on would be within killing range.
static void blast_attackers(const Explosion& b)
{
    for (Enemy& e : world.enemies) {
        if (!eligible(e))
            continue;
        double dx = e.x - b.x;
        double dy = e.y - b.y;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d <= KILL_RADIUS) {
            kill(e);
            return;
        }
        if (d <= KNOCK_RADIUS) {
            if (airborne(e)) {
                // Already in the air: this blast re-aims the flight away from its centre.
                e.push_dx = dx / d;
                e.push_dy = dy / d;
            } else {
                // Knocked up from the ground it flies on whatever push vector it had.
                e.state = ENEMY_RISING;
                e.phase_timer = RISING_TIME;
            }
            return;
        }
    }
}

static void blast_walker(const Explosion& b)
{
    double dx = world.walker_x - b.x;
    double dy = world.walker_y - b.y;
    if (std::sqrt(dx * dx + dy * dy) <= WALKER_BLAST_RADIUS && world.walker_hit == 0)
        hit_walker();
}

static void arrow_attackers(Shot& s)
{
    for (Enemy& e : world.enemies) {
        if (!eligible(e))
            continue;
        // The box stands on the raised foot point: an airborne attacker is hit
        // where its figure is drawn, not at its shadow.
        double left = e.x - BOX_HALF_WIDTH;
        double right = left + 2 * BOX_HALF_WIDTH;
        double top = e.y - BOX_HEIGHT - e.lift;
        double bottom = top + BOX_HEIGHT;
        if (in_rect(left, top, right, bottom, s.x, s.y)) {
            kill(e);
            s.state = SHOT_FREE;
            return;
        }
    }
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
