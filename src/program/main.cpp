/*
 * Runs the game and returns its result through exit_status.
 */
#include "program/signals.h"
#include "program/startup.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

int main()
{
    return exit_status(game_main());
}
END_OF_MAIN()
