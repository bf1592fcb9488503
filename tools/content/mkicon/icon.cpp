#include "icon.h"

#include "canvas.h"
#include "castle.h"
#include "palette.h"
#include "scene.h"
#include "sprites.h"
#include "terrain.h"

// The defender stands in a crenel of the west curtain, between two merlons, with two
// rows of sky above his picture. The sky stays see-through, so the battlements give
// the icon its outline.
static int crenel_middle(const Picture& scene)
{
    const Stretch& curtain = STRETCHES[WEST_CURTAIN];
    // A row the merlons fill and the crenels leave open to the sky.
    const int row = curtain.row - MERLON_H + 1;
    int x = (curtain.left + curtain.right) / 2;
    while (x < curtain.right && scene.at(x, row) != COLOR_CLEAR)
        x++;
    int first = x;
    while (x < curtain.right && scene.at(x, row) == COLOR_CLEAR)
        x++;
    return (first + x - 1) / 2;
}

Picture make_icon_art()
{
    Picture scene = make_scene(make_terrain());
    const int walk = STRETCHES[WEST_CURTAIN].row;
    const int left = crenel_middle(scene) - ICON_ART_SIZE / 2;
    const int top = walk - ENEMY_H - 2;
    Picture art(ICON_ART_SIZE, ICON_ART_SIZE);
    for (int y = 0; y < art.h; y++)
        for (int x = 0; x < art.w; x++)
            art.at(x, y) = scene.at(left + x, top + y);
    // Placed as the game places him: standing on the walk, centred on his column.
    Picture player = make_player();
    paste(art, player, ICON_ART_SIZE / 2 - player.w / 2, walk - top - player.h);
    return art;
}

static uint8_t to_8bit(uint8_t c6)
{
    // The library's own widening of a 6-bit palette entry: 32 shows as 130.
    return uint8_t((c6 << 2) | (c6 >> 4));
}

Rgba to_rgba(const Picture& p, const Palette& pal)
{
    Rgba out(p.w, p.h);
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            uint8_t c = p.at(x, y);
            if (c == COLOR_CLEAR)
                continue;
            uint8_t* o = out.at(x, y);
            for (int k = 0; k < 3; k++)
                o[k] = to_8bit(pal.rgb[c][k]);
            o[3] = 255;
        }
    return out;
}

namespace {

struct Span {
    int first;                   // first source pixel the output pixel covers
    std::vector<double> weight;  // the share of each covered source pixel, summing to 1
};

// How output pixel i of n covers the m source pixels along one axis.
std::vector<Span> spans(int m, int n)
{
    std::vector<Span> out(n);
    double scale = double(m) / n;
    for (int i = 0; i < n; i++) {
        double lo = i * scale;
        double hi = (i + 1) * scale;
        Span& s = out[i];
        s.first = int(lo);
        for (int j = s.first; j < m && j < hi; j++) {
            double overlap = (j + 1 < hi ? j + 1 : hi) - (j > lo ? j : lo);
            s.weight.push_back(overlap / scale);
        }
    }
    return out;
}

}  // namespace

Rgba resample(const Rgba& src, int w, int h)
{
    std::vector<Span> xs = spans(src.w, w);
    std::vector<Span> ys = spans(src.h, h);
    Rgba out(w, h);
    for (int oy = 0; oy < h; oy++)
        for (int ox = 0; ox < w; ox++) {
            // Colours are summed premultiplied, so a see-through neighbour lowers the
            // coverage but never darkens the colour at an edge.
            double sum[4] = {0, 0, 0, 0};
            const Span& sy = ys[oy];
            const Span& sx = xs[ox];
            for (size_t j = 0; j < sy.weight.size(); j++)
                for (size_t i = 0; i < sx.weight.size(); i++) {
                    const uint8_t* s = src.at(sx.first + int(i), sy.first + int(j));
                    double a = sy.weight[j] * sx.weight[i] * s[3];
                    for (int k = 0; k < 3; k++)
                        sum[k] += a * s[k];
                    sum[3] += a;
                }
            uint8_t* o = out.at(ox, oy);
            if (sum[3] <= 0)
                continue;
            for (int k = 0; k < 3; k++)
                o[k] = uint8_t(sum[k] / sum[3] + 0.5);
            o[3] = uint8_t(sum[3] + 0.5);
        }
    return out;
}

Rgba make_icon(int size)
{
    return resample(to_rgba(make_icon_art(), make_palette()), size, size);
}
