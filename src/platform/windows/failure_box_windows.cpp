#include "platform/failure_box.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

// A program started from Explorer has no terminal for the reason: the box
// carries it under the message.
bool show_failure_box(const char* message, const char* reason)
{
    if (!system_driver)
        return false;
    allegro_message("%s\n%s", message, reason);
    return true;
}
