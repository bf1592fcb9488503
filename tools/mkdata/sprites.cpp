/*
 * Draws the figures, the bomb and its explosion, the cloud, the pointer and the icons from lines,
 * rectangles and ellipses. Raiders, walker and player all come from figure(), which takes a Look,
 * a View and a frame number; the make_ functions choose these and may add details. Later strokes
 * cover earlier ones, so drawing order is depth order. Details added after the last outline() call
 * get no dark rim, as with the player's bow.
 */
#include "sprites.h"

#include <cmath>

#include "canvas.h"
#include "palette.h"

namespace {

const uint8_t INK = 5;   // the dark rim round every figure

// Colours of one kind of figure.
struct Look {
    Ramp tunic;
    Ramp legs;
    Ramp hat;
    bool axe;
};

const Look RAIDER{RED, WOOD, METAL, true};

enum View { SIDE, FRONT, BACK, FRONT_SIDE, BACK_SIDE };

// Headings 0..7 from east clockwise: the view to draw and whether to mirror it
// (all side views are drawn facing east).
void view_of(int heading, View& view, bool& mirror)
{
    // Five views serve eight headings: heading 3, southwest, is FRONT_SIDE mirrored, and west is
    // the east view mirrored. The mask wraps the number, so 8 reads as 0 and -1 as 7.
    static const View VIEWS[8] = {SIDE, FRONT_SIDE, FRONT, FRONT_SIDE, SIDE, BACK_SIDE, BACK, BACK_SIDE};
    static const bool MIRROR[8] = {false, false, false, true, true, true, false, false};
    view = VIEWS[heading & 7];
    mirror = MIRROR[heading & 7];
}

// A walking figure, feet on the bottom row, centred on column 8 of a 16-wide picture.
Picture figure(const Look& look, View view, int frame)
{
    Picture p(ENEMY_W, ENEMY_H);
    const int cx = 8;
    const int foot = ENEMY_H - 1;
    int bob = (frame & 1) ? -1 : 0;        // passing frames stand a pixel taller
    // Frames 0 and 2 are opposite strides. Frames 1 and 3 share the same bob and have no stride,
    // lift or swing, so they come out as the same picture.
    int stride = frame == 0 ? 3 : frame == 2 ? -3 : 0;
    // The hip rises with bob while the feet stay on the bottom row, so the legs stretch by the
    // pixel the body gains.
    int hip = 16 + bob;

    // Legs.
    if (view == SIDE) {
        // The far leg goes first, in a darker shade, and the near leg over it. With a stride of 0
        // both follow the same lines and only the near one shows.
        draw_line(p, cx, hip, cx - stride, foot, look.legs(3));
        draw_line(p, cx + 1, hip, cx + 1 - stride, foot, look.legs(3));
        draw_line(p, cx, hip, cx + stride, foot, look.legs(6));
        draw_line(p, cx + 1, hip, cx + 1 + stride, foot, look.legs(6));
        plot(p, cx + stride + 2, foot, look.legs(2));
    } else {
        // Seen from the front or back, a step is one foot raised by a pixel: the left of the
        // picture in frame 0, the right in frame 2.
        int lift_l = frame == 0 ? 1 : 0, lift_r = frame == 2 ? 1 : 0;
        int shift = view == FRONT_SIDE || view == BACK_SIDE ? 1 : 0;
        fill_rect(p, cx - 3 + shift, hip, cx - 2 + shift, foot - lift_l, look.legs(5));
        fill_rect(p, cx + 1 + shift, hip, cx + 2 + shift, foot - lift_r, look.legs(4));
    }
    // Body.
    int top = 9 + bob;
    int left = view == SIDE ? cx - 2 : cx - 4;
    int right = view == SIDE ? cx + 2 : cx + 3;
    fill_rect(p, left, top, right, hip, look.tunic(5));
    fill_rect(p, left, top, left, hip, look.tunic(3));
    fill_rect(p, left, hip - 1, right, hip - 1, look.legs(1));   // belt
    // Head.
    int hx = view == SIDE ? cx + 1 : view == FRONT_SIDE ? cx : view == BACK_SIDE ? cx : cx - 1;
    fill_ellipse(p, hx, 5 + bob, 2, 3, SKIN(5));
    fill_rect(p, hx - 3, 1 + bob, hx + 3, 3 + bob, look.hat(5));   // helmet
    fill_rect(p, hx - 2, 0 + bob, hx + 2, 0 + bob, look.hat(6));
    // From behind, hat colour covers the face. The front view gets two eyes, the side and
    // front-side views one, set toward the facing side.
    if (view == BACK || view == BACK_SIDE)
        fill_rect(p, hx - 2, 4 + bob, hx + 2, 7 + bob, look.hat(3));
    else if (view == FRONT)
        plot(p, hx - 1, 5 + bob, INK), plot(p, hx + 1, 5 + bob, INK);
    else
        plot(p, hx + 1, 5 + bob, INK);
    // Arms and the axe.
    int swing = frame == 0 ? 2 : frame == 2 ? -2 : 0;
    // The arm swings against the near leg: in frame 0 that foot is at column 11 and the hand at
    // column 6.
    if (view == SIDE) {
        draw_line(p, cx, top + 1, cx - swing, top + 6, SKIN(4));
        if (look.axe) {
            draw_line(p, cx + 3, top - 3, cx + 3, top + 7, WOOD(7));
            fill_rect(p, cx + 4, top - 3, cx + 5, top, METAL(6));
        }
    } else {
        // The comparison counts as 0 or 1, so one arm is a pixel longer: the left in frame 0, the
        // right in frame 2.
        fill_rect(p, left - 1, top + 1, left - 1, top + 5 + (swing > 0), SKIN(4));
        fill_rect(p, right + 1, top + 1, right + 1, top + 5 + (swing < 0), SKIN(4));
        if (look.axe && view != BACK) {
            draw_line(p, right + 2, top - 3, right + 2, top + 6, WOOD(7));
            fill_rect(p, right + 2, top - 3, right + 3, top - 1, METAL(6));
        }
    }
    outline(p, INK);
    return p;
}

}  // namespace

