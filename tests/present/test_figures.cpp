// Drawing the figures of the field: which picture, where, and what a free slot draws.
#include "present/figures.h"
#include "rules/rules_fixture.h"

using FiguresTest = RulesTest;

// The wall row the defender stands on, truncated from player_x, never reads
// outside the row, whatever player_x was set to.
TEST_F(FiguresTest, TheDefendersWallRowNeverReadsOutsideTheRow)
{
    // A different row in every column near the ends, so that a read one column in shows.
    for (int k = 0; k < FIELD_W; k++)
        world.wall_y[k] = k % 97;
    // The row is the chosen column modulo 97, so it tells which column was read: 318.99 truncates
    // to 318 and gives 318 - 291 = 27, while 319 and everything above it stops at column 319 and
    // gives 28. Below zero the column stops at 0.
    struct Case {
        double player_x;
        int row;
    } cases[] = {
        {160.0, 63}, {12.99, 12}, {0.0, 0}, {-0.5, 0}, {-1e12, 0},
        {318.99, 27}, {319.0, 28}, {319.5, 28}, {400.0, 28}, {1e12, 28},
    };
    for (const Case& c : cases) {
        world.player_x = c.player_x;
        EXPECT_EQ(player_wall_y_truncated(), c.row) << c.player_x;
    }
}

// The slot has a place well inside the field and a valid frame, so only its free state can keep
// both passes from drawing.
TEST_F(FiguresTest, FreeSlotDrawsNothing)
{
    Enemy& e = put_enemy(0, 100.0, 200.0, ENEMY_FREE);
    e.frame = 3;
    draw_enemy(0);
    draw_inside_enemy(0);
    EXPECT_TRUE(buffer_empty());
}

// A heading read from an unsupported route value has no walking picture.
TEST_F(FiguresTest, AHeadingWithoutAPictureDrawsNothing)
{
    // Headings run from 0 to 7 with four frames each, so 8 is the first that would index past the
    // 32 walking pictures, and -1 would index before them.
    for (int heading : {8, 9, 255, -1}) {
        fresh();
        SCOPED_TRACE(heading);
        Enemy& e = put_enemy(0, 150.5, 200.5);
        e.dir = heading;
        draw_enemy(0);
        // The inside pass skips attackers that are not inside, so without this flag it would draw
        // nothing for the wrong reason and the heading would go untested.
        e.inside = true;
        draw_inside_enemy(0);
        EXPECT_TRUE(buffer_empty());
    }
}

TEST_F(FiguresTest, EachStateIsDrawnWithItsPictureAndPlacement)
{
    struct Case {
        const char* name;
        int state;
        bool wading, inside;
        int dir, frame;
        double lift;
        int picture;    // -1: nothing from draw_enemy
        bool sunk;      // wading placement with the ripple
    };
    // A walking picture is four times the heading plus the frame: heading 3, frame 2 gives 14, and
    // heading 7, frame 1 gives 29. At the door the heading 3 is ignored for 6, so frame 3 gives
    // 27.
    const Case cases[] = {
        {"walking", ENEMY_WALKING, false, false, 3, 2, 0, OBJ_ENEMY_WALK + 14, false},
        {"wading", ENEMY_WALKING, true, false, 7, 1, 0, OBJ_ENEMY_WALK + 29, true},
        {"at the door faces north", ENEMY_AT_DOOR, false, false, 3, 3, 0, OBJ_ENEMY_WALK + 27, false},
        {"dying", ENEMY_DYING, false, false, 3, 2, 0, OBJ_ENEMY_DYING + 2, false},
        {"dying in the water", ENEMY_DYING, true, false, 3, 1, 0, OBJ_ENEMY_DYING + 1, true},
        {"inside", ENEMY_WALKING, false, true, 0, 0, 0, -1, false},
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(c.name);
        Enemy& e = put_enemy(4, 120.5, 180.75, c.state);
        e.wading = c.wading;
        e.inside = c.inside;
        e.dir = c.dir;
        e.frame = c.frame;
        e.lift = c.lift;
        draw_enemy(4);
        if (c.picture < 0) {
            EXPECT_TRUE(buffer_empty());
            continue;
        }
        BITMAP* pic = picture_of(c.picture);
        // Same size and depth as the back buffer and cleared to the mask colour, so the comparison
        // also catches stray pixels far from the figure.
        BITMAP* expected = create_bitmap_ex(8, 320, 240);
        clear_to_color(expected, 0);
        if (c.sunk) {
            // The picture starts 12 rows lower and loses its bottom 10, so its last row is 181 and
            // the ripple on row 182 lies directly beneath it, five columns to each side of 120.
            masked_blit(pic, expected, 0, 0, 120 - pic->w / 2, 180 - pic->h + 12, pic->w, pic->h - 10);
            hline(expected, 115, 182, 125, COLOR_RIPPLE);
        } else {
            masked_blit(pic, expected, 0, 0, 120 - pic->w / 2, 180 - pic->h, pic->w, pic->h);
        }
        EXPECT_TRUE(buffer_equals(expected));
        destroy_bitmap(expected);
    }
}

