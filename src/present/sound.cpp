/*
 * Takes each cue through the same steps. It is dropped when world.sound_ok is off, otherwise
 * recorded in a fixed-size log. The library is then called unless sound_log_only is set, so cues
 * can be read back without being heard.
 */
#include "present/sound.h"

#include "rules/world.h"

bool sound_log_only = false;

static SoundCue sound_log[SOUND_LOG_SIZE];
static int log_count = 0;
static int log_dropped = 0;

static void log_call(const SoundCue& cue)
{
    // The earliest cues are kept; once the array is full, later ones only raise the dropped count.
    if (log_count < SOUND_LOG_SIZE)
        sound_log[log_count++] = cue;
    else
        log_dropped++;
}

void sound_play(int obj, int freq)
{
    if (!world.sound_ok)
        return;
    log_call({CALL_PLAY_SAMPLE, obj, freq, 0, 0});
    if (!sound_log_only)
        play_sample(static_cast<SAMPLE*>(world.data[obj].dat), 255, 128, freq, 0);
}

void sound_set_volume(int digi, int midi)
{
    if (!world.sound_ok)
        return;
    // The log takes the volumes as asked: 300 is recorded as 300 but set as 255.
    log_call({CALL_SET_VOLUME, 0, 0, digi, midi});
    if (!sound_log_only)
        set_volume(MID(0, digi, 255), MID(0, midi, 255));  // the fade starts above 255
}

void sound_start_music()
{
    if (!world.sound_ok)
        return;
    log_call({CALL_PLAY_MIDI, 0, 0, 0, 0});
    if (!sound_log_only)
        play_midi(world.music, 1);
}

void sound_stop_music()
{
    if (!world.sound_ok)
        return;
    log_call({CALL_STOP_MIDI, 0, 0, 0, 0});
    if (!sound_log_only)
        stop_midi();
}

int sound_log_count() { return log_count; }
int sound_log_dropped() { return log_dropped; }
const SoundCue& sound_log_entry(int i) { return sound_log[i]; }

void sound_log_clear()
{
    log_count = 0;
    log_dropped = 0;
}
