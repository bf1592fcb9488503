#include "program/startup.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

int main()
{
    return game_main();
}
END_OF_MAIN()
