#include "platform/failure_box.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

void show_failure_box(const char* message, const char*)
{
    allegro_message("%s", message);
}
