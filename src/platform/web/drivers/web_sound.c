/* The library's digital sound driver for a web page, and the music's
 * instruments arriving after the game has started.
 *
 * What the browser needs: sound through Web Audio, fed block by block. The
 * library's own mixer fills each block (16-bit, stereo, at 44100 Hz as on
 * Linux where the browser allows that rate) on the page's thread, between the
 * program's turns, so the samples and the MIDI synth built on them sound as
 * they do elsewhere; before each block the library's timers are brought up to
 * date, so that the MIDI player starts its notes in time.
 *
 * Where the browser has an AudioWorklet, a small processor of ours plays the
 * blocks on the audio thread from a queue of a few (BLOCKS_AHEAD): each time it
 * finishes one it asks the page for the next, which the mixer makes and posts to
 * it. (The processor cannot call the mixer itself: its thread could read the
 * program's memory only as shared memory, which a page gets only from a server
 * sending special headers.) Where there is none, a ScriptProcessorNode asks for
 * each block instead. Nothing waits for the audio thread: until the processor is
 * ready, and while the context is suspended, no block is asked for and the
 * picture goes on.
 *
 * A browser lets a page make no sound before the player has pressed a key or a
 * button on it: the audio context starts suspended and is resumed by the first
 * such gesture (the driver listens for them on the page). A browser may refuse
 * even then (a strict policy, no device): the game plays on silent, the page
 * hears why through its bridge (kelmBridge.state.sound) and every later
 * gesture tries again. While the page is hidden, its sound is suspended too,
 * as its clock is (web_turn.c), and goes on when it shows again. Everything
 * plays through one gain at the very end, the page's mute (kelmBridge.setMuted):
 * the mix itself is unchanged. The page and its tests find the context, the
 * node (null until the processor is ready), the gain and which node plays as
 * kelmBridge.audio (context, node, output, kind). The browser's side of all
 * this is web_library.js; the processor is web_mixer_worklet.js.
 *
 * The instruments: the game hands the synth a copy of its patch set at start-up
 * and the synth reads the instruments it needs from that copy when the music
 * starts. The page starts the game with a patch set that holds the index alone
 * (no instrument sounds), and makes the real one after the dialog shows
 * (loader.js). Then kelmBridge.arriveInstruments(index, instruments) loads them, one
 * instrument a call: the copy is rewritten to hold the index and that one
 * instrument, and the synth asked to load what it lacks; in the end it holds
 * the index alone again, so that the music's start reads nothing more. Notes the
 * tune starts after that sound; the music joins where it is. */
#include <emscripten.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "web_platform.h"

#define FRAMES_PER_BLOCK 1024
#define BLOCKS_AHEAD 3
#define PLAYBACK_RATE 44100

static short *block = NULL;   /* one block, stereo, interleaved */

EMSCRIPTEN_KEEPALIVE void web_sound_mix(void)
{
   _web_timer_catch_up();
   _mix_some_samples((uintptr_t)block, 0, TRUE);
}

/* --- The instruments, after the start ------------------------------------- */

/* The file the game handed the synth ("file#default_cfg" in the
 * configuration's sound section), or NULL when the synth has none. */
EMSCRIPTEN_KEEPALIVE const char *web_instruments_file(void)
{
   static char path[1024];
   const char *set;
   char *mark;
   if (!midi_driver || midi_driver->id != MIDI_DIGMID)
      return NULL;
   set = get_config_string("sound", "patches", NULL);
   if (!set || !set[0])
      return NULL;
   ustrzcpy(path, sizeof(path), set);
   mark = strchr(path, '#');
   if (mark)
      *mark = '\0';
   return path;
}

/* Has the synth load every instrument of the index its file holds and it
 * lacks: those of every program and drum, not only the tune's, since the
 * file holds only what is to be loaded. */
EMSCRIPTEN_KEEPALIVE int web_instruments_load(void)
{
   char programs[128], drums[128];
   if (!midi_driver || midi_driver->id != MIDI_DIGMID || !midi_driver->load_patches)
      return -1;
   memset(programs, TRUE, sizeof(programs));
   memset(drums, TRUE, sizeof(drums));
   return midi_driver->load_patches(programs, drums);
}

static int web_sound_detect(int input)
{
   if (input) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Input is not supported"));
      return FALSE;
   }
   return web_audio_available();
}

static void web_sound_exit(int input)
{
   if (input)
      return;
   web_audio_close();
   _mixer_exit();
   free(block);
   block = NULL;
}

static int web_sound_init(int input, int voices)
{
   int rate;
   if (input) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Input is not supported"));
      return -1;
   }
   block = calloc(FRAMES_PER_BLOCK * 2, sizeof(*block));
   if (!block) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return -1;
   }
   _sound_bits = 16;
   _sound_stereo = TRUE;
   digi_web.voices = voices;
   /* The mixer is made ready before the browser may ask it for a block. */
   if (_mixer_init(FRAMES_PER_BLOCK * 2, PLAYBACK_RATE, TRUE, TRUE, &digi_web.voices) != 0) {
      free(block);
      block = NULL;
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Error initialising the mixer"));
      return -1;
   }
   rate = web_audio_open(PLAYBACK_RATE, FRAMES_PER_BLOCK, BLOCKS_AHEAD, block);
   if (rate != PLAYBACK_RATE) {
      /* The browser plays at a rate of its own: the mixer follows it. */
      _mixer_exit();
      if (rate <= 0 || _mixer_init(FRAMES_PER_BLOCK * 2, rate, TRUE, TRUE, &digi_web.voices) != 0) {
         web_sound_exit(FALSE);
         ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("The browser plays no sound"));
         return -1;
      }
   }
   _sound_freq = rate;
   web_instruments_offer();
   return 0;
}

static int web_sound_buffer_size(void)
{
   return FRAMES_PER_BLOCK;
}

DIGI_DRIVER digi_web = {
   DIGI_WEB,
   empty_string,
   empty_string,
   "Web Audio",
   0,
   0,
   MIXER_MAX_SFX,
   MIXER_DEF_SFX,

   web_sound_detect,
   web_sound_init,
   web_sound_exit,
   NULL,                  /* set_mixer_volume */
   NULL,                  /* get_mixer_volume */

   NULL,                  /* lock_voice */
   NULL,                  /* unlock_voice */
   web_sound_buffer_size,
   _mixer_init_voice,
   _mixer_release_voice,
   _mixer_start_voice,
   _mixer_stop_voice,
   _mixer_loop_voice,

   _mixer_get_position,
   _mixer_set_position,

   _mixer_get_volume,
   _mixer_set_volume,
   _mixer_ramp_volume,
   _mixer_stop_volume_ramp,

   _mixer_get_frequency,
   _mixer_set_frequency,
   _mixer_sweep_frequency,
   _mixer_stop_frequency_sweep,

   _mixer_get_pan,
   _mixer_set_pan,
   _mixer_sweep_pan,
   _mixer_stop_pan_sweep,

   _mixer_set_echo,
   _mixer_set_tremolo,
   _mixer_set_vibrato,
   0, 0,
   NULL,
   NULL,
   NULL,
   NULL,
   NULL,
   NULL
};
