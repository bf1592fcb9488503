/* The library's mouse driver for a web page: a mouse, a finger or a pen.
 *
 * What the browser needs: listeners for its pointer events, which it delivers
 * only while the program has given it its turn, and positions turned from the
 * page's pixels into the screen's: the page may show the canvas larger or
 * smaller than the screen it holds. Pointer events speak for a mouse, a pen and
 * a finger alike (a finger or a pen's tip on the glass is the left button), so
 * the browser's imitation mouse events, which a touch sends all at once when
 * the finger lifts, are not listened to. The newest pointer still down on the
 * canvas drives the game: a second finger takes over from the first, and when
 * it lifts the first, still down, takes over again where it is (held: it fires
 * or walks at once). As under X, the pointer counts while it is over the
 * canvas, and anywhere while a button is held (the canvas captures it);
 * releasing counts anywhere, and so does a release the page never hears: a
 * pointer the browser cancels or whose capture goes elsewhere, and every
 * pointer when the page loses the focus or is hidden, is let go. Which pointer
 * decides, and what each event lets go, is web_pointers.js's (pure functions,
 * tested under Node); the listeners are web_library.js's. The buttons are the browser's
 * own bits (left 1, right 2, middle 4), as the library numbers them. Over the
 * canvas the browser's own pointer is hidden, and its menu of the right button
 * or a long press is kept closed, and a finger neither scrolls nor zooms the
 * page: the program draws its pointer and reads the buttons itself.
 *
 * A press is held for at least one of the program's reads, however short: a
 * tap's press and release arrive in the same turn of the browser, and a game
 * that reads the button as a level, once a tick, would never see it. The game
 * reads the mouse once per tick, then once more for the frame (where to draw
 * the pointer), and the browser's turn comes after the frame: so the first
 * poll after a turn is a tick's read when any tick is due, and a press still
 * unread is let go only at a later poll in the same turn, once that read has
 * seen it.
 *
 * Before play the game asks its question and reads only keys 1 to 4, and the
 * mouse not at all: until its first poll, a press on one of the answers' rows
 * is that answer's number key (held as long as the press), so that a finger
 * alone can answer. The rows are the game's dialog's (src/present/dialog.h).
 *
 * A page cannot move the player's pointer: position_mouse() moves only the
 * library's idea of it, until the pointer itself moves. The driver is polled,
 * as the keyboard's is, and a poll after a long hold gives the browser its turn. */
#include <emscripten.h>

#include "web_platform.h"

static int range_x1 = 0, range_y1 = 0, range_x2 = 0, range_y2 = 0;

/* The buttons as the browser has them, those pressed and not yet read by a
 * tick, and those down at the last poll, whose turn it was. */
static int held_buttons = 0;
static int unread_buttons = 0;
static int polled_buttons = 0;
static int last_poll_turn = -1;
static int polled_once = FALSE;

/* The game's answer box and its rows (src/present/dialog.h: ANSWER_BOX,
 * DIALOG_TEXT_INSET_Y, ANSWER_ROW_HEIGHT), in the game's pixels, each of them a
 * 2x2 block of the screen's. The browser test taps the rows where that header
 * puts them, and checks that these numbers are the header's. */
#define ANSWER_SCALE 2
#define ANSWER_LEFT 10
#define ANSWER_TOP 100
#define ANSWER_RIGHT 200
#define ANSWER_BOTTOM 155
#define ANSWER_FIRST_ROW_Y (ANSWER_TOP + 3)
#define ANSWER_ROW_HEIGHT 12
#define ANSWERS 4

/* The number key of the answer whose row holds screen point (x, y), while the
 * game has not read the mouse yet; else 0. */
EMSCRIPTEN_KEEPALIVE int web_mouse_answer_key(int x, int y)
{
   int row;
   x /= ANSWER_SCALE;
   y /= ANSWER_SCALE;
   if (polled_once || x < ANSWER_LEFT || x > ANSWER_RIGHT || y < ANSWER_TOP || y > ANSWER_BOTTOM)
      return 0;
   row = y < ANSWER_FIRST_ROW_Y ? 0 : (y - ANSWER_FIRST_ROW_Y) / ANSWER_ROW_HEIGHT;
   if (row > ANSWERS - 1)
      row = ANSWERS - 1;
   return KEY_1 + row;
}

/* buttons -1: only the wheel turned (z steps). */
EMSCRIPTEN_KEEPALIVE void web_mouse_event(int x, int y, int z, int buttons)
{
   if (buttons >= 0) {
      _mouse_x = CLAMP(range_x1, x, range_x2);
      _mouse_y = CLAMP(range_y1, y, range_y2);
      unread_buttons |= buttons & 7 & ~held_buttons;
      held_buttons = buttons & 7;
      _mouse_b = held_buttons | unread_buttons;
   }
   _mouse_z += z;
   _handle_mouse_input();
}

static int web_mouse_init(void)
{
   range_x1 = range_y1 = 0;
   range_x2 = (gfx_driver ? gfx_driver->w : SCREEN_W) - 1;
   range_y2 = (gfx_driver ? gfx_driver->h : SCREEN_H) - 1;
   held_buttons = unread_buttons = polled_buttons = 0;
   last_poll_turn = -1;
   polled_once = FALSE;
   if (!web_mouse_listen())
      return -1;
   return 3;
}

static void web_mouse_exit(void)
{
   web_mouse_stop();
}

static void web_mouse_poll(void)
{
   int turn;
   _web_turn_if_held();
   turn = web_mouse_turn();
   /* A second poll in this turn: the first, a tick's read, saw the buttons
    * that were down then. */
   if (turn == last_poll_turn)
      unread_buttons &= ~polled_buttons;
   _mouse_b = held_buttons | unread_buttons;
   polled_buttons = _mouse_b;
   last_poll_turn = turn;
   polled_once = TRUE;
}

static void web_mouse_position(int x, int y)
{
   _mouse_x = CLAMP(range_x1, x, range_x2);
   _mouse_y = CLAMP(range_y1, y, range_y2);
}

static void web_mouse_set_range(int x1, int y1, int x2, int y2)
{
   range_x1 = x1;
   range_y1 = y1;
   range_x2 = x2;
   range_y2 = y2;
   _mouse_x = CLAMP(range_x1, _mouse_x, range_x2);
   _mouse_y = CLAMP(range_y1, _mouse_y, range_y2);
}

MOUSE_DRIVER mouse_web = {
   MOUSE_WEB,
   empty_string,
   empty_string,
   "Web page mouse",
   web_mouse_init,
   web_mouse_exit,
   web_mouse_poll,
   NULL,                  /* timer_poll */
   web_mouse_position,
   web_mouse_set_range,
   NULL,                  /* set_speed: the browser's own */
   NULL,                  /* get_mickeys: a page sees no motion beyond the pointer's place */
   NULL,                  /* analyse_data */
   NULL,                  /* enable_hardware_cursor */
   NULL                   /* select_system_cursor */
};
