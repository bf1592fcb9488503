/*
 * Turns each sound request into a record of one library call, stores it in a fixed log and makes
 * the call from that record unless sound_log_only is set. With world.sound_ok false a request
 * returns before anything is logged. After a clear the log keeps the first SOUND_LOG_SIZE records
 * and merely counts later ones.
 */
#include "sound/sound.h"

#include "world/world.h"

bool sound_log_only = false;

static SoundLibraryCall sound_log[SOUND_LOG_SIZE];
static int log_count = 0;
static int log_dropped = 0;

// Every call is made from its log entry, so the log holds what the library got.
static const SoundLibraryCall& log_call(const SoundLibraryCall& cue)
{
    // Calls past a full log share this one slot, so the returned reference holds only until the
    // next such call.
    static SoundLibraryCall unlogged;
    if (log_count < SOUND_LOG_SIZE)
        return sound_log[log_count++] = cue;
    log_dropped++;
    return unlogged = cue;
}

constexpr int CUE_VOLUME = 255;
constexpr int CUE_PAN = 128;   // the middle

// The index of the object whose data this is, or -1.
static int object_index(const void* dat)
{
    // The scan ends at the DAT_END entry; with no resource file loaded the answer is -1.
    for (int i = 0; world.data && world.data[i].type != DAT_END; i++)
        if (world.data[i].dat == dat)
            return i;
    return -1;
}

void sound_play(int obj, int freq)
{
    if (!world.sound_ok)
        return;
    SAMPLE* sample = sample_of(obj);
    // The log names the object the sample really is.
    const SoundLibraryCall& c = log_call({CALL_PLAY_SAMPLE, object_index(sample), CUE_VOLUME, CUE_PAN, freq, 0, 0, 0});
    if (!sound_log_only)
        play_sample(sample, c.volume, c.pan, c.freq, c.loop);
}

void sound_set_volume(int digi, int midi)
{
    if (!world.sound_ok)
        return;
    // The lower clamp matters too: the library takes a negative volume as "leave unchanged".
    const SoundLibraryCall& c = log_call({CALL_SET_VOLUME, 0, 0, 0, 0, 0, MID(0, digi, 255), MID(0, midi, 255)});
    if (!sound_log_only)
        set_volume(c.digi, c.midi);
}

void sound_start_music()
{
    if (!world.sound_ok)
        return;
    const SoundLibraryCall& c = log_call({CALL_PLAY_MIDI, object_index(music_of(OBJ_MUSIC)), 0, 0, 0, 1, 0, 0});
    if (!sound_log_only)
        play_midi(music_of(OBJ_MUSIC), c.loop);
}

void sound_stop_music()
{
    if (!world.sound_ok)
        return;
    log_call({CALL_STOP_MIDI, 0, 0, 0, 0, 0, 0, 0});
    if (!sound_log_only)
        stop_midi();
}

int sound_log_count() { return log_count; }
int sound_log_dropped() { return log_dropped; }
const SoundLibraryCall& sound_log_entry(int i) { return sound_log[i]; }

void sound_log_clear()
{
    // Old entries stay in the array until new calls overwrite them.
    log_count = 0;
    log_dropped = 0;
}
