// The frame as it is composed for speed (the backdrop made once, only the cloud and
// the defender laid in again, free slots skipped, ready-made texts) against a plain
// composition that builds every frame from nothing in the documented order. They
// must agree to the pixel in every state of the world.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "present/dialog.h"
#include "present/figures.h"
#include "present/frame.h"
#include "program/loop.h"
#include "program/startup.h"
#include "rules/difficulty.h"
#include "rules/player.h"
#include "rules/rules_fixture.h"
#include "world/world.h"
#include "program/devices.h"
#include "program/tick.h"
#include "rules/wall.h"

namespace {

// The plain composition draws here and never into the back buffer. It is made once, on the first
// started_world(), and reused; each composition clears it first, so nothing carries over between
// frames.
BITMAP* reference = nullptr;

// Negative align starts the text at x, zero centres it on x, and positive ends it at x.
void ref_text(int align, int x, int y, const char* text)
{
    FONT* fonts[2] = {font_of(OBJ_OUTLINE_FONT), font_of(OBJ_TEXT_FONT)};
    int colours[2] = {COLOR_DARK, COLOR_LIGHT};
    // The dark outline goes first and the light letters over it; the other way round the outline
    // would cover the letters. Background -1 leaves the pixels between the strokes as they were.
    for (int pass = 0; pass < 2; pass++) {
        if (align < 0)
            textprintf_ex(reference, fonts[pass], x, y, colours[pass], -1, "%s", text);
        else if (align == 0)
            textprintf_centre_ex(reference, fonts[pass], x, y, colours[pass], -1, "%s", text);
        else
            textprintf_right_ex(reference, fonts[pass], x, y, colours[pass], -1, "%s", text);
    }
}

// The point is where the feet touch the ground: the picture is centred on px and its last row is
// py - 1. A picture 32 wide at px 100 starts at column 84.
void ref_standing(BITMAP* pic, int px, int py)
{
    masked_blit(pic, reference, 0, 0, px - pic->w / 2, py - pic->h, pic->w, pic->h);
}

// Returns null for a heading or frame that has no picture, so callers must test the result before
// drawing it.
BITMAP* ref_walking(int dir, int frame)
{
    if (dir < 0 || dir > 7 || frame < 0 || frame > 3)
        return nullptr;
    return picture_of(OBJ_ENEMY_WALK + 4 * dir + frame);
}

// An attacker belongs to exactly one of the two passes, by its inside flag. As reference_frame()
// runs the inside pass only for a broken door, attackers inside a closed one appear in neither.
void ref_enemy(const Enemy& e, bool inside_pass)
{
    if (e.state == ENEMY_FREE || e.inside != inside_pass)
        return;
    int px = to_pixel(e.x), py = to_pixel(e.y);
    // Inside, the state and wading play no part: even an attacker at the door keeps its own
    // heading and stands at full height.
    if (inside_pass) {
        if (BITMAP* pic = ref_walking(e.dir, e.frame))
            ref_standing(pic, px, py);
        return;
    }
    BITMAP* pic = nullptr;
    // Airborne attackers return from here, before the wading test, so a wading flag left set
    // neither cuts the picture nor draws a ripple.
    if (e.state == ENEMY_RISING || e.state == ENEMY_FLYING || e.state == ENEMY_FALLING) {
        circlefill(reference, px, py, 2, 118);
        ref_standing(picture_of(OBJ_ENEMY_DYING), px, py - to_pixel(e.lift));
        return;
    }
    // A dying attacker with a frame outside 0 to 3 matches none of these branches, so pic stays
    // null and nothing is drawn.
    if (e.state == ENEMY_DYING && e.frame >= 0 && e.frame <= 3)
        pic = picture_of(OBJ_ENEMY_DYING + e.frame);
    else if (e.state == ENEMY_WALKING)
        pic = ref_walking(e.dir, e.frame);
    else if (e.state == ENEMY_AT_DOOR)
        pic = ref_walking(6, e.frame);
    if (!pic)
        return;
    if (e.wading) {
        // With py at 200 the last row drawn is 201 and the ripple follows on row 202.
        masked_blit(pic, reference, 0, 0, px - pic->w / 2, py - pic->h + 12, pic->w, pic->h - 10);
        hline(reference, px - 5, py + 2, px + 5, 107);
    } else {
        ref_standing(pic, px, py);
    }
}

// Every frame from nothing, every slot of every pool visited, in this order: sky,
// cloud, defender, scene, doorway, attackers inside, arch, walker, attackers,
// shots, explosions, aim frame, icons, texts, pointer, "GAME OVER!".
void reference_frame()
{
    // Sky colour, places and sizes are written out as numbers here, so a changed constant in the
    // drawing code shows up as a difference instead of moving both frames alike.
    clear_to_color(reference, 39);
    BITMAP* cloud = picture_of(OBJ_CLOUD);
    // The cloud's x is the column just past its right edge, so a cloud starts to appear on the
    // left once x is above 0 and has left the field when x reaches its width plus 320.
    masked_blit(cloud, reference, 0, 0, to_pixel(world.cloud_x) - cloud->w, world.cloud_y, cloud->w, cloud->h);
    BITMAP* player = picture_of(OBJ_PLAYER);
    // The wall row is read without any limit, so player_x must truncate to a column inside the
    // row. The cases keep the defender on the wall, where this holds.
    int t = static_cast<int>(world.player_x);
    masked_blit(player, reference, 0, 0, to_pixel(world.player_x) - player->w / 2, world.wall_y[t] - player->h,
                player->w, player->h);
    // The scene is laid over the cloud and the defender: its own pixels hide them, and they show
    // only where it has the mask colour.
    masked_blit(picture_of(OBJ_SCENE), reference, 0, 0, 0, 0, 320, 240);
    // Only exactly zero counts as broken. The attackers inside come between the doorway and the
    // arch, so they cover the first and are covered by the second.
    if (world.door_strength == 0) {
        BITMAP* doorway = picture_of(OBJ_DOORWAY);
        masked_blit(doorway, reference, 0, 0, 146, 107, doorway->w, doorway->h);
        for (const Enemy& e : world.enemies)
            ref_enemy(e, true);
        BITMAP* arch = picture_of(OBJ_DOOR_ARCH);
        masked_blit(arch, reference, 0, 0, 149, 105, arch->w, arch->h);
    }
    // A walker frame outside 0 to 3 draws no walker at all.
    if (world.walker_frame >= 0 && world.walker_frame <= 3) {
        BITMAP* w = picture_of((world.walker_hit ? OBJ_WALKER_HIT : OBJ_WALKER_WALK) + world.walker_frame);
        if (world.walker_dir == 0)
            ref_standing(w, to_pixel(world.walker_x), to_pixel(world.walker_y));
        else
            draw_sprite_h_flip(reference, w, to_pixel(world.walker_x) - w->w / 2, to_pixel(world.walker_y) - w->h);
    }
    // Slots are drawn in ascending order, so where two attackers overlap the higher slot is on
    // top; skipping free slots must not change that.
    for (const Enemy& e : world.enemies)
        ref_enemy(e, false);
    for (const Shot& s : world.shots) {
        if (s.state == SHOT_FREE)
            continue;
        int px = to_pixel(s.x), py = to_pixel(s.y);
        // The type is tested before the state: a bomb shows its picture in any state but free,
        // while an arrow is a disc in flight and a dash after it.
        if (s.type == WEAPON_BOMB)
            ref_standing(picture_of(OBJ_BOMB), px, py);
        else if (s.state == SHOT_FLYING)
            circlefill(reference, px, py, 2, 1);
        else
            hline(reference, px - 3, py, px + 3, 4);
    }
    // An active explosion can hold a frame without a picture, such as 4, and is then passed over.
    for (const Explosion& x : world.explosions)
        if (x.state != EXPLOSION_FREE && x.frame >= 0 && x.frame <= 3)
            ref_standing(picture_of(OBJ_EXPLOSION + x.frame), to_pixel(x.x), to_pixel(x.y));
    // The aim frame follows the defender, not the pointer: at column 160 with a half width of 85
    // its sides stand at 75 and 245.
    int col = to_pixel(world.player_x);
    vline(reference, col - world.aim_half_width, 129, world.aim_bottom, 7);
    vline(reference, col + world.aim_half_width, 129, world.aim_bottom, 7);
    hline(reference, col - world.aim_half_width, world.aim_bottom, col + world.aim_half_width, 7);
    masked_blit(picture_of(world.weapon == WEAPON_ARROW ? OBJ_ARROW_ICON_LIT : OBJ_ARROW_ICON_DIM), reference, 0, 0, 0,
                0, 32, 32);
    masked_blit(picture_of(world.weapon == WEAPON_BOMB ? OBJ_BOMB_ICON_LIT : OBJ_BOMB_ICON_DIM), reference, 0, 0, 64,
                0, 32, 32);
    // These strings are built anew for every frame, as a check on the ready-made texts of the
    // composition under test.
    ref_text(1, 310, 0, ("Score: " + std::to_string(world.score)).c_str());
    ref_text(1, 310, 12, ("Doorstrength: " + std::to_string(world.door_strength)).c_str());
    ref_text(0, 16, 32, std::to_string(world.arrow_ammo).c_str());
    ref_text(0, 80, 32, std::to_string(world.bomb_ammo).c_str());
    BITMAP* pointer = picture_of(OBJ_POINTER);
    // The pointer's picture starts 13 pixels left of and above the mouse, so near the top left
    // corner part of it is clipped away.
    masked_blit(pointer, reference, 0, 0, world.input.mouse_x - 13, world.input.mouse_y - 13, pointer->w, pointer->h);
    if (world.game_over)
        ref_text(0, 160, 120, "GAME OVER!");
}

// The dialog has no cloud, and neither the door nor the pools are drawn, whatever the world holds.
void reference_dialog()
{
    clear_to_color(reference, 39);
    BITMAP* player = picture_of(OBJ_PLAYER);
    int t = static_cast<int>(world.player_x);
    masked_blit(player, reference, 0, 0, to_pixel(world.player_x) - player->w / 2, world.wall_y[t] - player->h,
                player->w, player->h);
    masked_blit(picture_of(OBJ_SCENE), reference, 0, 0, 0, 0, 320, 240);
    // Offset 16 is heading 4, frame 0. The attacker is drawn after the scene, so nothing in the
    // scene hides it.
    masked_blit(picture_of(OBJ_ENEMY_WALK + 16), reference, 0, 0, 280, 130, 32, 32);
    rectfill(reference, 10, 20, 310, 40, 1);
    rect(reference, 10, 20, 310, 40, 4);
    ref_text(0, 160, 23, "Muhaha do you think you can stop us?!");
    // Each tail is drawn after its box's border and starts on it, so it replaces one dark border
    // pixel with a light one: here at (300, 40), for the answers at (80, 100).
    line(reference, 300, 40, 300, 125, 1);
    rectfill(reference, 10, 100, 200, 155, 1);
    rect(reference, 10, 100, 200, 155, 4);
    line(reference, 80, 100, 150, 80, 1);
    const char* answers[4] = {"1. Yeah, you suck!!!", "2. Of course I do.", "3. We will see..",
                              "4. No, please leave :'("};
    // The answers stand on rows 103, 115, 127 and 139.
    for (int i = 0; i < 4; i++)
        ref_text(-1, 12, 103 + 12 * i, answers[i]);
}

// The first pixel where the back buffer and the reference differ, or "" when none.
std::string first_difference()
{
    // Searches row by row, so the topmost difference is reported. The first colour in the message
    // is the back buffer's, the second the reference's.
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (getpixel(world.back_buffer, x, y) != getpixel(reference, x, y))
                return std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(getpixel(world.back_buffer, x, y)) + " instead of " +
                       std::to_string(getpixel(reference, x, y));
    return "";
}

// The real resource file with its wall scanned, the pools empty, the defender at 160.
void started_world()
{
    fresh_world();
    // Made on the first call only; later calls keep the same bitmap.
    if (!reference)
        reference = make_map(320, 240, 0);
    scan_wall();
    update_aim_zone();
    start_game();
    world.input.mouse_x = 200;
    world.input.mouse_y = 170;
}

// Fills a slot and returns it, so that a case can go on to set inside, wading or lift.
Enemy& put(int slot, double x, double y, int state, int dir, int frame)
{
    Enemy& e = put_enemy(slot, x, y, state);
    e.dir = dir;
    e.frame = frame;
    return e;
}

// Both compositions read the same world, so nothing may change it between the two calls. A
// difference does not end the test, and the name tells which state it belongs to.
void compare(const char* name)
{
    SCOPED_TRACE(name);
    compose_frame();
    reference_frame();
    EXPECT_EQ(first_difference(), "")
        << "compose_frame and reference_frame, its second composition in this file, differ: a picture or step "
           "drawn by one and not the other, or in another place in the order";
}

}  // namespace

