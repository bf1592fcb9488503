#include "program/signals.h"
#include "program/startup.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

// Before main (the game's other static objects are plain constants, and the
// library starts only from main, in allegro_init): the standard streams, the
// broken pipe and file-size signals, and the end signals held off until the
// game can answer them (signals.h).
static struct SecuredFromTheStart {
    SecuredFromTheStart() { secure_process_start(); }
} secured_from_the_start;

int main()
{
    return exit_status(game_main());
}
END_OF_MAIN()
