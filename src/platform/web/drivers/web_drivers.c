/* The web platform's driver lists: the library asks for these by name.
 *
 * What the browser needs: nothing else is there. The page is the only
 * display, keyboard, mouse, clock and sound output; the MIDI music plays
 * through the library's own software synth (DIGMID) on the digital driver, from
 * the patch set beside the program; a page has no joystick driver here. */
#include "web_platform.h"

_DRIVER_INFO _system_driver_list[] = {
   { SYSTEM_WEB,   &system_web,   TRUE  },
   { SYSTEM_NONE,  &system_none,  FALSE },
   { 0,            NULL,          0     }
};

_DRIVER_INFO _gfx_driver_list[] = {
   { GFX_WEB,      &gfx_web,      TRUE  },
   { 0,            NULL,          0     }
};

_DRIVER_INFO _keyboard_driver_list[] = {
   { KEYBOARD_WEB, &keyboard_web, TRUE  },
   { 0,            NULL,          0     }
};

_DRIVER_INFO _mouse_driver_list[] = {
   { MOUSE_WEB,    &mouse_web,    TRUE  },
   { 0,            NULL,          0     }
};

_DRIVER_INFO _timer_driver_list[] = {
   { TIMER_WEB,    &timer_web,    TRUE  },
   { 0,            NULL,          0     }
};

_DRIVER_INFO _digi_driver_list[] = {
   { DIGI_WEB,     &digi_web,     TRUE  },
   { 0,            NULL,          0     }
};

BEGIN_MIDI_DRIVER_LIST
   MIDI_DRIVER_DIGMID
END_MIDI_DRIVER_LIST

BEGIN_JOYSTICK_DRIVER_LIST
END_JOYSTICK_DRIVER_LIST

/* The colour depths whose drawing code is linked in: 8-bit alone, the only
 * one the screen driver takes and the only one the game draws in. The
 * library's own list (its vtable.c, left out of this build) names all five,
 * which would add 18 kB to the page's download before the first picture. */
BEGIN_COLOR_DEPTH_LIST
   COLOR_DEPTH_8
END_COLOR_DEPTH_LIST