TEST(FrameReference, EveryStateOfTheTableComposesAsThePlainFrameDoes)
{
    started_world();
    // The cases place the cloud by its right edge, so they need the picture's width to put it at
    // or past the right side of the field.
    const int cloud_w = picture_of(OBJ_CLOUD)->w;
    struct Case {
        const char* name;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"start of play", [] {}},
        {"cloud coming in on the left", [] { world.cloud_x = 11.375; }},
        {"cloud leaving on the right", [=] { world.cloud_x = cloud_w + 316.5; world.cloud_y = 69; }},
        {"cloud wholly past the field", [=] { world.cloud_x = cloud_w + 320.0; }},
        {"cloud over the defender", [] {
             // The cloud's right edge lies 30 columns past the defender. Where the two overlap,
             // the defender must be on top.
             world.cloud_y = 45;
             world.cloud_x = world.player_x + 30;
         }},
        {"defender at the wall's left end", [] { world.player_x = world.wall_min_x; update_aim_zone(); }},
        {"defender at the wall's right end", [] { world.player_x = world.wall_max_x; update_aim_zone(); }},
        {"defender under a merlon", [] { world.player_x = 80.75; update_aim_zone(); }},
        {"pointer half off the top left", [] { world.input.mouse_x = 0; world.input.mouse_y = 0; }},
        {"pointer half off the bottom right", [] { world.input.mouse_x = 319; world.input.mouse_y = 239; }},
        {"bomb selected, big numbers", [] {
             // The largest 32-bit number, zero and a negative one: texts that digits prepared for
             // ordinary values could get wrong or cut short.
             world.weapon = WEAPON_BOMB;
             world.score = 2147483647;
             world.arrow_ammo = 0;
             world.bomb_ammo = -3;
         }},
        {"broken door with attackers inside and out", [] {
             world.door_strength = 0;
             // Twelve attackers in slots 900 to 911 alternate between walking and standing at the
             // door. The first nine are inside and go under the arch; the last three are outside
             // and are drawn in the later pass.
             for (int i = 0; i < 12; i++) {
                 Enemy& e = put(900 + i, 150.0 + 10 * i, 124.0 + (i % 3), i % 2 ? ENEMY_AT_DOOR : ENEMY_WALKING,
                                i % 8, i % 4);
                 e.inside = i < 9;
             }
             // These two stand outside near the doorway, so they must appear in front of the arch
             // and not behind it.
             put(3, 160.0, 140.0, ENEMY_AT_DOOR, 2, 1);
             put(5, 158.0, 132.0, ENEMY_DYING, 2, 2);
         }},
        {"door below zero is not broken", [] {
             // The strength is not zero, so the inside pass does not run, and the attacker inside
             // must be missing from the frame.
             world.door_strength = -4;
             put(7, 190.0, 126.0, ENEMY_WALKING, 0, 0).inside = true;
         }},
        {"every kind of figure", [] {
             put(0, 40.0, 200.0, ENEMY_WALKING, 1, 2).wading = true;
             put(1, 60.0, 190.0, ENEMY_DYING, 1, 3).wading = true;
             put(2, 80.0, 180.0, ENEMY_RISING, 1, 0).lift = 9.5;
             // Heading 9 has no walking picture but does not matter in the air. On the walker in
             // the next slot, heading 12 means that nothing is drawn.
             put(3, 100.0, 170.0, ENEMY_FLYING, 9, 0).lift = 20.0;
             put(4, 120.0, 220.0, ENEMY_WALKING, 12, 1);
             // A slot far up the pool with empty ones before it, as for shots 200 and 255 below:
             // skipping free slots must not end at the first gap. The position also puts the
             // figure partly off the left and bottom edges.
             put(1023, -5.0, 250.0, ENEMY_WALKING, 7, 3);
             Shot& a = world.shots[0];
             a.x = 140.5, a.y = 160.25, a.type = WEAPON_ARROW, a.state = SHOT_FLYING;
             Shot& b = world.shots[200];
             b.x = 141.5, b.y = 190.0, b.type = WEAPON_ARROW, b.state = SHOT_LANDED;
             Shot& c = world.shots[255];
             c.x = 170.0, c.y = 150.0, c.type = WEAPON_BOMB, c.state = SHOT_FLYING;
             Explosion& x = world.explosions[17];
             x.x = 200.0, x.y = 200.0, x.frame = 2, x.state = EXPLOSION_ACTIVE;
             Explosion& y = world.explosions[18];
             // Active, but frame 4 has no picture, so only the explosion in slot 17 shows.
             y.x = 230.0, y.y = 210.0, y.frame = 4, y.state = EXPLOSION_ACTIVE;
             world.walker_x = 250.0;
             world.walker_dir = 1;
             world.walker_hit = 1;
             world.walker_frame = 2;
         }},
        {"game over", [] {
             world.game_over = true;
             world.input.mouse_x = 160;
             world.input.mouse_y = 125;
             // The inside pass is not limited to the doorway: this attacker at column 276 is drawn
             // too, once the door is broken.
             put(9, 276.0, 130.0, ENEMY_WALKING, 0, 1).inside = true;
             world.door_strength = 0;
         }},
    };
    for (const Case& c : cases) {
        // The world is set up afresh before each case, so one case's door, pools or pointer cannot
        // leak into the next.
        started_world();
        c.set();
        compare(c.name);
    }
}

