#include "platform/program_path.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

// The library's answer: on Windows the system's own name for the program, in a
// page the page's.
std::string program_path()
{
    char name[4096];
    get_executable_name(name, sizeof name);
    return name;
}
