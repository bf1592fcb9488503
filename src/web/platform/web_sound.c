/* The library's digital sound driver for a web page.
 *
 * What the browser needs: sound through Web Audio, pulled by the browser block
 * by block. A ScriptProcessorNode asks for each block on the page's thread,
 * between the program's turns, and the library's own mixer fills it (16-bit,
 * stereo, at 44100 Hz as on Linux where the browser allows that rate), so the
 * samples and the MIDI synth built on them sound as they do elsewhere. (An
 * AudioWorklet would run on a thread of its own, with nothing to read the
 * mixer's memory from there but shared memory, which a page gets only from a
 * server sending special headers. The browser logs that ScriptProcessorNode is
 * deprecated; it is still supported.) Before each block the library's timers
 * are brought up to date, so that the MIDI player starts its notes in time.
 *
 * A browser lets a page make no sound before the player has pressed a key or a
 * button on it: the audio context starts suspended and is resumed by the first
 * such gesture (the driver listens for them on the page). While the page is
 * hidden, its sound is suspended too, as its clock is (web_timer.c), and goes on
 * when it shows again. The page and its tests find the context and the node as
 * Module.webAudio.context and Module.webAudio.node. */
#include <emscripten.h>
#include <stdlib.h>

#include "web_platform.h"

#define FRAMES_PER_BLOCK 1024
#define PLAYBACK_RATE 44100

static short *block = NULL;   /* one block, stereo, interleaved */

EM_JS(int, web_audio_available, (void), {
   return (typeof AudioContext !== "undefined" || typeof webkitAudioContext !== "undefined") ? 1 : 0;
});

EM_JS(int, web_audio_open, (int rate, int frames, short *samples), {
   var Context = typeof AudioContext !== "undefined" ? AudioContext : webkitAudioContext;
   var context;
   try {
      context = new Context({ sampleRate: rate });
   } catch (e) {
      try {
         context = new Context();
      } catch (e2) {
         return 0;
      }
   }
   var node = context.createScriptProcessor(frames, 0, 2);
   var audio = { context: context, node: node, started: false };
   node.onaudioprocess = function (event) {
      _web_sound_mix();
      var left = event.outputBuffer.getChannelData(0);
      var right = event.outputBuffer.getChannelData(1);
      var mixed = HEAP16.subarray(samples >> 1, (samples >> 1) + frames * 2);
      for (var i = 0; i < frames; i++) {
         left[i] = mixed[2 * i] / 32768;
         right[i] = mixed[2 * i + 1] / 32768;
      }
   };
   node.connect(context.destination);
   audio.gesture = function () {
      audio.started = true;
      if (!document.hidden)
         context.resume();
   };
   audio.visibility = function () {
      if (document.hidden)
         context.suspend();
      else if (audio.started)
         context.resume();
   };
   ["keydown", "mousedown", "pointerdown", "touchend"].forEach(function (name) {
      window.addEventListener(name, audio.gesture, true);
   });
   document.addEventListener("visibilitychange", audio.visibility);
   Module["webAudio"] = audio;
   return context.sampleRate;
});

EM_JS(void, web_audio_close, (void), {
   var audio = Module["webAudio"];
   if (!audio)
      return;
   ["keydown", "mousedown", "pointerdown", "touchend"].forEach(function (name) {
      window.removeEventListener(name, audio.gesture, true);
   });
   document.removeEventListener("visibilitychange", audio.visibility);
   audio.node.onaudioprocess = null;
   audio.node.disconnect();
   audio.context.close();
   Module["webAudio"] = null;
});

EMSCRIPTEN_KEEPALIVE void web_sound_mix(void)
{
   _web_timer_catch_up();
   _mix_some_samples((uintptr_t)block, 0, TRUE);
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
   rate = web_audio_open(PLAYBACK_RATE, FRAMES_PER_BLOCK, block);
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
