/* The library's screen driver for a web page: the screen is the page's canvas.
 *
 * What the browser needs: RGBA pixels put into a canvas, and its turn to paint
 * them. The screen is an 8-bit bitmap in memory, drawn on by the library's own
 * code like any other; as with the X driver's screen, writing a line of it
 * marks it changed, and the end of the drawing operation (the library releases
 * the lines) sends the picture through the palette into the canvas
 * (Module.canvas, which the page provides). Then the program waits for the
 * browser's next painted frame. A program that composes its frame elsewhere and
 * copies it to the screen once (as games do) so runs at the browser's frame
 * rate and never holds the tab; one that draws many things straight onto the
 * screen waits a frame after each of them.
 *
 * Only the lines written since the last picture go through the palette, and
 * a line equal to the one above it (as every other line of a picture
 * stretched to twice its height is) is copied from that one's colours instead:
 * the work per frame is the picture's own lines, not the screen's. The canvas
 * reads the converted pixels where they lie in the program's memory, without
 * a copy, and only the changed band of lines is put into it.
 *
 * A picture stretched to the screen at exactly twice its size (as the game
 * shows its 320x240 frame) goes faster still: the library's hook for a
 * stretch from a memory bitmap to the screen, in its 8-bit memory bitmaps'
 * table, is ours. Each of the picture's pixels goes through the palette once
 * and is written as its 2x2 block to the screen and to the canvas's pixels
 * together; every other stretch is left to the library's own code. A line of
 * the picture the same as at the last such stretch (the game's scene stands
 * still where nothing moves) is not written again, nor put into the canvas,
 * which keeps what it was given: a frame costs what moved in it.
 *
 * The canvas has the screen's size (640x480 for the game) and the page scales
 * it, so that a pixel of the picture stays one pixel of the canvas. Palette entries are 6-bit and
 * scaled to 8 bits as the library scales them for the X server and in its PCX
 * writer (_rgb_scale_6). Only 8-bit colour and one screen-sized page. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "web_platform.h"

static unsigned char *pixels = NULL;   /* the screen bitmap's memory */
static uint32_t *canvas_pixels = NULL; /* the same picture, R G B A bytes each */
static uint32_t colours[256];          /* the palette as canvas pixels */
static uint64_t colour_pairs[256];     /* each of them twice, as two neighbouring canvas pixels */
/* The picture last doubled onto the screen, its lines as they were, while the
 * screen still shows them: a line the same again is neither converted nor put
 * into the canvas (which keeps its pixels). Anything else drawn on the screen
 * and every change of the palette lets them go. */
static unsigned char *doubled = NULL;
static int doubled_valid = FALSE;
static int doubled_sw, doubled_sh, doubled_dx, doubled_dy;
static int changed_from = 0;           /* the band of lines written since the last picture */
static int changed_to = -1;

static void show_lines(int from, int to)
{
   int w = gfx_web.w;
   int y, x;
   for (y = from; y <= to; y++) {
      const unsigned char *line = pixels + (size_t)y * w;
      uint32_t *out = canvas_pixels + (size_t)y * w;
      if (y > from && memcmp(line, line - w, (size_t)w) == 0) {
         memcpy(out, out - w, (size_t)w * sizeof(*out));
         continue;
      }
      for (x = 0; x < w; x++)
         out[x] = colours[line[x]];
   }
   web_canvas_show(canvas_pixels, w, gfx_web.h, from, to);
}

static void show_changed(void)
{
   if (changed_to >= changed_from)
      show_lines(changed_from, changed_to);
   changed_from = gfx_web.h;
   changed_to = -1;
}

static void show_screen(void)
{
   changed_from = 0;
   changed_to = gfx_web.h - 1;
   show_changed();
}

static uintptr_t web_write_line(BITMAP *bmp, int line)
{
   doubled_valid = FALSE;
   if (line < changed_from)
      changed_from = line;
   if (line > changed_to)
      changed_to = line;
   return (uintptr_t)bmp->line[line];
}

static void web_stretch_to_screen(BITMAP *source, BITMAP *dest, int sx, int sy, int sw, int sh,
                                  int dx, int dy, int dw, int dh, int masked);

