#include "platform/failure_box.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

// The page's own message, which shows at once and waits for nobody; the
// reason is in the browser's console.
bool show_failure_box(const char* message, const char*)
{
    if (!system_driver)
        return false;
    allegro_message("%s", message);
    return true;
}
