#include "e2e/game_view.h"

#include "present/dialog.h"
#include "present/frame.h"
#include "present/text.h"
#include "program/startup.h"
#include "support.h"
#include "rules/wall.h"

namespace {

const RGB* game_palette() { return static_cast<const RGB*>(world.data[OBJ_PALETTE].dat); }

}  // namespace

// How a back-buffer picture with its palette looks in the window: each pixel
// a 2x2 block in the palette's colour.
Picture on_screen(BITMAP* picture, const RGB* palette)
{
    Picture p;
    p.w = picture->w * WINDOW_SCALE;
    p.h = picture->h * WINDOW_SCALE;
    p.rgb.resize(size_t(p.w) * p.h * 3);
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            uint32_t c = screen_rgb(palette[getpixel(picture, x / WINDOW_SCALE, y / WINDOW_SCALE)]);
            uint8_t* d = &p.rgb[(size_t(y) * p.w + x) * 3];
            d[0] = uint8_t(c >> 16);
            d[1] = uint8_t(c >> 8);
            d[2] = uint8_t(c);
        }
    return p;
}

int differing_pixels(const Picture& a, const Picture& b)
{
    if (a.w != b.w || a.h != b.h)
        return -1;
    int n = 0;
    for (int y = 0; y < a.h; y++)
        for (int x = 0; x < a.w; x++)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

uint32_t colour(int index) { return screen_rgb(game_palette()[index]); }

// Whether every non-see-through pixel of `sprite`, placed with its corner at
// back-buffer (x, y), shows in the window.
bool shows_sprite(const Picture& pic, BITMAP* sprite, int x, int y)
{
    if (pic.w != WINDOW_W)
        return false;
    for (int sy = 0; sy < sprite->h; sy++)
        for (int sx = 0; sx < sprite->w; sx++) {
            int c = getpixel(sprite, sx, sy);
            if (c != 0 && pic.at((x + sx) * WINDOW_SCALE, (y + sy) * WINDOW_SCALE) != colour(c))
                return false;
        }
    return true;
}

bool shows_play(const Picture& pic)
{
    return shows_sprite(pic, picture_of(OBJ_ARROW_ICON_LIT), ARROW_ICON_X, 0);
}

// Whether the HUD's arrow count under the arrow icon reads `count`: the two
// passes of that text, drawn alone, must all show in the window.
bool shows_arrow_count(const Picture& pic, int count)
{
    clear_to_color(world.back_buffer, 0);
    text_centre(ARROW_ICON_X + ICON_SIZE / 2, ICON_SIZE, std::to_string(count).c_str());
    return shows_sprite(pic, world.back_buffer, 0, 0);
}

bool shows_arrows_fired(const Picture& pic, int full)
{
    for (int count = full - 1; count >= full - 32; count--)
        if (shows_arrow_count(pic, count))
            return true;
    return false;
}

bool shows_game_over(const Picture& pic)
{
    clear_to_color(world.back_buffer, 0);
    text_centre(FIELD_W / 2, GAME_OVER_Y, "GAME OVER!");
    return shows_sprite(pic, world.back_buffer, 0, 0);
}

// The dialog as the game composes it, for comparing with the window.
Picture dialog_on_screen()
{
    fresh_world();
    scan_wall();
    draw_difficulty_dialog();
    return on_screen(world.back_buffer, game_palette());
}


int aim_frame_centre(const Picture& pic)
{
    // From the frame's two sides: columns in the aim-frame colour all the way
    // down rows 135 to 175.
    if (pic.w != WINDOW_W)
        return -1;
    int left = -1, right = -1;
    for (int x = 0; x < WINDOW_W; x += WINDOW_SCALE) {
        bool side = true;
        for (int y = 135; y <= 175 && side; y++)
            side = pic.at(x, y * WINDOW_SCALE) == colour(COLOR_AIM);
        if (side) {
            if (left < 0)
                left = x / WINDOW_SCALE;
            right = x / WINDOW_SCALE;
        }
    }
    return left < 0 || left == right ? -1 : (left + right) / 2;
}
