// Hit resolution as the game does it for speed (attackers gathered once a tick,
// squared distances, blocks of targets tested at once) against a plain resolution
// that scans every slot for every blast and arrow and takes square roots. Crowded
// random fields must come out the same to the last bit, sound, score and random
// draws included.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rules/hits.h"
#include "rules_fixture.h"
#include "sound/sound.h"

namespace {

bool reference_eligible(const Enemy& e)
{
    return e.state != ENEMY_FREE && e.state != ENEMY_DYING && !e.inside;
}

void reference_kill(Enemy& e)
{
    e.frame = 0;
    e.anim_timer = 10;
    e.state = ENEMY_DYING;
    if (world.sound_ok)
        sound_play(OBJ_DEATH_SOUND, 750 + rand() % 500);
}

void reference_hit_walker()
{
    sound_play(OBJ_WALKER_SOUND, 1000);
    world.score += 500 * world.score_factor;
    world.walker_frame = 0;
    world.walker_timer = 10;
    world.walker_hit = 1;
}

void reference_resolve_hits()
{
    for (const Explosion& b : world.explosions) {
        if (b.state != EXPLOSION_ACTIVE)
            continue;
        for (Enemy& e : world.enemies) {
            if (!reference_eligible(e))
                continue;
            double dx = e.x - b.x, dy = e.y - b.y;
            double d = std::sqrt(dx * dx + dy * dy);
            if (d <= 32.0) {
                reference_kill(e);
                break;
            }
            if (d <= 42.0) {
                if (e.state == ENEMY_RISING || e.state == ENEMY_FLYING || e.state == ENEMY_FALLING) {
                    e.push_dx = dx / d;
                    e.push_dy = dy / d;
                } else {
                    e.state = ENEMY_RISING;
                    e.phase_timer = 20;
                }
                break;
            }
        }
        double wx = world.walker_x - b.x, wy = world.walker_y - b.y;
        if (std::sqrt(wx * wx + wy * wy) <= 32.0 && world.walker_hit == 0)
            reference_hit_walker();
    }
    for (Shot& s : world.shots) {
        if (s.state != SHOT_FLYING || s.type != WEAPON_ARROW)
            continue;
        for (Enemy& e : world.enemies) {
            if (!reference_eligible(e))
                continue;
            double left = e.x - 4.0, right = left + 8.0;
            double top = e.y - 20.0 - e.lift, bottom = top + 20.0;
            if (left <= s.x && s.x <= right && top <= s.y && s.y <= bottom) {
                reference_kill(e);
                s.state = SHOT_FREE;
                break;
            }
        }
        if (world.walker_x - 10.0 <= s.x && s.x <= world.walker_x + 10.0 && world.walker_y - 16.0 <= s.y &&
            s.y <= world.walker_y && world.walker_hit == 0) {
            s.state = SHOT_FREE;
            reference_hit_walker();
        }
    }
}

// Everything hit resolution reads or writes, as raw bytes, with the sound calls
// made and the next random number.
struct Outcome {
    std::vector<unsigned char> bytes;
    std::vector<int> sounds;
    int next_random;
};

template <typename T>
void append(std::vector<unsigned char>& out, const T& value)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

Outcome outcome()
{
    Outcome o;
    for (const Enemy& e : world.enemies) {
        append(o.bytes, e.x), append(o.bytes, e.y), append(o.bytes, e.lift);
        append(o.bytes, e.push_dx), append(o.bytes, e.push_dy), append(o.bytes, e.phase_timer);
        append(o.bytes, e.anim_timer), append(o.bytes, e.frame), append(o.bytes, e.state);
    }
    for (const Shot& s : world.shots)
        append(o.bytes, s.state);
    append(o.bytes, world.score);
    append(o.bytes, world.walker_hit), append(o.bytes, world.walker_frame), append(o.bytes, world.walker_timer);
    for (int i = 0; i < sound_log_count(); i++)
        o.sounds.push_back(sound_log_entry(i).object * 10000 + sound_log_entry(i).freq);
    o.next_random = rand();
    return o;
}

// A field crowded round a few centres, so that blasts find attackers at every
// distance and arrows land on the edges of boxes: positions on a grid of quarter
// pixels near the centres, and some exactly on the reach of a blast.
void crowd(unsigned seed)
{
    srand(seed);
    const double cx[3] = {80.0, 160.0, 250.0}, cy[3] = {170.0, 200.0, 150.0};
    const int states[] = {ENEMY_WALKING, ENEMY_WALKING, ENEMY_AT_DOOR, ENEMY_RISING,
                          ENEMY_FLYING,  ENEMY_FALLING, ENEMY_DYING,   ENEMY_FREE};
    for (int i = 0; i < ENEMY_POOL; i++) {
        Enemy& e = world.enemies[i];
        int c = rand() % 3;
        e = {};
        e.x = cx[c] + (rand() % 400 - 200) * 0.25;
        e.y = cy[c] + (rand() % 400 - 200) * 0.25;
        e.state = states[rand() % 8];
        e.inside = rand() % 16 == 0;
        e.lift = e.state == ENEMY_RISING || e.state == ENEMY_FALLING ? rand() % 21 : 0.0;
        e.push_dx = 0.5;
        e.anim_timer = 7;
        e.frame = 2;
    }
    for (int i = 0; i < EXPLOSION_POOL; i++) {
        Explosion& x = world.explosions[i];
        int c = rand() % 3;
        x = {cx[c] + (rand() % 200 - 100) * 0.5, cy[c] + (rand() % 200 - 100) * 0.5, 20, 0,
             rand() % 4 ? EXPLOSION_FREE : EXPLOSION_ACTIVE};
        if (rand() % 8 == 0) {
            // Exactly 32 or 42 away from an attacker, to the last bit.
            const Enemy& e = world.enemies[rand() % ENEMY_POOL];
            x.x = e.x - (rand() % 2 ? 32.0 : 42.0);
            x.y = e.y;
        }
    }
    for (int i = 0; i < SHOT_POOL; i++) {
        Shot& s = world.shots[i];
        const Enemy& e = world.enemies[rand() % ENEMY_POOL];
        s = {};
        s.x = e.x + (rand() % 5 - 2) * 2.0;                   // box edges at -4, +4
        s.y = e.y - e.lift + (rand() % 5 - 4) * 5.0 + (rand() % 2 ? 0.0 : 0.5);   // rows -20 .. 0
        s.type = rand() % 3 ? WEAPON_ARROW : WEAPON_BOMB;
        s.state = rand() % 3 ? SHOT_FLYING : SHOT_LANDED;
    }
    world.walker_x = cx[rand() % 3] + rand() % 30;
    world.walker_y = 224.0;
    world.walker_hit = rand() % 3 == 0;
}

}  // namespace