TEST_F(FiguresTest, AirborneAttackerIsDrawnRaisedOverItsShadow)
{
    // All three airborne states share one picture, the first dying frame, whatever frame the slot
    // holds.
    for (int state : {ENEMY_RISING, ENEMY_FLYING, ENEMY_FALLING}) {
        fresh();
        Enemy& e = put_enemy(1, 60.25, 170.5, state);
        e.lift = 7.5;
        e.wading = true;   // ignored in the air
        draw_enemy(1);
        BITMAP* pic = picture_of(OBJ_ENEMY_DYING);
        // The shadow stays at the attacker's ground position, not at the lifted one; columns 60
        // and 62 are the centre and the right edge of its disc.
        EXPECT_EQ(getpixel(world.back_buffer, 60, 170), COLOR_SHADOW) << state;
        EXPECT_EQ(getpixel(world.back_buffer, 62, 170), COLOR_SHADOW) << state;
        // The picture's own pixels lie 7 rows above where it would stand.
        for (int y = 0; y < pic->h; y++)
            for (int x = 0; x < pic->w; x++) {
                // Colour 0 is the mask, so those pixels of the picture are never drawn and say
                // nothing about its place.
                int c = getpixel(pic, x, y);
                if (c != 0) {
                    ASSERT_EQ(getpixel(world.back_buffer, 60 - pic->w / 2 + x, 170 - pic->h - 7 + y), c)
                        << state << " at " << x << "," << y;
                }
            }
    }
}

TEST_F(FiguresTest, AttackersInsideAreDrawnOnlyByTheInsidePass)
{
    // At the door, wading and heading 0 would each change the picture in the outside pass; the
    // inside pass must ignore both the state and the water.
    Enemy& e = put_enemy(8, 200.0, 125.0, ENEMY_AT_DOOR);
    e.inside = true;
    e.wading = true;
    e.dir = 0;
    e.frame = 1;
    draw_enemy(8);
    EXPECT_TRUE(buffer_empty());
    draw_inside_enemy(8);
    BITMAP* pic = picture_of(OBJ_ENEMY_WALK + 1);   // its own heading, full height
    EXPECT_TRUE(buffer_shows_only(pic, 200 - pic->w / 2, 125 - pic->h));

    // The same attacker, now outside, must be left alone by the inside pass; otherwise it would be
    // drawn twice in a frame.
    clear_to_color(world.back_buffer, 0);
    e.inside = false;
    draw_inside_enemy(8);
    EXPECT_TRUE(buffer_empty());
}

