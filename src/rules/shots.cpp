#include "rules/shots.h"

#include <cmath>

#include "world/world.h"
#include "sound/sound.h"

constexpr double ARROW_SPEED = 2.0;
constexpr double BOMB_SPEED = 0.6;
constexpr int ARROW_LINGER = 15;
constexpr int EXPLOSION_FRAME_TIME = 20;

void fire_shot(int type, double x, double y, double target_x, double target_y)
{
    if (type == 1 || type == 3)
        return;
    // The ring slot is taken whatever it holds: the oldest shot gives way.
    Shot& s = world.shots[world.shot_next];
    s.type = type;
    s.x = x;
    s.y = y;
    s.target_x = target_x;
    s.target_y = target_y;
    double dx = target_x - x;
    double dy = target_y - y;
    double length = std::sqrt(dx * dx + dy * dy);
    s.dir_x = dx / length;
    s.dir_y = dy / length;
    s.state = SHOT_FLYING;   // linger is left as the slot had it; landing sets it
    world.shot_next = (world.shot_next + 1) % SHOT_POOL;
}

void update_shot(int i)
{
    Shot& s = world.shots[i];
    if (s.state == SHOT_FREE)
        return;
    if (s.state == SHOT_LANDED) {
        if (s.linger > 0)
            s.linger--;
        else
            s.state = SHOT_FREE;
        return;
    }
    if (s.state != SHOT_FLYING)
        return;

    double speed = s.type == WEAPON_BOMB ? BOMB_SPEED : ARROW_SPEED;
    s.x += speed * s.dir_x;
    s.y += speed * s.dir_y;

    // A shot lands on the first step that carries it strictly past its aimed point.
    // The y test puts back only y, so a shot stopped by it keeps its stepped x.
    bool landed = false;
    if (s.dir_x > 0 && s.x > s.target_x) {
        s.x = s.target_x;
        s.y = s.target_y;
        landed = true;
    }
    if (s.dir_x < 0 && s.x < s.target_x) {
        s.x = s.target_x;
        s.y = s.target_y;
        landed = true;
    }
    if (s.dir_y > 0 && s.y > s.target_y) {
        s.y = s.target_y;
        landed = true;
    }
    if (!landed)
        return;

    if (s.type == WEAPON_BOMB) {
        spawn_explosion(s.x, s.y);
        s.state = SHOT_FREE;
    } else {
        s.linger = ARROW_LINGER;
        s.state = SHOT_LANDED;
    }
}

void spawn_explosion(double x, double y)
{
    sound_play(OBJ_BLAST_SOUND, 1000);
    Explosion& e = world.explosions[world.explosion_next];
    e.frame_timer = EXPLOSION_FRAME_TIME;
    e.frame = 0;
    e.x = x;
    e.y = y;
    e.state = EXPLOSION_ACTIVE;
    world.explosion_next = (world.explosion_next + 1) % EXPLOSION_POOL;
}

void age_explosions()
{
    for (Explosion& e : world.explosions) {
        if (e.state == EXPLOSION_FREE)
            continue;
        if (e.frame_timer > 0) {
            e.frame_timer--;
        } else {
            e.frame++;
            e.frame_timer = EXPLOSION_FRAME_TIME;
        }
        if (e.frame == EXPLOSION_FRAMES)
            e.state = EXPLOSION_FREE;
    }
}