Picture make_enemy_walk(int heading, int frame)
{
    View view;
    bool mirror;
    view_of(heading, view, mirror);
    Picture p = figure(RAIDER, view, frame);
    return mirror ? mirrored(p) : p;
}

Picture make_enemy_dying(int frame)
{
    Picture p(ENEMY_W, ENEMY_H);
    if (frame == 0) {
        // Thrown back, arms up: the same picture serves an attacker in the air.
        p = figure(RAIDER, FRONT, 1);
        fill_rect(p, 2, 2, 3, 9, SKIN(4));
        fill_rect(p, 12, 2, 13, 9, SKIN(4));
        // figure() ran its outline before the raised arms were added, so they need this second
        // call for their rim.
        outline(p, INK);
        return p;
    }
    // Toppling over, then lying flat, then fading into the ground.
    int lie = ENEMY_H - 3;
    int len = frame == 1 ? 10 : 13;
    // Frame 1 is 11 pixels wide and 5 high; frames 2 and 3 are 14 wide and 3 high. Frame 3 differs
    // from frame 2 only in its darker shades.
    fill_rect(p, 2, lie - (frame == 1 ? 4 : 2), 2 + len, lie, RED(frame == 3 ? 2 : 4));
    fill_ellipse(p, 2 + len + 1, lie - 1, 2, 2, SKIN(frame == 3 ? 2 : 5));
    outline(p, INK);
    return p;
}

Picture make_walker_walk(int frame)
{
    Look jester{GREEN_CLOTH, PURPLE, GOLD, false};
    Picture p = figure(jester, SIDE, frame);
    return p;
}

