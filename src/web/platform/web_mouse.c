/* The library's mouse driver for a web page.
 *
 * What the browser needs: listeners for its mouse events, which it delivers
 * only while the program has given it its turn, and positions turned from the
 * page's pixels into the screen's: the page may show the canvas larger or
 * smaller than the screen it holds. As under X, the pointer counts while it is
 * over the canvas, and anywhere while a button is held; releasing a button
 * counts anywhere. The buttons are the browser's own bits (left 1, right 2,
 * middle 4), as the library numbers them. Over the canvas the browser's own
 * pointer is hidden and its menu of the right button is kept closed: the
 * program draws its pointer and reads that button itself.
 *
 * A page cannot move the player's pointer: position_mouse() moves only the
 * library's idea of it, until the pointer itself moves. The driver is polled,
 * as the keyboard's is, and a poll after a long hold gives the browser its turn. */
#include <emscripten.h>

#include "web_platform.h"

static int range_x1 = 0, range_y1 = 0, range_x2 = 0, range_y2 = 0;

EM_JS(int, web_mouse_listen, (void), {
   var canvas = Module["canvas"];
   if (!canvas)
      return 0;
   var mouse = { canvas: canvas, cursor: canvas.style.cursor, buttons: 0 };
   function report(event) {
      var box = canvas.getBoundingClientRect();
      var x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
      var y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
      _web_mouse_event(x, y, 0, mouse.buttons);
   }
   mouse.listeners = [
      [canvas, "mousedown", function (event) {
         mouse.buttons = event.buttons;
         report(event);
         event.preventDefault();
      }],
      [window, "mousemove", function (event) {
         if (event.target === canvas || mouse.buttons) {
            mouse.buttons = event.buttons;
            report(event);
         }
      }],
      [window, "mouseup", function (event) {
         if (mouse.buttons) {
            mouse.buttons = event.buttons;
            report(event);
         }
      }],
      [canvas, "wheel", function (event) {
         _web_mouse_event(0, 0, event.deltaY < 0 ? 1 : -1, -1);
         event.preventDefault();
      }],
      [canvas, "contextmenu", function (event) { event.preventDefault(); }]
   ];
   mouse.listeners.forEach(function (l) { l[0].addEventListener(l[1], l[2], { passive: false }); });
   canvas.style.cursor = "none";
   Module["webMouse"] = mouse;
   return 1;
});

EM_JS(void, web_mouse_stop, (void), {
   var mouse = Module["webMouse"];
   if (!mouse)
      return;
   mouse.listeners.forEach(function (l) { l[0].removeEventListener(l[1], l[2]); });
   mouse.canvas.style.cursor = mouse.cursor;
   Module["webMouse"] = null;
});

/* buttons -1: only the wheel turned (z steps). */
EMSCRIPTEN_KEEPALIVE void web_mouse_event(int x, int y, int z, int buttons)
{
   if (buttons >= 0) {
      _mouse_x = CLAMP(range_x1, x, range_x2);
      _mouse_y = CLAMP(range_y1, y, range_y2);
      _mouse_b = buttons & 7;
   }
   _mouse_z += z;
   _handle_mouse_input();
}

static int web_mouse_init(void)
{
   range_x1 = range_y1 = 0;
   range_x2 = (gfx_driver ? gfx_driver->w : SCREEN_W) - 1;
   range_y2 = (gfx_driver ? gfx_driver->h : SCREEN_H) - 1;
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
   _web_turn_if_held();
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
