/* The native game's frame clock, for the web build's measurements: loaded
 * into the Linux game with LD_PRELOAD, it notes the time of each frame that
 * reaches the screen (a stretch_blit onto the library's screen), and at exit
 * writes those times, in seconds of the system's clock, one a line, to the
 * file named by KELM_FRAME_CLOCK. The game itself is not changed: the library's own
 * stretch_blit does the drawing. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#define MOST_FRAMES 2000000

typedef void (*stretch_fn)(void *, void *, int, int, int, int, int, int, int, int);

static double frame_times[MOST_FRAMES];
static int frames = 0;

void stretch_blit(void *src, void *dst, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh)
{
    static stretch_fn library_stretch_blit = NULL;
    static void **screen = NULL;
    struct timespec now;
    if (!library_stretch_blit) {
        library_stretch_blit = (stretch_fn)dlsym(RTLD_NEXT, "stretch_blit");
        screen = (void **)dlsym(RTLD_DEFAULT, "screen");
    }
    library_stretch_blit(src, dst, sx, sy, sw, sh, dx, dy, dw, dh);
    if (screen && dst == *screen && frames < MOST_FRAMES) {
        clock_gettime(CLOCK_REALTIME, &now);
        frame_times[frames++] = now.tv_sec + now.tv_nsec / 1e9;
    }
}

__attribute__((destructor)) static void write_frame_times(void)
{
    const char *path = getenv("KELM_FRAME_CLOCK");
    FILE *f = path ? fopen(path, "w") : NULL;
    int i;
    if (!f)
        return;
    for (i = 0; i < frames; i++)
        fprintf(f, "%.6f\n", frame_times[i]);
    fclose(f);
}
