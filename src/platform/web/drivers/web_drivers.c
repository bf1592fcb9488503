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