// Frames of a busy recorded game: attackers from every edge, arrows and bombs fired
// all over the aim zone while the defender walks, the door broken, the game lost.
TEST(FrameReference, ABusyGameComposesAsThePlainFrameDoesAllAlong)
{
    started_world();
    apply_difficulty(1);
    // Set after the difficulty, so that this interval holds whatever the chosen level brings.
    world.spawn_interval = 12;
    // With a fixed seed and input that depends only on the tick number, a tick that fails can be
    // reached again by another run.
    srand(7);
    // Static, because the input source below is a lambda without captures and could not reach an
    // ordinary local.
    static Input script;
    KeptSeams kept;
    input_source = [](Input* in) { *in = script; };
    int compared = 0;
    int ended_at = -1;
    // Play goes on for 60 ticks after the game is lost, so at least three of the compared frames
    // show the text at the end.
    for (int t = 0; t < 6000 && (ended_at < 0 || t < ended_at + 60); t++) {
        script = {};
        // The pointer moves through columns 20 to 299. For 10 ticks in every 90 it is at row 60,
        // above the aim zone's top at 129; otherwise it is on rows 130 to 229.
        script.mouse_x = 20 + (t * 37) % 280;
        script.mouse_y = t % 90 < 10 ? 60 : 130 + (t * 13) % 100;
        script.mouse_b = t % 3 == 0 ? BUTTON_LEFT : 0;
        script.held[GK_SPACE] = t % 150 == 0;
        run_tick();
        if (world.game_over && ended_at < 0)
            ended_at = t;
        // 17 shares no factor with the script's periods of 3, 90 and 150 ticks, so the compared
        // frames fall on ever different moments of the script.
        if (t % 17 == 0) {
            std::string name = "tick " + std::to_string(t);
            compare(name.c_str());
            compared++;
        }
    }
    // Without these two checks a game that never got going would pass: more than 40 comparisons
    // take at least 680 ticks, and the lost game must be among them.
    EXPECT_GE(ended_at, 0) << "the recording should reach the broken door and the end";
    EXPECT_GT(compared, 40);
}

