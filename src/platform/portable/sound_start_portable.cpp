/*
 * Starts the library's sound and reports a silent outcome on standard error.
 */
#include "platform/sound_start.h"

#include <allegro.h>

#include <cstdio>

int start_sound(int midi)
{
    const int started = install_sound(DIGI_AUTODETECT, midi, nullptr);
    // Autodetection can succeed without finding a digital driver, so digi_card is checked too.
    if (started == -1 || digi_card == DIGI_NONE)
        std::fprintf(stderr, "no sound device: the game plays silently: %s\n",
                     allegro_error[0] != '\0' ? allegro_error : "no sound driver of the library found one");
    return started;
}