Picture make_walker_hit(int frame)
{
    Look jester{GREEN_CLOTH, PURPLE, GOLD, false};
    // The body alternates between two poses while the gold dots grow by one a frame: frame 3 has
    // four, at columns 2, 5, 8 and 11.
    Picture p = figure(jester, FRONT, frame & 1);
    for (int i = 0; i < frame + 1; i++)
        plot(p, 2 + i * 3, 1, GOLD(7));
    return p;
}

Picture make_player()
{
    Look archer{BLUE, WOOD, BLUE, false};
    Picture p = figure(archer, FRONT, 0);
    draw_line(p, 13, 4, 13, 16, WOOD(8));   // bow
    return p;
}

Picture make_bomb()
{
    Picture p(9, 10);
    fill_ellipse(p, 4, 6, 3, 3, GREY(3));
    plot(p, 3, 5, GREY(9));
    draw_line(p, 5, 2, 6, 0, WOOD(7));
    plot(p, 7, 0, FIRE(14));
    outline(p, INK);
    return p;
}

Picture make_explosion(int frame)
{
    Picture p(32, 32);
    // The radius grows 6, 9, 12, 15, and a centre at 31 - r keeps the lowest point on row 31, so
    // the blast swells upward. Frame 3 spans rows 1 to 31; a fifth frame, with radius 18, would
    // outgrow the picture.
    int r = 6 + frame * 3;
    fill_ellipse(p, 16, 31 - r, r, r, FIRE(9 - frame * 2));
    fill_ellipse(p, 16, 31 - r, r * 2 / 3, r * 2 / 3, FIRE(14 - frame * 3));
    return p;
}

Picture make_cloud()
{
    Picture p(64, 24);
    fill_ellipse(p, 20, 14, 14, 8, CLOUD(5));
    fill_ellipse(p, 36, 10, 14, 9, CLOUD(6));
    fill_ellipse(p, 48, 15, 12, 7, CLOUD(4));
    return p;
}

Picture make_pointer()
{
    Picture p(POINTER_SIZE, POINTER_SIZE);
    const int c = POINTER_FOCUS;
    // Each arm stops 3 pixels from the centre, so a gap sets off the focus dot. The arms are
    // equally long only if POINTER_SIZE is 2 * POINTER_FOCUS + 1.
    fill_rect(p, c, 2, c, c - 3, PAL_LIGHT);
    fill_rect(p, c, c + 3, c, POINTER_SIZE - 3, PAL_LIGHT);
    fill_rect(p, 2, c, c - 3, c, PAL_LIGHT);
    fill_rect(p, c + 3, c, POINTER_SIZE - 3, c, PAL_LIGHT);
    plot(p, c, c, FIRE(12));
    outline(p, INK);
    return p;
}

Picture make_arrow_icon(bool lit)
{
    Picture p(ICON_SIZE, ICON_SIZE);
    // lit changes the shades but not the shape, so the two versions can replace each other in
    // place.
    fill_rect(p, 1, 1, 30, 30, lit ? STONE(9) : STONE(3));
    draw_line(p, 6, 25, 25, 6, lit ? WOOD(9) : WOOD(3));
    fill_rect(p, 23, 5, 26, 8, lit ? METAL(7) : METAL(2));
    draw_line(p, 5, 23, 8, 26, lit ? RED(6) : RED(1));
    outline(p, INK);
    return p;
}

Picture make_bomb_icon(bool lit)
{
    Picture p(ICON_SIZE, ICON_SIZE);
    fill_rect(p, 1, 1, 30, 30, lit ? STONE(9) : STONE(3));
    fill_ellipse(p, 15, 18, 8, 8, lit ? GREY(4) : GREY(1));
    draw_line(p, 19, 10, 23, 5, lit ? WOOD(8) : WOOD(2));
    // The spark is the one part that the dim icon lacks altogether.
    if (lit)
        fill_ellipse(p, 24, 4, 1, 1, FIRE(14));
    outline(p, INK);
    return p;
}
