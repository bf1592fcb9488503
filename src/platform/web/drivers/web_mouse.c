/* The library's mouse driver for a web page: a mouse, a finger or a pen.
 *
 * What the browser needs: listeners for its pointer events, which it delivers
 * only while the program has given it its turn, and positions turned from the
 * page's pixels into the screen's: the page may show the canvas larger or
 * smaller than the screen it holds. Pointer events speak for a mouse, a pen and
 * a finger alike (a finger or a pen's tip on the glass is the left button), so
 * the browser's imitation mouse events, which a touch sends all at once when
 * the finger lifts, are not listened to. One pointer at a time drives the game:
 * a second finger is ignored until the first lifts. As under X, the pointer
 * counts while it is over the canvas, and anywhere while a button is held (the
 * canvas captures it); releasing counts anywhere. The buttons are the browser's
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

EM_JS(int, web_mouse_listen, (void), {
   var canvas = Module["canvas"];
   if (!canvas)
      return 0;
   var mouse = { canvas: canvas, cursor: canvas.style.cursor, touchAction: canvas.style.touchAction,
                 pointer: -1, answer: 0, turn: 0, turnPending: false };
   function place(event) {
      var box = canvas.getBoundingClientRect();
      return [Math.floor((event.clientX - box.left) * canvas.width / box.width),
              Math.floor((event.clientY - box.top) * canvas.height / box.height)];
   }
   function report(event, buttons) {
      var at = place(event);
      _web_mouse_event(at[0], at[1], 0, buttons);
   }
   function let_go(event, buttons) {
      report(event, mouse.answer ? 0 : buttons);
      if (buttons)
         return;
      mouse.pointer = -1;
      if (mouse.answer) {
         _web_keyboard_event(mouse.answer, -1, 0);
         mouse.answer = 0;
      }
   }
   mouse.listeners = [
      [canvas, "pointerdown", function (event) {
         event.preventDefault();
         if (mouse.pointer >= 0 && mouse.pointer !== event.pointerId)
            return;
         mouse.pointer = event.pointerId;
         try { canvas.setPointerCapture(event.pointerId); } catch (e) {}
         var at = place(event);
         var answer = mouse.answer || _web_mouse_answer_key(at[0], at[1]);
         if (answer && !mouse.answer) {
            mouse.answer = answer;
            _web_keyboard_event(answer, 0, 0);
         }
         report(event, answer ? 0 : event.buttons);
      }],
      [canvas, "pointermove", function (event) {
         if (mouse.pointer >= 0 && mouse.pointer !== event.pointerId)
            return;
         if (mouse.pointer < 0 && event.pointerType === "touch")
            return;
         report(event, mouse.pointer >= 0 && !mouse.answer ? event.buttons : 0);
      }],
      [canvas, "pointerup", function (event) {
         if (mouse.pointer === event.pointerId)
            let_go(event, event.buttons);
      }],
      [canvas, "pointercancel", function (event) {
         if (mouse.pointer === event.pointerId)
            let_go(event, 0);
      }],
      [canvas, "lostpointercapture", function (event) {
         if (mouse.pointer === event.pointerId)
            let_go(event, 0);
      }],
      [canvas, "wheel", function (event) {
         _web_mouse_event(0, 0, event.deltaY < 0 ? 1 : -1, -1);
         event.preventDefault();
      }],
      [canvas, "contextmenu", function (event) { event.preventDefault(); }],
      [canvas, "touchstart", function (event) { event.preventDefault(); }]
   ];
   mouse.listeners.forEach(function (l) { l[0].addEventListener(l[1], l[2], { passive: false }); });
   canvas.style.cursor = "none";
   canvas.style.touchAction = "none";
   Module["webMouse"] = mouse;
   return 1;
});

EM_JS(void, web_mouse_stop, (void), {
   var mouse = Module["webMouse"];
   if (!mouse)
      return;
   mouse.listeners.forEach(function (l) { l[0].removeEventListener(l[1], l[2]); });
   mouse.canvas.style.cursor = mouse.cursor;
   mouse.canvas.style.touchAction = mouse.touchAction;
   Module["webMouse"] = null;
});

/* Which turn of the browser's this is: the count goes up when the program
 * next hands the thread back (a microtask runs only then). */
EM_JS(int, web_mouse_turn, (void), {
   var mouse = Module["webMouse"];
   if (!mouse)
      return 0;
   if (!mouse.turnPending) {
      mouse.turnPending = true;
      queueMicrotask(function () {
         mouse.turn++;
         mouse.turnPending = false;
      });
   }
   return mouse.turn;
});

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