/* Twice the size, unmasked, whole inside both bitmaps' clipping: ours. */
static int stretch_is_doubling(BITMAP *source, BITMAP *dest, int sx, int sy, int sw, int sh,
                               int dx, int dy, int dw, int dh, int masked)
{
   int left = dest->clip ? dest->cl : 0, top = dest->clip ? dest->ct : 0;
   int right = dest->clip ? dest->cr : dest->w, bottom = dest->clip ? dest->cb : dest->h;
   return !masked && pixels && dest->line[0] == pixels && bitmap_color_depth(source) == 8 &&
          sw > 0 && sh > 0 && dw == 2 * sw && dh == 2 * sh &&
          sx >= 0 && sy >= 0 && sx + sw <= source->w && sy + sh <= source->h &&
          dx >= left && dy >= top && dx + dw <= right && dy + dh <= bottom;
}

/* Whether two lines of n pixels are the same, eight at a time. */
static int same_bytes(const unsigned char *a, const unsigned char *b, int n)
{
   uint64_t x, y;
   int i = 0;
   for (; i + 8 <= n; i += 8) {
      memcpy(&x, a + i, 8);
      memcpy(&y, b + i, 8);
      if (x != y)
         return FALSE;
   }
   return memcmp(a + i, b + i, (size_t)(n - i)) == 0;
}

/* A line of n pixels, each written as its 2x2 block: onto the screen's two
 * lines at line (w pixels apart) and into the canvas's pixels at out. */
static void double_line(const unsigned char *from, int n, unsigned char *line, uint32_t *out, int w)
{
   int i;
   for (i = 0; i < n; i++) {
      unsigned char c = from[i];
      uint16_t two = (uint16_t)(c | c << 8);
      memcpy(line + 2 * i, &two, 2);
      memcpy(line + w + 2 * i, &two, 2);
      memcpy(out + 2 * i, &colour_pairs[c], 8);
      memcpy(out + w + 2 * i, &colour_pairs[c], 8);
   }
}

/* Unchanged lines between two changed ones that are put into the canvas with
 * them rather than cutting the band in two. */
#define BAND_GAP 16

static void web_stretch_to_screen(BITMAP *source, BITMAP *dest, int sx, int sy, int sw, int sh,
                                  int dx, int dy, int dw, int dh, int masked)
{
   int w = gfx_web.w;
   int r, same, band_from = -1, band_to = -1;
   if (!stretch_is_doubling(source, dest, sx, sy, sw, sh, dx, dy, dw, dh, masked)) {
      /* The library's own stretch, with the hook out of its way. */
      __linear_vtable8.do_stretch_blit = NULL;
      if (masked)
         masked_stretch_blit(source, dest, sx, sy, sw, sh, dx, dy, dw, dh);
      else
         stretch_blit(source, dest, sx, sy, sw, sh, dx, dy, dw, dh);
      __linear_vtable8.do_stretch_blit = web_stretch_to_screen;
      return;
   }
   show_changed();   /* anything drawn before, not yet shown */
   same = doubled_valid && doubled_sw == sw && doubled_sh == sh && doubled_dx == dx && doubled_dy == dy;
   for (r = 0; r < sh; r++) {
      const unsigned char *from = source->line[sy + r] + sx;
      unsigned char *last = doubled + (size_t)r * sw;
      int y = dy + 2 * r;
      if (same && same_bytes(from, last, sw)) {
         /* Unchanged: the band so far goes into the canvas, unless the next
          * change comes within a few lines (one call for both is cheaper). */
         if (band_from >= 0 && y - band_to > BAND_GAP) {
            web_canvas_show(canvas_pixels, w, gfx_web.h, band_from, band_to);
            band_from = -1;
         }
         continue;
      }
      memcpy(last, from, (size_t)sw);
      double_line(from, sw, pixels + (size_t)y * w + dx, canvas_pixels + (size_t)y * w + dx, w);
      if (band_from < 0)
         band_from = y;
      band_to = y + 1;
   }
   if (band_from >= 0)
      web_canvas_show(canvas_pixels, w, gfx_web.h, band_from, band_to);
   doubled_valid = TRUE;
   doubled_sw = sw;
   doubled_sh = sh;
   doubled_dx = dx;
   doubled_dy = dy;
   _web_turn_for_frame();
}