TEST_F(FiguresTest, ShotsAreDrawnAsDiscDashOrBombPicture)
{
    Shot& s = world.shots[3];
    s.x = 50.9;
    // Truncating -0.5 would give row 0 and show the dash at the top of the screen. Column 47 is
    // the dash's left end, 50 - 3, so it would be visible there.
    s.y = -0.5;   // to_pixel floors: row -1
    s.type = WEAPON_ARROW;
    s.state = SHOT_LANDED;
    draw_shot(3);
    EXPECT_EQ(getpixel(world.back_buffer, 47, 0), 0);
    s.y = 20.5;
    draw_shot(3);
    // The loop goes one column past each end of the dash, so one that is too long fails as well as
    // one that is too short.
    for (int x = 46; x <= 54; x++)
        EXPECT_EQ(getpixel(world.back_buffer, x, 20), (x >= 47 && x <= 53) ? COLOR_DARK : 0) << x;

    clear_to_color(world.back_buffer, 0);
    s.state = SHOT_FLYING;
    draw_shot(3);
    // The disc has radius 2: it reaches two pixels along the axes, but its corner at (52, 22)
    // stays empty.
    EXPECT_EQ(getpixel(world.back_buffer, 50, 20), COLOR_LIGHT);
    EXPECT_EQ(getpixel(world.back_buffer, 52, 20), COLOR_LIGHT);
    EXPECT_EQ(getpixel(world.back_buffer, 50, 18), COLOR_LIGHT);
    EXPECT_EQ(getpixel(world.back_buffer, 53, 20), 0);
    EXPECT_EQ(getpixel(world.back_buffer, 52, 22), 0);

    clear_to_color(world.back_buffer, 0);
    // The slot is drawn free as an arrow and then as a bomb, with no clearing in between, so the
    // one check below covers both types.
    s.state = SHOT_FREE;
    draw_shot(3);
    s.type = WEAPON_BOMB;
    draw_shot(3);
    EXPECT_TRUE(buffer_empty()) << "a free slot draws nothing";
    s.state = SHOT_FLYING;
    // Rounding would put the bomb at column 121; the position is floored to 120.
    s.x = 120.99;
    s.y = 80.0;
    draw_shot(3);
    BITMAP* bomb = picture_of(OBJ_BOMB);
    EXPECT_TRUE(buffer_shows_only(bomb, 120 - bomb->w / 2, 80 - bomb->h));
}

TEST_F(FiguresTest, ExplosionShowsThePictureOfItsFrameStandingOnTheBurstPoint)
{
    // The same slot serves all four frames, so it must be made active again on each pass after
    // being freed at the end of the last.
    for (int frame = 0; frame < 4; frame++) {
        clear_to_color(world.back_buffer, 0);
        Explosion& e = world.explosions[9];
        e.x = 200.5;
        e.y = 150.25;
        e.frame = frame;
        e.state = EXPLOSION_ACTIVE;
        draw_explosion(9);
        BITMAP* pic = picture_of(OBJ_EXPLOSION + frame);
        EXPECT_TRUE(buffer_shows_only(pic, 200 - pic->w / 2, 150 - pic->h)) << frame;
        e.state = EXPLOSION_FREE;
        clear_to_color(world.back_buffer, 0);
        draw_explosion(9);
        EXPECT_TRUE(buffer_empty()) << "a free slot draws nothing";
    }
}

TEST_F(FiguresTest, WalkerPictureFollowsHitAndFrameAndIsMirroredWalkingLeft)
{
    struct Case {
        int hit, frame, dir;
        int picture;
    };
    const Case cases[] = {
        {0, 0, 0, OBJ_WALKER_WALK},
        {0, 3, 1, OBJ_WALKER_WALK + 3},
        {1, 2, 0, OBJ_WALKER_HIT + 2},
        {1, 1, 1, OBJ_WALKER_HIT + 1},
    };
    for (const Case& c : cases) {
        fresh();
        world.walker_x = 150.75;
        world.walker_hit = c.hit;
        world.walker_frame = c.frame;
        world.walker_dir = c.dir;
        draw_walker();
        BITMAP* pic = picture_of(c.picture);
        int left = 150 - pic->w / 2;
        // The test sets only the walker's column; row 224 is the one the starting world gives it.
        int top = 224 - pic->h;
        int wrong = 0;
        for (int y = 0; y < pic->h; y++)
            for (int x = 0; x < pic->w; x++) {
                // Mirrored, column x shows the source column counted from the right: in a picture
                // 20 wide, column 0 shows column 19.
                int sx = c.dir == 0 ? x : pic->w - 1 - x;
                int want = getpixel(pic, sx, y);
                int got = getpixel(world.back_buffer, left + x, top + y);
                // Two faults are counted together: a picture pixel that is missing or has the
                // wrong colour, and a masked pixel that was painted anyway.
                wrong += want != 0 && got != want;
                wrong += want == 0 && got != 0;
            }
        EXPECT_EQ(wrong, 0) << "hit " << c.hit << " frame " << c.frame << " dir " << c.dir;
    }
}
