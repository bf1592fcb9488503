/* The library's keyboard driver for a web page.
 *
 * What the browser needs: listeners on the page for its key events, which it
 * delivers only while the program has given it its turn. Keys are told apart
 * by where they sit (KeyboardEvent.code), as the library's scancodes are, and
 * the character a key types (KeyboardEvent.key) goes to the key buffer. The
 * browser repeats a held key itself.
 *
 * While the page has the focus, a key the library knows does only what the
 * program makes of it: the page neither scrolls on the arrows and Space nor
 * opens its tools on F12, unless Ctrl, Alt or Meta is held with it (the
 * browser's own shortcuts) or the key is F5 or F11 (reload, full screen), which
 * the player keeps. Tab and Shift+Tab are the page's too (its controls are
 * reached by them), Enter is the page's on one of its controls (it presses
 * it), and Esc is the page's while the page's help is open (it closes the
 * help: kelmBridge.setHelpOpen). When the page loses the focus or is hidden,
 * every key counts as released: the page hears no key going up elsewhere. The
 * listeners are web_library.js's.
 *
 * The driver is polled: a program waiting in a loop for a key to change polls
 * the keyboard, and a poll after the program has held the thread for a while
 * gives the browser its turn to deliver that key. A press is held until at
 * least one poll has come after it, however short it was: a key of the page's
 * own on-screen controls, or a tap turned into a key, goes down and up in the
 * same turn of the browser, and a game that reads its keys as levels, once a
 * tick after polling, would never see it. */
#include <emscripten.h>
#include <stdio.h>
#include <string.h>

#include "web_platform.h"

/* KeyboardEvent.code of each key the library has a scancode for. */
static const struct {
   const char *code;
   int scancode;
} named_keys[] = {
   {"F1", KEY_F1}, {"F2", KEY_F2}, {"F3", KEY_F3}, {"F4", KEY_F4}, {"F5", KEY_F5}, {"F6", KEY_F6},
   {"F7", KEY_F7}, {"F8", KEY_F8}, {"F9", KEY_F9}, {"F10", KEY_F10}, {"F11", KEY_F11}, {"F12", KEY_F12},
   {"Escape", KEY_ESC}, {"Backquote", KEY_TILDE}, {"Minus", KEY_MINUS}, {"Equal", KEY_EQUALS},
   {"Backspace", KEY_BACKSPACE}, {"Tab", KEY_TAB}, {"BracketLeft", KEY_OPENBRACE},
   {"BracketRight", KEY_CLOSEBRACE}, {"Enter", KEY_ENTER}, {"Semicolon", KEY_COLON}, {"Quote", KEY_QUOTE},
   {"Backslash", KEY_BACKSLASH}, {"IntlBackslash", KEY_BACKSLASH2}, {"Comma", KEY_COMMA},
   {"Period", KEY_STOP}, {"Slash", KEY_SLASH}, {"Space", KEY_SPACE}, {"Insert", KEY_INSERT},
   {"Delete", KEY_DEL}, {"Home", KEY_HOME}, {"End", KEY_END}, {"PageUp", KEY_PGUP},
   {"PageDown", KEY_PGDN}, {"ArrowLeft", KEY_LEFT}, {"ArrowRight", KEY_RIGHT}, {"ArrowUp", KEY_UP},
   {"ArrowDown", KEY_DOWN}, {"NumpadDivide", KEY_SLASH_PAD}, {"NumpadMultiply", KEY_ASTERISK},
   {"NumpadSubtract", KEY_MINUS_PAD}, {"NumpadAdd", KEY_PLUS_PAD}, {"NumpadDecimal", KEY_DEL_PAD},
   {"NumpadEnter", KEY_ENTER_PAD}, {"PrintScreen", KEY_PRTSCR}, {"Pause", KEY_PAUSE},
   {"IntlRo", KEY_ABNT_C1}, {"IntlYen", KEY_YEN}, {"KanaMode", KEY_KANA}, {"Convert", KEY_CONVERT},
   {"NonConvert", KEY_NOCONVERT}, {"NumpadEqual", KEY_EQUALS_PAD}, {"ShiftLeft", KEY_LSHIFT},
   {"ShiftRight", KEY_RSHIFT}, {"ControlLeft", KEY_LCONTROL}, {"ControlRight", KEY_RCONTROL},
   {"AltLeft", KEY_ALT}, {"AltRight", KEY_ALTGR}, {"MetaLeft", KEY_LWIN}, {"MetaRight", KEY_RWIN},
   {"ContextMenu", KEY_MENU}, {"ScrollLock", KEY_SCRLOCK}, {"NumLock", KEY_NUMLOCK},
   {"CapsLock", KEY_CAPSLOCK},
};