static void web_release_lines(BITMAP *bmp)
{
   (void)bmp;
   if (changed_to < changed_from)
      return;
   show_changed();
   _web_turn_for_frame();
}

static void web_set_palette(AL_CONST RGB *p, int from, int to, int retracesync)
{
   int i;
   for (i = from; i <= to; i++) {
      colours[i] = (uint32_t)_rgb_scale_6[p[i].r & 63] | ((uint32_t)_rgb_scale_6[p[i].g & 63] << 8) |
                   ((uint32_t)_rgb_scale_6[p[i].b & 63] << 16) | 0xFF000000u;
      colour_pairs[i] = (uint64_t)colours[i] << 32 | colours[i];
   }
   doubled_valid = FALSE;
   /* The picture changes colour at once, as on a real 8-bit screen. */
   if (pixels)
      show_screen();
   if (retracesync)
      _web_turn_for_frame();
}

static void web_vsync(void)
{
   _web_turn_for_frame();
}

static void web_screen_exit(BITMAP *bmp)
{
   (void)bmp;
   web_canvas_close();
   if (__linear_vtable8.do_stretch_blit == web_stretch_to_screen)
      __linear_vtable8.do_stretch_blit = NULL;
   free(pixels);
   free(canvas_pixels);
   free(doubled);
   pixels = NULL;
   canvas_pixels = NULL;
   doubled = NULL;
   doubled_valid = FALSE;
}

static BITMAP *web_screen_init(int w, int h, int v_w, int v_h, int color_depth)
{
   BITMAP *bmp;
   if (color_depth != 8) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Only 8-bit colour in a web page"));
      return NULL;
   }
   if ((v_w != 0 && v_w != w) || (v_h != 0 && v_h != h) || w <= 0 || h <= 0) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("No virtual screen in a web page"));
      return NULL;
   }
   if (!web_canvas_open(w, h)) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("The page has no canvas to draw on"));
      return NULL;
   }
   pixels = calloc((size_t)w * h, 1);
   canvas_pixels = calloc((size_t)w * h, sizeof(*canvas_pixels));
   doubled = calloc((size_t)(w / 2 + 1) * (h / 2 + 1), 1);
   doubled_valid = FALSE;
   bmp = pixels && canvas_pixels && doubled ? _make_bitmap(w, h, (uintptr_t)pixels, &gfx_web, 8, w) : NULL;
   if (!bmp) {
      web_screen_exit(NULL);
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   bmp->write_bank = web_write_line;
   _screen_vtable.unwrite_bank = web_release_lines;
   gfx_web.w = w;
   gfx_web.h = h;
   gfx_web.vid_mem = w * h;
   changed_from = h;
   changed_to = -1;
   __linear_vtable8.do_stretch_blit = web_stretch_to_screen;
   return bmp;
}

GFX_DRIVER gfx_web = {
   GFX_WEB,
   empty_string,
   empty_string,
   "Web page canvas",
   web_screen_init,
   web_screen_exit,
   NULL,                  /* scroll */
   web_vsync,
   web_set_palette,
   NULL, NULL, NULL,      /* request_scroll, poll_scroll, enable_triple_buffer */
   NULL, NULL, NULL, NULL,  /* video bitmaps */
   NULL, NULL,            /* system bitmaps */
   NULL, NULL, NULL, NULL,  /* hardware pointer: the library draws its own */
   NULL,                  /* drawing_mode */
   NULL, NULL,            /* save_video_state, restore_video_state */
   NULL,                  /* set_blender_mode */
   NULL,                  /* fetch_mode_list: any size the page likes */
   0, 0,                  /* w, h: set by init */
   TRUE,                  /* linear */
   0, 0, 0, 0,            /* bank_size, bank_gran, vid_mem, vid_phys_base */
   TRUE                   /* windowed: it sits in the page */
};