TEST(FrameReference, TheDialogComposesAsThePlainDialogDoes)
{
    for (double x : {160.0, 20.5, 300.0}) {
        started_world();
        world.player_x = x;
        draw_difficulty_dialog();
        reference_dialog();
        EXPECT_EQ(first_difference(), "") << x;
    }
}

// The picture of the pointer goes where the frame is told the mouse is now (the
// loop asks the mouse as it composes, as the library's own pointer would); the
// aim keeps to the tick's snapshot.
TEST(FrameReference, ThePointerIsDrawnWhereTheMouseIsNow)
{
    started_world();
    world.input.mouse_x = 50;
    world.input.mouse_y = 150;
    compose_frame(220, 100);
    // The reference takes the pointer from the world's input, so that is moved only after
    // compose_frame() has drawn with the old snapshot and the new place as its arguments.
    world.input.mouse_x = 220;
    world.input.mouse_y = 100;
    reference_frame();
    EXPECT_EQ(first_difference(), "");
}

// Figures that fill their whole box, under a scene whose only pixels lie along one
// edge of those boxes: the scene must cover them to the last row and column.
TEST(FrameReference, TheSceneCoversTheFiguresUnderItToTheEdgesOfTheirBoxes)
{
    started_world();
    const int pw = picture_of(OBJ_PLAYER)->w, ph = picture_of(OBJ_PLAYER)->h;
    const int cw = picture_of(OBJ_CLOUD)->w, ch = picture_of(OBJ_CLOUD)->h;
    // Filled with colours other than the mask, so every pixel up to the box's edge is drawn and an
    // uncovered row or column shows.
    BITMAP* player = make_map(pw, ph, 100);
    BITMAP* cloud = make_map(cw, ch, 101);
    BITMAP* scene = make_map(320, 240, 0);
    // The three loaded pictures are remembered because their entries in the resource table are
    // overwritten here and must get them back at the end.
    void* saved[3] = {world.data[OBJ_SCENE].dat, world.data[OBJ_PLAYER].dat, world.data[OBJ_CLOUD].dat};
    world.data[OBJ_SCENE].dat = scene;
    world.data[OBJ_PLAYER].dat = player;
    world.data[OBJ_CLOUD].dat = cloud;
    // One edge of a box at (x, y), w by h: its left or right column, top or bottom row.
    auto edge = [](int which, int x, int y, int w, int h, int colour) {
        // The scene is looked up in the resource table, as the lambda captures nothing. Both line
        // ends are inclusive, hence the - 1: a box 10 high from row 5 ends at row 14.
        BITMAP* b = static_cast<BITMAP*>(world.data[OBJ_SCENE].dat);
        if (which == 0)
            vline(b, x, y, y + h - 1, colour);
        else if (which == 1)
            vline(b, x + w - 1, y, y + h - 1, colour);
        else if (which == 2)
            hline(b, x, y, x + w - 1, colour);
        else
            hline(b, x, y + h - 1, x + w - 1, colour);
    };
    const char* names[4] = {"left column", "right column", "top row", "bottom row"};
    for (int which = 0; which < 4; which++) {
        started_world();
        world.player_x = 100.0;
        world.cloud_x = 190.0;
        world.cloud_y = 30;
        clear_to_color(scene, 0);
        // Each box is worked out as the figure is placed: the defender's ends at the wall row, the
        // cloud's at its x. Colours 200 and 201 differ from the figures' 100 and 101, so a pixel
        // in front of the scene is seen.
        edge(which, to_pixel(world.player_x) - pw / 2, player_wall_y_truncated() - ph, pw, ph, 200);
        edge(which, to_pixel(world.cloud_x) - cw, world.cloud_y, cw, ch, 201);
        // The backdrop is made once, not per frame, so it must be prepared again after the scene
        // is redrawn; otherwise the comparison would meet the edge of the pass before.
        bind_resources();
        prepare_drawing();
        compare(names[which]);
    }
    world.data[OBJ_SCENE].dat = saved[0];
    world.data[OBJ_PLAYER].dat = saved[1];
    world.data[OBJ_CLOUD].dat = saved[2];
    // Binding and preparing again after the table is restored keeps later tests from drawing with
    // the plain-coloured pictures.
    bind_resources();
    prepare_drawing();
}
