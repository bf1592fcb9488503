/* What the drivers call in the browser: the functions of web_library.js,
 * linked into the program with emcc --js-library. Each is the browser's side
 * of one driver; what crosses to the page goes through the page's bridge
 * (src/platform/web/page/bridge.js). */
#ifndef WEB_LIBRARY_H
#define WEB_LIBRARY_H

#include <stdint.h>

/* The clock (web_turn.c): the page's time less the time it was hidden, in ms. */
void web_clock_start(void);
double web_clock_now(void);
void web_clock_stop(void);
/* Until the browser's next painted frame: an Asyncify import, so the program
 * hands the thread back here (the game's link options name it). */
void web_wait_for_frame(void);

/* The keyboard (web_keyboard.c): each KeyboardEvent.code the library knows,
 * then the listeners, which call web_keyboard_event and web_keyboard_lost. */
void web_keyboard_name(const char *code, int scancode);
void web_keyboard_listen(int key_f5, int key_f11);
void web_keyboard_stop(void);

/* The mouse, fingers and pens (web_mouse.c): 0 without a canvas. The
 * listeners call web_mouse_event, web_mouse_answer_key and web_keyboard_event. */
int web_mouse_listen(void);
void web_mouse_stop(void);
/* Which turn of the browser's this is. */
int web_mouse_turn(void);

/* The screen (web_screen.c): the page's canvas, 0 without one. */
int web_canvas_open(int width, int height);
void web_canvas_show(const uint32_t *rgba, int width, int height, int from, int to);
void web_canvas_close(void);

/* The system (web_system.c). */
void web_show_message(const char *text);
void web_set_title(const char *text);
void web_program_name(char *out, int size);
int web_screen_size(int *width, int *height);

/* Sound (web_sound.c): the context's own rate, or 0 without one. The browser
 * asks for blocks through web_sound_mix; the page's instruments arrive
 * through web_instruments_file and web_instruments_load. */
int web_audio_available(void);
int web_audio_open(int rate, int frames, int ahead, short *samples);
void web_audio_close(void);
void web_instruments_offer(void);

#endif
