#include "platform/sound_start.h"

#include <allegro.h>
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>

namespace {

// ALSA's first complaint since it was last cleared. Unless told where else to
// put them, ALSA's library writes its complaints on standard error itself: on
// a machine without a sound card, nine lines at every start ("ALSA lib
// confmisc.c:855:(parse_card) cannot find card '0'" and what followed from
// it, and more when the library looks for a MIDI device). The first says
// what was wrong; the rest is its working.
char alsa_words[160];

void keep_first_words(const char*, int, const char*, int, const char* format, ...)
{
    if (alsa_words[0] != '\0')
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(alsa_words, sizeof alsa_words, format, args);
    va_end(args);
}

// Why the library had no sound device: ALSA's own words when the device its
// ALSA driver opens cannot be opened (the library says only "Can not open
// card/pcm device" of it), naming the device; else the library's words.
const char* no_device_reason()
{
    static char reason[256];
    const char* device = get_config_string("sound", "alsa_device", "default");
    alsa_words[0] = '\0';
    snd_pcm_t* pcm = nullptr;
    const int opened = snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (opened >= 0) {
        snd_pcm_close(pcm);
        return allegro_error[0] != '\0' ? allegro_error : "no sound driver of the library could start";
    }
    std::snprintf(reason, sizeof reason, "ALSA's device '%s': %s", device,
                  alsa_words[0] != '\0' ? alsa_words : snd_strerror(opened));
    return reason;
}

}  // namespace

int start_sound(int midi)
{
    // For as long as the game runs: the library's ALSA drivers (modules it
    // loads, on this same libasound) may complain again later.
    snd_lib_error_set_handler(keep_first_words);
    allegro_error[0] = '\0';
    const int started = install_sound(DIGI_AUTODETECT, midi, nullptr);
    if (started == -1 || digi_card == DIGI_NONE)
        std::fprintf(stderr, "no sound device: the game plays silently: %s\n", no_device_reason());
    return started;
}
