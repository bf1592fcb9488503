/*
 * Puts the one global world into a known state for a rules test and reads back what was played or
 * drawn. SetUp runs fresh() before each test; the test then places enemies or walls and checks the
 * sound log or back buffer. A test that loops over cases must call fresh() itself.
 */
#include "rules_fixture.h"

#include "rules/player.h"
#include "sound/sound.h"

Input& scripted_input = world.input;

void lay_wall(int row, int first, int last)
{
    // Columns without wall get -1: fresh()'s wall, 20 to 299, leaves 0-19 and 300-319 bare.
    for (int k = 0; k < 320; k++)
        world.wall_y[k] = (k >= first && k <= last) ? row : -1;
    world.wall_min_x = first;
    world.wall_max_x = last;
    update_aim_zone();
}

static std::vector<int> played(int SoundLibraryCall::*field)
{
    std::vector<int> out;
    for (int i = 0; i < sound_log_count(); i++)
        if (sound_log_entry(i).call == CALL_PLAY_SAMPLE)
            out.push_back(sound_log_entry(i).*field);
    return out;
}

std::vector<int> played_samples() { return played(&SoundLibraryCall::object); }

std::vector<int> played_pitches() { return played(&SoundLibraryCall::freq); }

Enemy& put_enemy(int slot, double x, double y, int state)
{
    Enemy& e = world.enemies[slot];
    // Clears the whole slot, so nothing of an earlier enemy there survives.
    e = {};
    e.x = x;
    e.y = y;
    e.state = state;
    e.anim_timer = 20;
    return e;
}

void RulesTest::fresh()
{
    // One pair of maps for the whole run, repainted for every test.
    static BITMAP* route = make_map(320, 240, 0);
    // Static, so tests share these bitmaps; the repainting below wipes an earlier test's marks.
    static BITMAP* ground = make_map(320, 240, 0);
    fresh_world();
    clear_to_color(route, 2);
    clear_to_color(ground, 0);
    world.route_map = route;
    world.ground_map = ground;
    lay_wall(60, 20, 299);
    empty_pools();
    scripted_input = {};
}

void RulesTest::SetUp()
{
    fresh();
}

bool buffer_equals(BITMAP* expected)
{
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (getpixel(expected, x, y) != getpixel(world.back_buffer, x, y))
                return false;
    return true;
}

bool buffer_shows_only(BITMAP* pic, int left, int top)
{
    BITMAP* expected = create_bitmap_ex(8, 320, 240);
    clear_to_color(expected, 0);
    // Skips pic's colour 0 pixels, so the buffer must be 0 there too.
    masked_blit(pic, expected, 0, 0, left, top, pic->w, pic->h);
    bool same = buffer_equals(expected);
    destroy_bitmap(expected);
    return same;
}

bool buffer_empty()
{
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (getpixel(world.back_buffer, x, y) != 0)
                return false;
    return true;
}