TEST_F(RulesTest, CrowdedFieldsResolveAsThePlainScanDoes)
{
    for (unsigned seed = 1; seed <= 40; seed++) {
        for (bool sound : {false, true}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (sound ? " with sound" : " silent"));
            fresh();
            world.sound_ok = sound;
            world.score_factor = 4;
            crowd(seed);
            // The same field, resolved twice over, once each way.
            std::vector<Enemy> enemies(world.enemies, world.enemies + ENEMY_POOL);
            std::vector<Shot> shots(world.shots, world.shots + SHOT_POOL);
            const double walker_x = world.walker_x;
            const int walker_hit = world.walker_hit;
            const std::vector<unsigned char> untouched = outcome().bytes;

            srand(seed * 7);
            sound_log_clear();
            for (int tick = 0; tick < 2; tick++)
                reference_resolve_hits();
            Outcome expected = outcome();

            std::copy(enemies.begin(), enemies.end(), world.enemies);
            std::copy(shots.begin(), shots.end(), world.shots);
            world.walker_x = walker_x;
            world.walker_hit = walker_hit;
            world.walker_frame = 0;
            world.walker_timer = 20;
            world.score = 0;
            srand(seed * 7);
            sound_log_clear();
            for (int tick = 0; tick < 2; tick++)
                resolve_hits();
            Outcome got = outcome();

            ASSERT_FALSE(expected.bytes == untouched) << "the field should see hits";
            EXPECT_TRUE(got.bytes == expected.bytes);
            EXPECT_EQ(got.sounds, expected.sounds);
            EXPECT_EQ(got.next_random, expected.next_random);
        }
    }
}
