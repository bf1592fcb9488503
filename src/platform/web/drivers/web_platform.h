/* The library's web platform: what its drivers share.
 *
 * A page gives a program one thread, the browser's own, and draws nothing,
 * delivers no key, mouse button or timer and plays no sound until the program
 * hands the thread back. The program is built with Asyncify, which lets C code
 * stop in the middle of a call, give the browser its turn and carry on where it
 * stood; these are the places where the platform does that. */
#ifndef WEB_PLATFORM_H
#define WEB_PLATFORM_H

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web_library.h"

#define SYSTEM_WEB    AL_ID('W','E','B',' ')
#define GFX_WEB       AL_ID('W','E','B','G')
#define KEYBOARD_WEB  AL_ID('W','E','B','K')
#define MOUSE_WEB     AL_ID('W','E','B','M')
#define TIMER_WEB     AL_ID('W','E','B','T')
#define DIGI_WEB      AL_ID('W','E','B','D')

extern SYSTEM_DRIVER system_web;
extern GFX_DRIVER gfx_web;
extern KEYBOARD_DRIVER keyboard_web;
extern MOUSE_DRIVER mouse_web;
extern TIMER_DRIVER timer_web;
extern DIGI_DRIVER digi_web;

/* The browser's turns and the clock (web_turn.c, which calls no other
 * platform file). Each turn hands the thread back until the browser calls
 * again, then passes the time gone by to the library's timers. */

/* Notes the program's start as its first turn's end. */
void _web_turn_start(void);

/* Until the browser paints its next frame: after a picture reached the canvas. */
void _web_turn_for_frame(void);

/* For about ms milliseconds (0: only as long as the browser needs). */
void _web_turn_sleep(unsigned int ms);

/* Only when the program has kept the thread for WEB_LONGEST_HOLD_MS since its
 * last turn: for the polls of the keyboard and the mouse, which a program may
 * call in a loop that waits for a key the browser could never deliver. */
void _web_turn_if_held(void);
#define WEB_LONGEST_HOLD_MS 25.0

/* The timer driver's clock: milliseconds the page has been
 * visible since the timer was installed; it stands still while the page is
 * hidden. Hands that time, since the last call, to the library's timers. */
void _web_timer_catch_up(void);

#endif