/* Keys pressed with no poll since, and those of them already let go: their
 * release waits for the poll after the one that first sees them. */
static char unread[KEY_MAX];
static char release_owed[KEY_MAX];

/* character: what the key types (0 for none), or -1 for a release. */
EMSCRIPTEN_KEEPALIVE void web_keyboard_event(int scancode, int character, int shifts)
{
   int flags = 0;
   if (shifts & 1) flags |= KB_SHIFT_FLAG;
   if (shifts & 2) flags |= KB_CTRL_FLAG;
   if (shifts & 4) flags |= KB_ALT_FLAG;
   if (shifts & 8) flags |= KB_COMMAND_FLAG;
   if (shifts & 16) flags |= KB_CAPSLOCK_FLAG;
   if (shifts & 32) flags |= KB_NUMLOCK_FLAG;
   if (shifts & 64) flags |= KB_SCROLOCK_FLAG;
   _key_shifts = flags;
   if (scancode <= 0 || scancode >= KEY_MAX)
      return;
   if (character < 0) {
      if (unread[scancode])
         release_owed[scancode] = 1;
      else
         _handle_key_release(scancode);
   }
   else {
      release_owed[scancode] = 0;
      unread[scancode] = 1;
      _handle_key_press(character, scancode);
   }
}

EMSCRIPTEN_KEEPALIVE void web_keyboard_lost(void)
{
   int i;
   memset(unread, 0, sizeof(unread));
   memset(release_owed, 0, sizeof(release_owed));
   for (i = 1; i < KEY_MAX; i++)
      if (key[i])
         _handle_key_release(i);
   _key_shifts &= KB_CAPSLOCK_FLAG | KB_NUMLOCK_FLAG | KB_SCROLOCK_FLAG;
}

static int web_keyboard_init(void)
{
   int i, c;
   char code[16];
   memset(unread, 0, sizeof(unread));
   memset(release_owed, 0, sizeof(release_owed));
   for (i = 0; i < (int)(sizeof(named_keys) / sizeof(named_keys[0])); i++)
      web_keyboard_name(named_keys[i].code, named_keys[i].scancode);
   for (c = 0; c < 26; c++) {
      snprintf(code, sizeof(code), "Key%c", 'A' + c);
      web_keyboard_name(code, KEY_A + c);
   }
   for (c = 0; c < 10; c++) {
      snprintf(code, sizeof(code), "Digit%d", c);
      web_keyboard_name(code, KEY_0 + c);
      snprintf(code, sizeof(code), "Numpad%d", c);
      web_keyboard_name(code, KEY_0_PAD + c);
   }
   web_keyboard_listen(KEY_F5, KEY_F11);
   return 0;
}

static void web_keyboard_exit(void)
{
   web_keyboard_stop();
}

static void web_keyboard_poll(void)
{
   int i;
   _web_turn_if_held();
   for (i = 1; i < KEY_MAX; i++) {
      if (release_owed[i] && !unread[i]) {
         release_owed[i] = 0;
         _handle_key_release(i);
      }
      unread[i] = 0;
   }
}

KEYBOARD_DRIVER keyboard_web = {
   KEYBOARD_WEB,
   empty_string,
   empty_string,
   "Web page keyboard",
   FALSE,                 /* autorepeat: the browser repeats keys itself */
   web_keyboard_init,
   web_keyboard_exit,
   web_keyboard_poll,
   NULL, NULL,            /* set_leds, set_rate: the browser's own */
   NULL, NULL,            /* wait_for_input, stop_waiting_for_input */
   NULL,                  /* scancode_to_ascii: the library's table */
   NULL                   /* scancode_to_name */
};
