// The one connection between the page (index.html's scripts, loader.js) and
// the platform (the library's drivers: src/platform/web/drivers/web_library.js).
// Every name that crosses between them is written here, once, and nowhere else:
// the events either side tells, the requests the page makes of the platform,
// and the state either side (and the browser tests) may read.
//
// A plain script, loaded before every other script of the page, which makes
// window.kelmBridge; under Node (the page's unit tests) it exports
// createBridge() instead, so that each test gets a bridge of its own.
//
// Events (bridge.on(name, listener); the side named tells them with emit):
//   from the loader
//     progress(fraction)            the first files' bytes so far, 0 to 1
//     failed(message, canReload)    the start stopped: what to tell the player
//     started()                     the program runs (the dialog comes next)
//     ended(startupMessage)         main returned: null, or the game's own
//                                   start-up message (see 'message')
//     instrumentsFailed(message)    the music's instruments cannot be had
//   from the platform
//     message(text)                 allegro_message(): the game's start-up failure
//     sound(state)                  state.sound: the sound's state (below) changed
//     muted(on)                     the page asked for silence or sound
//     helpOpen(open)                the page's help opened or closed
//
// Requests of the page (each safe to make before the platform is there: the
// platform reads the state when it starts):
//   setMuted(on)                    silence samples and music at once, or not
//   setHelpOpen(open)               while the help is open, Esc is the page's
//   arriveInstruments(index, list)  the music's instruments, made in the page:
//                                   a promise of true once they are in, false
//                                   when the platform plays no music
//
// State (read-only outside the side that writes it):
//   state.sound       the platform's: 'waiting' (no key or click yet: browsers
//                     keep a page silent until one), 'running', 'hidden' (the
//                     page is, so is its sound), 'off' (the browser refused
//                     to start it, or it stopped: reason says why), 'none'
//                     (no sound in this browser, or none yet opened)
//   state.soundReason the browser's words when state.sound is 'off', else null
//   state.muted       the page's mute choice
//   state.helpOpen    whether the page's help is open
//   load              the loader's: { instruments: 'waiting' | 'making' |
//                     'loading' | 'in' | 'none' | 'failed', failures: [...],
//                     madeMs, inMs }
//   audio             the platform's sound, for the tests: { context, node,
//                     output, kind: 'AudioWorkletNode' | 'ScriptProcessorNode',
//                     instrumentsLoaded }, or null without sound
//   clock()           the platform's clock: milliseconds the page has shown
//                     since the game's timer started (it stands still while
//                     the page is hidden)
//   handed()          of that, the milliseconds handed to the game's timers
//
// The platform's own side, which only it sets (the page never calls these
// directly): platform.arriveInstruments, platform.clock, platform.handed.
//
// Emscripten's own names on window.Module (canvas, thisProgram, noInitialRun,
// instantiateWasm, preRun, onRuntimeInitialized, onAbort, printErr, FS, ccall)
// are the runtime's, set and used by loader.js alone.
(function (root) {
  'use strict';

  var EVENTS = ['progress', 'failed', 'started', 'ended', 'instrumentsFailed',
                'message', 'sound', 'muted', 'helpOpen'];
  var SOUND_STATES = ['waiting', 'running', 'hidden', 'off', 'none'];

  function createBridge() {
    var listeners = {};
    EVENTS.forEach(function (name) { listeners[name] = []; });

    function known(name) {
      if (!listeners[name])
        throw new Error('kelmBridge: no event "' + name + '"');
      return listeners[name];
    }

    var bridge = {
      EVENTS: EVENTS.slice(),
      SOUND_STATES: SOUND_STATES.slice(),

      on: function (name, listener) {
        known(name).push(listener);
        return function () {
          var list = listeners[name], at = list.indexOf(listener);
          if (at >= 0)
            list.splice(at, 1);
        };
      },

      // A listener's failure is the page's own fault, said in the console: it
      // never stops the others or the side that told.
      emit: function (name) {
        var args = Array.prototype.slice.call(arguments, 1);
        known(name).slice().forEach(function (listener) {
          try {
            listener.apply(null, args);
          } catch (e) {
            console.error(e);
          }
        });
      },

      state: { sound: 'none', soundReason: null, muted: false, helpOpen: false },
      load: { instruments: 'waiting', failures: [] },
      audio: null,
      platform: { arriveInstruments: null, clock: null, handed: null },

      // The platform's report of its sound; told only when it changes.
      setSound: function (sound, reason) {
        if (SOUND_STATES.indexOf(sound) < 0)
          throw new Error('kelmBridge: no sound state "' + sound + '"');
        reason = sound === 'off' ? String(reason || 'the browser would not start it') : null;
        if (bridge.state.sound === sound && bridge.state.soundReason === reason)
          return;
        bridge.state.sound = sound;
        bridge.state.soundReason = reason;
        bridge.emit('sound', { sound: sound, reason: reason });
      },

      setMuted: function (on) {
        on = !!on;
        if (bridge.state.muted === on)
          return;
        bridge.state.muted = on;
        bridge.emit('muted', on);
      },

      setHelpOpen: function (open) {
        open = !!open;
        if (bridge.state.helpOpen === open)
          return;
        bridge.state.helpOpen = open;
        bridge.emit('helpOpen', open);
      },

      arriveInstruments: function (index, instruments) {
        var arrive = bridge.platform.arriveInstruments;
        return arrive ? Promise.resolve(arrive(index, instruments)) : Promise.resolve(false);
      },

      clock: function () {
        return bridge.platform.clock ? bridge.platform.clock() : 0;
      },

      handed: function () {
        return bridge.platform.handed ? bridge.platform.handed() : 0;
      }
    };
    return bridge;
  }

  if (typeof module === 'object' && module.exports)
    module.exports = { createBridge: createBridge, EVENTS: EVENTS, SOUND_STATES: SOUND_STATES };
  else
    root.kelmBridge = createBridge();
})(typeof window !== 'undefined' ? window : this);
