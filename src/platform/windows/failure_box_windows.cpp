#include "platform/failure_box.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

void show_failure_box(const char* message, const char* reason)
{
    allegro_message("%s\n%s", message, reason);
}
