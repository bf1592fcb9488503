/* The library's system driver for a web page.
 *
 * The browser's turns and the clock that runs the library's timers are
 * web_turn.c's; yielding the time slice is one such turn. The rest is the
 * page's: allegro_message() hands its text to the page's
 * bridge (kelmBridge's 'message' event), the window title is the
 * document's title, and the program lives in the working folder of the
 * in-memory file system, where the library looks for its own files (the
 * MIDI patches) beside it. */
#include <string.h>
#include <unistd.h>

#include "web_platform.h"

static int web_sys_init(void)
{
   _web_turn_start();
   return 0;
}

static void web_sys_exit(void)
{
}

static void web_get_executable_name(char *output, int size)
{
   char path[1024], name[256];
   if (!getcwd(path, sizeof(path) - sizeof(name) - 1))
      path[0] = '\0';
   web_program_name(name, sizeof(name));
   if (path[0] == '\0' || path[strlen(path) - 1] != '/')
      strcat(path, "/");
   strcat(path, name);
   do_uconvert(path, U_UTF8, output, U_CURRENT, size);
}

static void web_set_window_title(AL_CONST char *name)
{
   char text[1024];
   do_uconvert(name, U_CURRENT, text, U_UTF8, sizeof(text));
   web_set_title(text);
}

static void web_message(AL_CONST char *msg)
{
   char text[4096];
   do_uconvert(msg, U_CURRENT, text, U_UTF8, sizeof(text));
   web_show_message(text);
}

static int web_desktop_color_depth(void)
{
   return 32;
}

static int web_get_desktop_resolution(int *width, int *height)
{
   return web_screen_size(width, height);
}

static void web_get_gfx_safe_mode(int *driver, struct GFX_MODE *mode)
{
   *driver = GFX_WEB;
   mode->width = 640;
   mode->height = 480;
   mode->bpp = 8;
}

static void web_yield_timeslice(void)
{
   _web_turn_sleep(0);
}

SYSTEM_DRIVER system_web = {
   SYSTEM_WEB,
   empty_string,
   empty_string,
   "Web page",
   web_sys_init,
   web_sys_exit,
   web_get_executable_name,
   NULL,                        /* find_resource: the library's own search */
   web_set_window_title,
   NULL,                        /* set_close_button_callback: a tab has none for the program */
   web_message,
   NULL,                        /* assert */
   NULL, NULL,                  /* save_console_state, restore_console_state */
   NULL, NULL, NULL, NULL, NULL,  /* bitmaps: the library's own memory bitmaps */
   NULL,                        /* read_hardware_palette */
   NULL,                        /* set_palette_range */
   NULL,                        /* get_vtable */
   NULL,                        /* set_display_switch_mode: the page pauses when hidden */
   NULL,                        /* display_switch_lock */
   web_desktop_color_depth,
   web_get_desktop_resolution,
   web_get_gfx_safe_mode,
   web_yield_timeslice,
   NULL, NULL, NULL, NULL,      /* mutexes: one thread */
   NULL, NULL, NULL, NULL, NULL, NULL, NULL  /* driver lists: web_drivers.c */
};
