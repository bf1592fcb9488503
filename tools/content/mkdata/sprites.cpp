#include "sprites.h"
#include "resources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "canvas.h"
#include "palette.h"

namespace {

const uint8_t INK = 5;   // the dark rim round every figure
const int FOOT = ENEMY_H - 1;

// The attacker's walk cycle, four frames: near leg forward, passing, far leg
// forward, passing. Passing frames stand a pixel taller.
const int STRIDE[4] = {1, 0, -1, 0};
int bob(int frame) { return (frame & 1) ? -1 : 0; }

enum View { SIDE, FRONT, BACK, FRONT_SIDE, BACK_SIDE };

// Headings 0..7 from east clockwise: the view to draw and whether to mirror it
// (every side and three-quarter view is drawn facing east).
void view_of(int heading, View& view, bool& mirror)
{
    static const View VIEWS[8] = {SIDE, FRONT_SIDE, FRONT, FRONT_SIDE, SIDE, BACK_SIDE, BACK, BACK_SIDE};
    static const bool MIRROR[8] = {false, false, false, true, true, true, false, false};
    view = VIEWS[heading & 7];
    mirror = MIRROR[heading & 7];
}

// Colours of a raider.
const Ramp TUNIC = RED;
const Ramp HELM = METAL;
const uint8_t BELT = WOOD(2);
const uint8_t BUCKLE = GOLD(6);
const uint8_t BOOT = GREY(3);

uint8_t trousers(bool near) { return near ? WOOD(4) : WOOD(2); }

// A leg from the hip down to the ankle, two pixels wide, and a boot that points the
// way the figure faces (east in side views).
void leg(Picture& p, int hip_x, int hip_y, int foot_x, int foot_y, bool near, bool side)
{
    for (int y = hip_y; y < foot_y - 1; y++) {
        double t = double(y - hip_y) / std::max(1, foot_y - 1 - hip_y);
        int x = int(std::lround(hip_x + (foot_x - hip_x) * t));
        plot(p, x, y, trousers(near));
        plot(p, x + 1, y, trousers(near));
    }
    uint8_t boot = near ? BOOT : GREY(1);
    fill_rect(p, foot_x, foot_y - 1, foot_x + 1, foot_y, boot);
    if (side)
        plot(p, foot_x + 2, foot_y, boot);
    else
        plot(p, foot_x - 1 + (foot_x > 7), foot_y, boot);
}

// The axe: a haft and a blade, upright in the hand at (hx, hy); the blade faces
// `dir` (+1 east, -1 west).
void axe(Picture& p, int hx, int hy, int dir)
{
    draw_line(p, hx, hy + 2, hx, hy - 8, WOOD(6));
    plot(p, hx, hy - 9, WOOD(8));
    for (int y = hy - 8; y <= hy - 5; y++) {
        int reach = (y == hy - 8 || y == hy - 5) ? 1 : 2;
        for (int k = 1; k <= reach; k++)
            plot(p, hx + dir * k, y, k == reach ? METAL(7) : METAL(4));
    }
}

// The helmet and head. cx is the head's middle column, top its first row.
void head(Picture& p, View view, int cx, int top)
{
    // The iron cap.
    fill_rect(p, cx - 1, top, cx + 1, top, HELM(6));
    fill_rect(p, cx - 2, top + 1, cx + 2, top + 3, HELM(4));
    plot(p, cx - 1, top + 1, HELM(7));
    plot(p, cx - 2, top + 2, HELM(6));
    fill_rect(p, cx - 3, top + 3, cx + 3, top + 3, HELM(2));   // the rim
    // The face, or the back of the head.
    switch (view) {
    case FRONT:
        fill_rect(p, cx - 2, top + 4, cx + 2, top + 6, SKIN(5));
        plot(p, cx - 1, top + 4, INK);
        plot(p, cx + 1, top + 4, INK);
        plot(p, cx, top + 4, HELM(5));                     // nose guard
        fill_rect(p, cx - 2, top + 6, cx + 2, top + 6, WOOD(2));   // beard
        plot(p, cx, top + 7, WOOD(2));
        break;
    case FRONT_SIDE:
        fill_rect(p, cx - 2, top + 4, cx + 2, top + 6, SKIN(5));
        plot(p, cx - 2, top + 4, WOOD(1));
        plot(p, cx + 1, top + 4, INK);
        plot(p, cx + 2, top + 5, SKIN(6));
        fill_rect(p, cx - 1, top + 6, cx + 2, top + 6, WOOD(2));
        plot(p, cx + 1, top + 7, WOOD(2));
        break;
    case SIDE:
        fill_rect(p, cx - 2, top + 4, cx + 2, top + 6, SKIN(5));
        fill_rect(p, cx - 2, top + 4, cx - 1, top + 5, WOOD(1));   // hair at the nape
        plot(p, cx + 1, top + 4, INK);
        plot(p, cx + 3, top + 5, SKIN(4));                         // nose
        fill_rect(p, cx, top + 6, cx + 2, top + 6, WOOD(2));
        plot(p, cx + 2, top + 7, WOOD(2));
        break;
    case BACK_SIDE:
        fill_rect(p, cx - 2, top + 4, cx + 2, top + 6, WOOD(1));
        plot(p, cx + 2, top + 4, SKIN(4));
        plot(p, cx + 2, top + 5, SKIN(3));
        break;
    case BACK:
        fill_rect(p, cx - 2, top + 4, cx + 2, top + 6, WOOD(1));
        plot(p, cx - 1, top + 5, WOOD(3));
        break;
    }
}

// The tunic: lit on its left, with a belt and a short skirt.
void torso(Picture& p, int left, int right, int top, int buckle_x)
{
    for (int y = top; y <= top + 8; y++)
        for (int x = left; x <= right; x++) {
            int shade = x == left ? 6 : x == right ? 2 : 4;
            if (y == top)
                shade += 1;
            plot(p, x, y, TUNIC(shade));
        }
    fill_rect(p, left, top + 6, right, top + 6, BELT);
    plot(p, buckle_x, top + 6, BUCKLE);
    fill_rect(p, left - 1, top + 8, right + 1, top + 8, TUNIC(3));   // the skirt flares
}

// An arm hanging from the shoulder at (sx, sy), the hand `swing` pixels forward.
void arm(Picture& p, int sx, int sy, int swing, bool near)
{
    int hx = sx + swing, hy = sy + 5;
    draw_line(p, sx, sy, sx + swing / 2, sy + 2, TUNIC(near ? 5 : 2));
    draw_line(p, sx + swing / 2, sy + 3, hx, hy, SKIN(near ? 5 : 3));
}

Picture raider(View view, int frame)
{
    Picture p(ENEMY_W, ENEMY_H);
    const int b = bob(frame);
    const int s = STRIDE[frame];
    const int hip = 17 + b;
    const int top = 9 + b;          // first tunic row
    const int head_top = 1 + b;

    switch (view) {
    case SIDE: {
        // Far leg and arm first, then the body, then the near ones over it.
        int lift_far = frame == 3 ? 2 : 0, lift_near = frame == 1 ? 2 : 0;
        leg(p, 7, hip, 7 - 3 * s - (lift_far ? 1 : 0), FOOT - lift_far, false, true);
        arm(p, 8, top + 1, 2 * s, false);
        torso(p, 6, 10, top, 10);
        head(p, SIDE, 8, head_top);
        leg(p, 8, hip, 8 + 3 * s - (lift_near ? 1 : 0), FOOT - lift_near, true, true);
        // The near hand carries the axe out in front, clear of the face.
        arm(p, 9, top + 1, 2 - s, true);
        axe(p, 12 - s, top + 6, 1);
        break;
    }
    case FRONT:
    case BACK: {
        bool front = view == FRONT;
        // Walking toward the viewer the forward foot is lower; walking away, higher.
        int dir = front ? 1 : -1;
        int lfoot = FOOT - (s * dir < 0 ? 1 : 0) - (s == 0 && frame == 3 ? 1 : 0);
        int rfoot = FOOT - (-s * dir < 0 ? 1 : 0) - (s == 0 && frame == 1 ? 1 : 0);
        if (!front)
            axe(p, 3, top + 5 + (s < 0), -1);   // seen past the body, in the right hand
        leg(p, 6, hip, 6, lfoot, true, false);
        leg(p, 9, hip, 9, rfoot, true, false);
        torso(p, 5, 11, top, 8);
        if (!front)
            fill_rect(p, 8, top + 6, 8, top + 6, BELT);
        head(p, view, 8, head_top);
        fill_rect(p, 4, top + 1, 4, top + 4 + (s > 0), TUNIC(5));
        plot(p, 4, top + 5 + (s > 0), SKIN(5));
        fill_rect(p, 12, top + 1, 12, top + 4 + (s < 0), TUNIC(2));
        plot(p, 12, top + 5 + (s < 0), SKIN(4));
        if (front)
            axe(p, 13, top + 5 + (s < 0), 1);
        break;
    }
    case FRONT_SIDE:
    case BACK_SIDE: {
        bool front = view == FRONT_SIDE;
        int dir = front ? 1 : -1;
        // The stride runs diagonally: forward is right and down (or up, going away).
        int nfx = 8 + 2 * s, ffx = 6 - 2 * s;
        int nfy = FOOT - (s * dir < 0 ? 1 : 0) - (frame == 1 ? 1 : 0);
        int ffy = FOOT - (-s * dir < 0 ? 1 : 0) - (frame == 3 ? 1 : 0);
        if (!front) {
            leg(p, 6, hip, ffx, ffy, false, true);
            leg(p, 8, hip, nfx, nfy, true, true);
        } else {
            leg(p, 6, hip, ffx, ffy, false, true);
        }
        arm(p, 6, top + 1, 2 * s, false);
        torso(p, 5, 10, top, front ? 9 : 5);
        head(p, view, 8, head_top);
        if (front)
            leg(p, 8, hip, nfx, nfy, true, true);
        arm(p, 10, top + 1, 2 - s, true);
        axe(p, 12 - s, top + 6, 1);
        break;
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
    Picture p = raider(view, frame & 3);
    return mirror ? mirrored(p) : p;
}

const double TOPPLE_ANGLE = 28.0;   // degrees, toward the left
const int TOPPLE_PIVOT_X = 12;

// 0: hit and thrown back, arms flung up (also the picture of an attacker in the
// air); 1: toppling; 2: on the ground; 3: the last of him, helmet rolled away.
Picture make_enemy_dying(int frame)
{
    Picture p(ENEMY_W, ENEMY_H);
    switch (frame) {
    case 0: {
        leg(p, 6, 16, 4, FOOT - 1, true, false);
        leg(p, 9, 16, 11, FOOT - 2, true, false);
        torso(p, 5, 11, 8, 8);
        head(p, FRONT, 8, 0);
        plot(p, 7, 4, COLOR_LIGHT);   // eyes wide
        plot(p, 9, 4, COLOR_LIGHT);
        draw_line(p, 4, 9, 1, 3, TUNIC(5));
        draw_line(p, 12, 9, 14, 3, TUNIC(2));
        plot(p, 1, 2, SKIN(5));
        plot(p, 14, 2, SKIN(4));
        break;
    }
    case 1: {
        // Toppling backwards to the left: the struck pose tipped over its heels.
        Picture upright = make_enemy_dying(0);
        const double a = TOPPLE_ANGLE * 3.14159265 / 180.0;
        const double px = TOPPLE_PIVOT_X + 0.5, py = FOOT + 0.5;
        for (int y = 0; y < ENEMY_H; y++)
            for (int x = 0; x < ENEMY_W; x++) {
                // Where this pixel comes from in the upright picture.
                double dx = x + 0.5 - px, dy = y + 0.5 - py;
                int sx = int(std::floor(px + dx * std::cos(a) - dy * std::sin(a)));
                int sy = int(std::floor(py + dx * std::sin(a) + dy * std::cos(a)));
                if (upright.inside(sx, sy))
                    p.at(x, y) = upright.at(sx, sy);
            }
        return p;   // the rim came along with the pixels
    }
    case 2:
    case 3: {
        int y = FOOT - 3;
        bool fading = frame == 3;
        fill_rect(p, 4, y, 10, y + 2, TUNIC(fading ? 2 : 4));
        fill_rect(p, 4, y, 10, y, TUNIC(fading ? 3 : 6));
        fill_rect(p, 11, y + 1, 14, y + 2, WOOD(fading ? 2 : 4));
        fill_rect(p, 14, y + 1, 14, y + 3, BOOT);
        fill_rect(p, 1, y, 3, y + 2, SKIN(fading ? 3 : 5));
        plot(p, 2, y, WOOD(1));
        if (fading) {
            fill_rect(p, 1, FOOT - 8, 3, FOOT - 7, HELM(4));   // the helmet, rolled off
            plot(p, 2, FOOT - 9, HELM(6));
            fill_rect(p, 5, y - 2, 9, y - 2, GREY(8));          // a last breath of dust
            plot(p, 7, y - 3, GREY(10));
        } else {
            fill_rect(p, 0, y - 1, 2, y - 1, HELM(5));
        }
        // The dropped axe.
        draw_line(p, 6, FOOT, 12, FOOT, WOOD(6));
        fill_rect(p, 12, FOOT - 2, 13, FOOT, METAL(fading ? 3 : 6));
        break;
    }
    }
    outline(p, INK);
    return p;
}

namespace {

const int WALKER_W = 18;
const int WALKER_H = 22;

// The bonus walker: a jester in motley with a belled cap, skipping along; drawn
// facing east.
Picture jester(int frame, int hop, bool arms_up)
{
    Picture p(WALKER_W, WALKER_H);
    const int foot = WALKER_H - 1;
    const int cx = WALKER_W / 2;
    const int top = 4 - hop;
    int s = STRIDE[frame & 3];
    // Legs in two colours, pointed shoes.
    draw_line(p, cx - 1, top + 12, cx - 1 - 3 * s, foot - hop - (frame == 3), PURPLE(3));
    draw_line(p, cx, top + 12, cx + 3 * s, foot - hop - (frame == 1), GOLD(5));
    plot(p, cx - 3 * s, foot - hop - (frame == 3), PURPLE(2));
    plot(p, cx + 1 + 3 * s, foot - hop - (frame == 1), GOLD(4));
    plot(p, cx + 2 + 3 * s, foot - hop - 1 - (frame == 1), GOLD(6));
    // Body: quartered green and purple, a zigzag collar.
    for (int y = top + 6; y <= top + 12; y++)
        for (int x = cx - 3; x <= cx + 2; x++) {
            bool left = x < cx, upper = y < top + 9;
            p.at(x, y) = (left == upper) ? GREEN_CLOTH(5 + (x == cx - 3)) : PURPLE(4 + (x == cx - 3));
        }
    for (int x = cx - 3; x <= cx + 2; x++)
        p.at(x, top + 6 - (x & 1)) = GOLD(6);
    // Face.
    fill_rect(p, cx - 2, top + 2, cx + 2, top + 5, SKIN(6));
    plot(p, cx + 1, top + 3, INK);
    plot(p, cx + 3, top + 4, SKIN(5));   // nose
    plot(p, cx + 1, top + 5, RED(5));    // grin
    plot(p, cx + 2, top + 5, RED(5));
    // The cap: two floppy horns, each with a bell.
    fill_rect(p, cx - 2, top, cx + 2, top + 1, GREEN_CLOTH(5));
    draw_line(p, cx - 2, top, cx - 6, top + 2 + (frame & 1), PURPLE(5));
    draw_line(p, cx + 2, top, cx + 5, top - 2 + (frame & 1), GREEN_CLOTH(6));
    plot(p, cx - 7, top + 3 + (frame & 1), GOLD(7));
    plot(p, cx + 6, top - 1 + (frame & 1), GOLD(7));
    // Arms: swinging while it skips, flung up when hit.
    if (arms_up) {
        draw_line(p, cx - 3, top + 7, cx - 6, top + 3, PURPLE(5));
        draw_line(p, cx + 2, top + 7, cx + 5, top + 3, GREEN_CLOTH(6));
        plot(p, cx - 7, top + 2, SKIN(6));
        plot(p, cx + 6, top + 2, SKIN(6));
    } else {
        draw_line(p, cx, top + 7, cx + 2 * s, top + 10, GREEN_CLOTH(7));
        plot(p, cx + 2 * s, top + 11, SKIN(6));
        // A bauble on a stick, the jester's sceptre.
        draw_line(p, cx + 2 * s + 1, top + 11, cx + 2 * s + 3, top + 6, WOOD(7));
        plot(p, cx + 2 * s + 3, top + 5, RED(6));
    }
    outline(p, INK);
    return p;
}

}  // namespace

Picture make_walker_walk(int frame)
{
    // A skip: up on the passing frames.
    return jester(frame, (frame & 1) ? 2 : 0, false);
}

// Hit: the jester jumps with arms up and coins burst from his purse, then he spins
// dizzily under circling stars.
Picture make_walker_hit(int frame)
{
    Picture p = jester(frame == 2 ? 2 : 0, frame == 0 ? 3 : 0, frame < 2);
    if (frame == 2)
        p = mirrored(p);   // spinning round
    const int coins[4][3][2] = {{{3, 10}, {14, 9}, {9, 1}},
                                {{1, 6}, {16, 5}, {12, 0}},
                                {{0, 3}, {17, 2}, {4, 0}},
                                {{2, 1}, {15, 1}, {9, 0}}};
    for (int i = 0; i < 3; i++) {
        int x = coins[frame & 3][i][0], y = coins[frame & 3][i][1];
        plot(p, x, y, frame < 2 ? GOLD(7) : COLOR_LIGHT);   // coins, then stars
        if (frame >= 2) {
            plot(p, x - 1, y + 1, GOLD(7));
            plot(p, x + 1, y + 1, GOLD(7));
            plot(p, x, y + 2, GOLD(7));
        } else {
            plot(p, x + 1, y, GOLD(4));
        }
    }
    return p;
}

Picture make_player()
{
    // The defender: an archer in the castle's blue, bow in hand, facing the field.
    Picture p(ENEMY_W, ENEMY_H);
    leg(p, 6, 17, 6, FOOT, true, false);
    leg(p, 9, 17, 9, FOOT, true, false);
    for (int y = 9; y <= 17; y++)
        for (int x = 5; x <= 11; x++)
            p.at(x, y) = BLUE(x == 5 ? 6 : x == 11 ? 2 : 4);
    fill_rect(p, 5, 15, 11, 15, WOOD(3));
    plot(p, 8, 15, GOLD(6));
    fill_rect(p, 6, 10, 10, 10, GOLD(5));   // the tabard's trim
    // Hood and face.
    fill_rect(p, 6, 1, 10, 8, BLUE(3));
    fill_rect(p, 7, 0, 9, 0, BLUE(4));
    fill_rect(p, 7, 3, 9, 6, SKIN(5));
    plot(p, 7, 4, INK);
    plot(p, 9, 4, INK);
    plot(p, 6, 2, BLUE(6));
    // Quiver over the shoulder, arms and the bow.
    fill_rect(p, 3, 6, 4, 12, WOOD(4));
    plot(p, 3, 5, COLOR_LIGHT);
    plot(p, 4, 4, RED(6));
    fill_rect(p, 4, 10, 4, 14, BLUE(5));
    plot(p, 4, 15, SKIN(5));
    fill_rect(p, 12, 10, 12, 13, BLUE(2));
    plot(p, 12, 14, SKIN(4));
    for (int y = 6; y <= 20; y++) {
        int bend = y < 9 || y > 17 ? 0 : 1;
        plot(p, 13 + bend, y, WOOD(8));
    }
    draw_line(p, 13, 6, 13, 20, COLOR_LIGHT);   // the string
    outline(p, INK);
    return p;
}

Picture make_bomb()
{
    Picture p(11, 12);
    fill_ellipse(p, 5, 7, 4, 4, GREY(3));
    fill_ellipse(p, 4, 6, 2, 2, GREY(5));
    plot(p, 3, 5, GREY(10));
    fill_rect(p, 4, 2, 6, 3, METAL(4));    // the fuse's cap
    draw_line(p, 6, 1, 8, 0, WOOD(7));
    plot(p, 9, 0, FIRE(15));
    outline(p, INK);
    plot(p, 10, 0, FIRE(12));
    plot(p, 9, 1, FIRE(10));
    return p;
}

// A blast standing on the ground: a white flash, a fireball, a fireball breaking up
// into smoke, and thinning smoke.
Picture make_explosion(int frame)
{
    const int W = 40, H = 40;
    Picture p(W, H);
    const int cx = W / 2;
    struct Stage {
        double radius;     // of the ball
        double rise;       // of its middle above the ground
        double heat;       // 1 white-hot, 0 cold smoke
        double solid;      // how much of it is left
    };
    const Stage STAGES[4] = {{7, 6, 1.0, 1.0}, {12, 12, 0.75, 1.0}, {16, 18, 0.4, 0.85}, {18, 21, 0.0, 0.5}};
    const Stage& s = STAGES[frame & 3];
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            double dx = x + 0.5 - cx, dy = (y + 0.5) - (H - s.rise);
            double wobble = (hash_pick(x / 3, y / 3, 50 + frame, 5) - 2) * 0.9;
            double r = std::sqrt(dx * dx + dy * dy * 1.15) + wobble;
            if (r > s.radius || !dither(x, y, s.solid + (1.0 - r / s.radius) * 0.6))
                continue;
            double inner = 1.0 - r / s.radius;                      // 1 at the middle
            double heat = s.heat * (0.45 + inner * 0.8) - (dy < 0 ? -dy / 40.0 : 0.0);
            uint8_t c;
            if (heat > 0.2)
                c = FIRE(std::clamp(int(heat * 16.0), 2, 15));
            else
                c = GREY(std::clamp(4 + int(inner * 6.0) + (dx < 0 ? 2 : 0), 2, 12));
            p.at(x, y) = c;
        }
    // Flying sparks and clods.
    if (frame < 3)
        for (int i = 0; i < 8; i++) {
            double a = i * 0.785 + frame * 0.3;
            int r = int(s.radius + 3 + frame * 2);
            plot(p, cx + int(std::cos(a) * r), H - int(s.rise) - int(std::sin(a) * r * 0.8), frame == 0 ? FIRE(15) : i & 1 ? FIRE(11) : MUD(2));
        }
    return p;
}

Picture make_cloud()
{
    const int W = 72, H = 26;
    Picture p(W, H);
    struct Puff {
        int x, y, r;
    };
    const Puff PUFFS[] = {{14, 17, 8}, {26, 12, 10}, {40, 9, 11}, {54, 14, 9}, {63, 18, 6}, {34, 18, 8}};
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // Lit from above: the nearer the top of its puff, the lighter.
            double best = -1.0;
            for (const Puff& f : PUFFS) {
                double dx = x + 0.5 - f.x, dy = y + 0.5 - f.y;
                double d = std::sqrt(dx * dx + dy * dy);
                if (d <= f.r)
                    best = std::max(best, 1.0 - d / f.r + (dy < 0 ? -dy / f.r * 0.6 : 0.0) - (dx > 0 ? dx / f.r * 0.2 : 0.0));
            }
            if (best < 0.0 || y > H - 4)
                continue;
            double t = std::clamp(best * 1.3 + 0.1 - (y > H - 8 ? 0.25 : 0.0), 0.0, 0.999);
            int shade = int(t * 7.0) + (dither(x, y, t * 7.0 - int(t * 7.0)) ? 1 : 0);
            p.at(x, y) = CLOUD(shade);
        }
    return p;
}

Picture make_pointer()
{
    // A ring with four ticks and a bright centre, light on a dark rim so it shows on
    // grass, stone and sky alike.
    Picture p(POINTER_SIZE, POINTER_SIZE);
    const int c = POINTER_FOCUS;
    for (int y = 0; y < POINTER_SIZE; y++)
        for (int x = 0; x < POINTER_SIZE; x++) {
            double d = std::hypot(x - c, y - c);
            if (d >= 7.5 && d < 8.6)
                p.at(x, y) = COLOR_LIGHT;
        }
    for (int k = 3; k <= 11; k++)
        if (k < 6 || k > 9) {
            plot(p, c, c - k - 1, COLOR_LIGHT);
            plot(p, c, c + k + 1, COLOR_LIGHT);
            plot(p, c - k - 1, c, COLOR_LIGHT);
            plot(p, c + k + 1, c, COLOR_LIGHT);
        }
    plot(p, c, c, FIRE(13));
    outline(p, INK);
    return p;
}

namespace {

// A stone plaque for a weapon icon: gilded when selected, dull when not.
Picture plaque(bool lit)
{
    Picture p(ICON_SIZE, ICON_SIZE);
    for (int y = 1; y < ICON_SIZE - 1; y++)
        for (int x = 1; x < ICON_SIZE - 1; x++) {
            bool rim = x <= 2 || y <= 2 || x >= ICON_SIZE - 3 || y >= ICON_SIZE - 3;
            bool lit_edge = x <= 2 || y <= 2;
            uint8_t c;
            if (rim)
                c = lit ? GOLD(lit_edge ? 7 : 3) : STONE(lit_edge ? 7 : 3);
            else
                c = lit ? STONE(9 + (x + y) % 2 * (hash_pick(x, y, 60, 4) == 0)) : STONE(4);
            p.at(x, y) = c;
        }
    outline(p, INK);
    return p;
}

}  // namespace

Picture make_arrow_icon(bool lit)
{
    Picture p = plaque(lit);
    // Shaft from lower left to upper right, head and fletching.
    for (int i = 0; i < 18; i++) {
        plot(p, 7 + i, 24 - i, lit ? WOOD(9) : STONE(7));
        plot(p, 8 + i, 24 - i, lit ? WOOD(5) : STONE(5));
    }
    for (int k = 0; k < 4; k++) {
        fill_rect(p, 23 + k, 6, 23 + k, 9 - k, lit ? METAL(7 - k / 2) : STONE(8));
        fill_rect(p, 23, 6 + k, 26 - k, 6 + k, lit ? METAL(6) : STONE(8));
    }
    for (int k = 0; k < 4; k++) {
        plot(p, 5 + k, 23 + k - 2, lit ? RED(6) : STONE(6));
        plot(p, 8 + k, 26 - k + 1, lit ? RED(4) : STONE(5));
        plot(p, 6 + k, 24 + k - 2, lit ? RED(5) : STONE(6));
    }
    return p;
}

Picture make_bomb_icon(bool lit)
{
    Picture p = plaque(lit);
    fill_ellipse(p, 15, 18, 8, 8, lit ? GREY(2) : STONE(2));
    fill_ellipse(p, 13, 16, 4, 4, lit ? GREY(4) : STONE(3));
    fill_ellipse(p, 12, 14, 1, 1, lit ? GREY(12) : STONE(5));
    fill_rect(p, 17, 8, 20, 10, lit ? METAL(5) : STONE(4));
    draw_line(p, 20, 8, 23, 5, lit ? WOOD(8) : STONE(6));
    if (lit) {
        plot(p, 24, 4, FIRE(15));
        plot(p, 25, 3, FIRE(12));
        plot(p, 23, 3, FIRE(10));
        plot(p, 25, 5, FIRE(10));
        plot(p, 26, 2, GOLD(7));
    }
    return p;
}

// The figures and icons of the resource file, each by its row; a figure's frames by `m.frame`.
const std::vector<Maker> SPRITE_MAKERS = {
    {OBJ_WALKER_WALK, [](const Making& m) { return bitmap_object(m.name, make_walker_walk(m.frame)); }},
    {OBJ_WALKER_HIT, [](const Making& m) { return bitmap_object(m.name, make_walker_hit(m.frame)); }},
    {OBJ_CLOUD, [](const Making& m) { return bitmap_object(m.name, make_cloud()); }},
    {OBJ_BOMB, [](const Making& m) { return bitmap_object(m.name, make_bomb()); }},
    {OBJ_POINTER, [](const Making& m) { return bitmap_object(m.name, make_pointer()); }},
    {OBJ_EXPLOSION, [](const Making& m) { return bitmap_object(m.name, make_explosion(m.frame)); }},
    {OBJ_BOMB_ICON_DIM, [](const Making& m) { return bitmap_object(m.name, make_bomb_icon(false)); }},
    {OBJ_BOMB_ICON_LIT, [](const Making& m) { return bitmap_object(m.name, make_bomb_icon(true)); }},
    {OBJ_PLAYER, [](const Making& m) { return bitmap_object(m.name, make_player()); }},
    {OBJ_ARROW_ICON_DIM, [](const Making& m) { return bitmap_object(m.name, make_arrow_icon(false)); }},
    {OBJ_ARROW_ICON_LIT, [](const Making& m) { return bitmap_object(m.name, make_arrow_icon(true)); }},
    {OBJ_ENEMY_DYING, [](const Making& m) { return bitmap_object(m.name, make_enemy_dying(m.frame)); }},
    {OBJ_ENEMY_WALK, [](const Making& m) { return bitmap_object(m.name, make_enemy_walk(m.frame / FIGURE_FRAMES, m.frame % FIGURE_FRAMES)); }},
};
