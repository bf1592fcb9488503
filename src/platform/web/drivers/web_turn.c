/* The browser's turns, and the clock they hand on to the library's timers.
 *
 * What the browser needs: the thread back. It paints, delivers input and runs
 * timers only between two calls into the program, and a program that never
 * returns (a game loop) freezes the tab. Built with Asyncify, the program gives
 * the thread back in the middle of its loop instead: the screen driver after
 * each picture reaches the canvas (until the next painted frame), rest() for
 * the time asked, and the polls of the keyboard and the mouse when the program
 * has held the thread for long (a loop waiting for a key).
 *
 * The program's timers run on that same thread, since a page has no other.
 * After each turn, and before each block of sound is mixed (web_sound.c), the
 * time gone by on the browser's clock (performance.now) goes to the library's
 * timers. So a timer runs late by up to a turn, never early, and runs as often
 * as its time asks, as the library's timer thread makes it run on other
 * systems. A turn and the time it lets pass are one thing, kept here: the
 * other drivers only call in.
 *
 * While the page is hidden, its clock stands still: the browser stops painting
 * a hidden page and slows its timers, and a program that came back to the time
 * gone by would have to make up for all of it at once (a game would run minutes
 * of play in a moment). The time a page spends hidden is left out, and the
 * program carries on where it stood. The page and its tests can read that
 * clock as kelmBridge.clock() (milliseconds), and the time handed to the
 * library's timers so far as kelmBridge.handed() (also milliseconds). */
#include <emscripten.h>
#include <math.h>

#include "web_platform.h"

/* When the program last got the thread back from the browser. */
static double last_turn_end = 0.0;

static int running = FALSE;
static double handed_ms = 0.0;      /* of the clock, already given to the timers */
static double handed_units = 0.0;   /* the same, in the library's timer units */

EMSCRIPTEN_KEEPALIVE double web_timer_handed(void)
{
   return handed_ms;
}

void _web_timer_catch_up(void)
{
   double now, whole;
   if (!running)
      return;
   now = web_clock_now();
   if (now <= handed_ms)
      return;
   /* Whole units are handed and the fraction kept for the next time, so that
    * no time is lost to rounding over a long game. */
   handed_units += (now - handed_ms) * (TIMERS_PER_SECOND / 1000.0);
   handed_ms = now;
   whole = (double)(long long)handed_units;
   handed_units -= whole;
   while (whole > 0) {
      int units = whole > 0x40000000 ? 0x40000000 : (int)whole;
      _handle_timer_tick(units);
      whole -= units;
   }
}

static void after_turn(void)
{
   last_turn_end = emscripten_get_now();
   _web_timer_catch_up();
}

void _web_turn_start(void)
{
   last_turn_end = emscripten_get_now();
}

void _web_turn_for_frame(void)
{
   web_wait_for_frame();
   after_turn();
}

void _web_turn_sleep(unsigned int ms)
{
   emscripten_sleep(ms);
   after_turn();
}

void _web_turn_if_held(void)
{
   if (emscripten_get_now() - last_turn_end >= WEB_LONGEST_HOLD_MS)
      _web_turn_sleep(0);
}

static int web_timer_init(void)
{
   web_clock_start();
   handed_ms = 0.0;
   handed_units = 0.0;
   running = TRUE;
   return 0;
}

static void web_timer_exit(void)
{
   running = FALSE;
   web_clock_stop();
}

/* Waits by giving the browser its turns, the callback called between them. */
static void web_timer_rest(unsigned int time, void (*callback)(void))
{
   double end = web_clock_now() + time;
   double left;
   while ((left = end - web_clock_now()) > 0) {
      if (callback)
         callback();
      _web_turn_sleep(callback ? 0 : (unsigned int)ceil(left));
   }
}

TIMER_DRIVER timer_web = {
   TIMER_WEB,
   empty_string,
   empty_string,
   "Web page clock",
   web_timer_init,
   web_timer_exit,
   NULL, NULL,            /* install_int, remove_int: the library's own queue */
   NULL, NULL,            /* install_param_int, remove_param_int */
   NULL, NULL,            /* can_simulate_retrace, simulate_retrace */
   web_timer_rest
};
