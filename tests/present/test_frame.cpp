// Frame composition: what is drawn where, in which order, under which condition.
#include <gtest/gtest.h>

#include <vector>

#include "present/frame.h"
#include "support.h"

namespace {

// The pixels of the back buffer, from row `top` down.
std::vector<int> snapshot(BITMAP* b, int top = 0)
{
    std::vector<int> px(top * b->w, -1);
    for (int y = top; y < b->h; y++)
        for (int x = 0; x < b->w; x++)
            px.push_back(getpixel(b, x, y));
    return px;
}

// How many of the picture's own (non-mask) pixels, clipped to w x h, show
// unchanged in the back buffer at (at_x, at_y), out of how many there are.
std::pair<int, int> shown(BITMAP* pic, int at_x, int at_y, int w, int h)
{
    int matched = 0, opaque = 0;
    for (int y = 0; y < h && y < pic->h; y++)
        for (int x = 0; x < w && x < pic->w; x++) {
            int c = getpixel(pic, x, y);
            int bx = at_x + x, by = at_y + y;
            if (c == 0 || bx < 0 || by < 0 || bx >= 320 || by >= 240)
                continue;
            opaque++;
            matched += getpixel(world.back_buffer, bx, by) == c;
        }
    return {matched, opaque};
}

void composed_world()
{
    fresh_world();
    for (int k = 40; k < 280; k++)
        world.wall_y[k] = 70;
    world.wall_min_x = 40;
    world.wall_max_x = 279;
    world.aim_bottom = 197;
    world.aim_half_width = 85;
    for (Enemy& e : world.enemies) e.state = ENEMY_FREE;
    for (Shot& s : world.shots) s.state = SHOT_FREE;
    for (Explosion& x : world.explosions) x.state = EXPLOSION_FREE;
    world.input.mouse_x = 100;
    world.input.mouse_y = 150;
}

}  // namespace

TEST(Frame, TheBrokenDoorShowsOnlyAtStrengthZero)
{
    composed_world();
    world.player_x = 60.0;   // the aim frame, drawn later, away from the gate
    world.aim_half_width = 10;
    // Below the HUD's texts, which print the strength itself.
    const int below_hud = 26;
    world.door_strength = 1;
    compose_frame();
    std::vector<int> closed = snapshot(world.back_buffer, below_hud);
    world.door_strength = -1;   // below zero is not "broken" for the picture
    compose_frame();
    EXPECT_EQ(snapshot(world.back_buffer, below_hud), closed);

    world.door_strength = 0;
    compose_frame();
    std::vector<int> open = snapshot(world.back_buffer, below_hud);
    BITMAP* doorway = picture_of(OBJ_DOORWAY);
    BITMAP* arch = picture_of(OBJ_DOOR_ARCH);
    int changed = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            if (open[y * 320 + x] == closed[y * 320 + x])
                continue;
            changed++;
            bool in_doorway = x >= 146 && x < 146 + doorway->w && y >= 107 && y < 107 + doorway->h;
            bool in_arch = x >= 149 && x < 149 + arch->w && y >= 105 && y < 105 + arch->h;
            ASSERT_TRUE(in_doorway || in_arch) << x << "," << y;
        }
    EXPECT_GT(changed, 0);
    auto [matched, opaque] = shown(arch, 149, 105, arch->w, arch->h);
    EXPECT_EQ(matched, opaque) << "the arch is drawn last of the door";
}

TEST(Frame, IconsFollowTheSelectedWeapon)
{
    struct Case {
        int weapon;
        int arrow;
        int bomb;
    } cases[] = {
        {WEAPON_ARROW, OBJ_ARROW_ICON_LIT, OBJ_BOMB_ICON_DIM},
        {WEAPON_BOMB, OBJ_ARROW_ICON_DIM, OBJ_BOMB_ICON_LIT},
    };
    for (const Case& c : cases) {
        composed_world();
        world.weapon = c.weapon;
        world.input.mouse_y = 200;   // keep the pointer off the icons
        compose_frame();
        // The ammunition counts are written below the icons, from HUD_AMMO_Y on.
        auto [am, ao] = shown(picture_of(c.arrow), ARROW_ICON_X, HUD_ICON_Y, ICON_SIZE, ICON_SIZE);
        auto [bm, bo] = shown(picture_of(c.bomb), BOMB_ICON_X, HUD_ICON_Y, ICON_SIZE, ICON_SIZE);
        EXPECT_GT(ao, 0);
        EXPECT_GT(bo, 0);
        EXPECT_EQ(am, ao) << "weapon " << c.weapon;
        EXPECT_EQ(bm, bo) << "weapon " << c.weapon;
    }
}

TEST(Frame, PointerAtTheAimedPixelAndGameOverOnTop)
{
    composed_world();
    compose_frame();
    BITMAP* pointer = picture_of(OBJ_POINTER);
    auto [matched, opaque] = shown(pointer, 100 - 13, 150 - 13, pointer->w, pointer->h);
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(matched, opaque);
    std::vector<int> playing = snapshot(world.back_buffer);

    world.game_over = true;
    world.input.mouse_x = 160;
    world.input.mouse_y = 124;
    compose_frame();
    // "GAME OVER!" covers the pointer where they overlap: some of the
    // pointer's pixels are now text colours.
    auto [m2, o2] = shown(pointer, 160 - 13, 124 - 13, pointer->w, pointer->h);
    EXPECT_LT(m2, o2);
    int text_pixels = 0;
    for (int y = GAME_OVER_Y; y < GAME_OVER_Y + 12; y++)
        for (int x = 120; x < 200; x++) {
            int c = getpixel(world.back_buffer, x, y);
            text_pixels += c == COLOR_DARK || c == COLOR_LIGHT;
        }
    EXPECT_GT(text_pixels, 40);
}

TEST(Frame, HudTextsAndAimZone)
{
    composed_world();
    world.score = 12345;
    compose_frame();
    std::vector<int> a = snapshot(world.back_buffer);
    world.score = 7;
    compose_frame();
    std::vector<int> b = snapshot(world.back_buffer);
    // The score changes only the top right, right-aligned at HUD_RIGHT.
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (a[y * 320 + x] != b[y * 320 + x]) {
                ASSERT_TRUE(y < HUD_SCORE_Y + 13 && x > 200 && x <= HUD_RIGHT + 1)
                    << x << "," << y << " changes with the score outside the score's text: something else drawn "
                    << "by the score (between 7 and 12345)";
            }
    EXPECT_NE(a, b);
    // The aim-zone frame: two sides from row 129 and the bottom, about column 160.
    BITMAP* bb = world.back_buffer;
    EXPECT_EQ(getpixel(bb, 160 - 85, 129), COLOR_AIM);
    EXPECT_EQ(getpixel(bb, 160 + 85, 190), COLOR_AIM);
    EXPECT_EQ(getpixel(bb, 160, 197), COLOR_AIM);
}
