/*
 * Draws shapes, sprites and repeatable noise into 8-bit pictures. Shapes and paste write through
 * plot, which drops pixels outside the picture, while outline visits only pixels that exist.
 * Colour 0 is see-through to paste and outline. The noise keeps no state, so equal arguments give
 * equal textures.
 */
#include "canvas.h"

#include <cstdlib>

void plot(Picture& p, int x, int y, uint8_t c)
{
    if (p.inside(x, y))
        p.at(x, y) = c;
}

void fill_rect(Picture& p, int x0, int y0, int x1, int y1, uint8_t c)
{
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            plot(p, x, y, c);
}

void draw_line(Picture& p, int x0, int y0, int x1, int y1, uint8_t c)
{
    int dx = std::abs(x1 - x0);
    int dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1;
    int sy = y0 < y1 ? 1 : -1;
    // Weighs x steps against y steps, dy being negative. From (0,0) to (3,1) it starts at 3 - 1 =
    // 2, and the line plots (0,0), (1,0), (2,1), (3,1).
    int err = dx + dy;
    for (;;) {
        plot(p, x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        // Taken once, so the y test still sees the error from before the x step.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void fill_ellipse(Picture& p, int cx, int cy, int rx, int ry, uint8_t c)
{
    if (rx <= 0 || ry <= 0) {
        plot(p, cx, cy, c);
        return;
    }
    for (int y = -ry; y <= ry; y++)
        for (int x = -rx; x <= rx; x++) {
            // The extra half pixel fills out the rim: radii of 2 give a 5x5 block less its four
            // corners.
            double fx = double(x) / (rx + 0.5);
            double fy = double(y) / (ry + 0.5);
            if (fx * fx + fy * fy <= 1.0)
                plot(p, cx + x, cy + y, c);
        }
}

void paste(Picture& dst, const Picture& src, int x, int y, bool mirror)
{
    for (int sy = 0; sy < src.h; sy++)
        for (int sx = 0; sx < src.w; sx++) {
            uint8_t c = src.at(mirror ? src.w - 1 - sx : sx, sy);
            if (c)
                plot(dst, x + sx, y + sy, c);
        }
}

void outline(Picture& p, uint8_t c)
{
    // Neighbours are looked up in this copy, or fresh outline pixels would count as drawn and
    // spread the colour.
    Picture src = p;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            if (src.at(x, y))
                continue;
            bool near = (src.inside(x - 1, y) && src.at(x - 1, y)) || (src.inside(x + 1, y) && src.at(x + 1, y)) ||
                        (src.inside(x, y - 1) && src.at(x, y - 1)) || (src.inside(x, y + 1) && src.at(x, y + 1));
            if (near)
                p.at(x, y) = c;
        }
}

Picture mirrored(const Picture& p)
{
    Picture m(p.w, p.h);
    paste(m, p, 0, 0, true);
    return m;
}

uint32_t hash3(int x, int y, int salt)
{
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ uint32_t(salt) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

double value_noise(int x, int y, int cell, int salt)
{
    int gx = x / cell, gy = y / cell;
    double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
    auto corner = [&](int cx, int cy) { return hash_pick(cx, cy, salt, 1024) / 1023.0; };
    // Flat at both ends, so no crease shows where cells meet.
    auto ease = [](double t) { return t * t * (3.0 - 2.0 * t); };
    double u = ease(fx), v = ease(fy);
    double top = corner(gx, gy) + (corner(gx + 1, gy) - corner(gx, gy)) * u;
    double bottom = corner(gx, gy + 1) + (corner(gx + 1, gy + 1) - corner(gx, gy + 1)) * u;
    return top + (bottom - top) * v;
}

bool dither(int x, int y, double t)
{
    static const int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The thresholds run from 0.5 to 15.5, so t = 0 is never true, 1 always, and 0.5 on half the
    // pixels.
    return t * 16.0 > BAYER[y & 3][x & 3] + 0.5;
}
