// The browser's side of the library's web drivers: every function the C of
// web_*.c calls in the browser (declared in web_library.h), linked into the
// program with emcc --js-library. What crosses to the page goes through the
// page's bridge (src/platform/web/page/bridge.js, window.kelmBridge) and
// nowhere else; what the drivers keep between calls is WebPage's.
//
// Emscripten copies each function here into the program by its source text:
// a function sees only the program's scope (HEAP*, the C's exports as _name,
// UTF8ToString, FS) and the helpers named in its __deps, never this file's.
mergeInto(LibraryManager.library, {
  // --- What the drivers share -------------------------------------------------
  $WebPage: {
    clock: null,
    keyboard: null,
    mouse: null,
    screen: null,
    // The page's bridge: loader.js starts the program only after bridge.js ran.
    bridge: function () {
      return window.kelmBridge;
    }
  },

  // --- The clock (web_turn.c) --------------------------------------------------
  // The page's time less the time it spent hidden: while hidden it stands still.
  web_clock_start__deps: ['$WebPage'],
  web_clock_start: function () {
    var clock = { hidden_since: document.hidden ? performance.now() : -1, hidden_for: 0 };
    clock.now = function () {
      var now = clock.hidden_since >= 0 ? clock.hidden_since : performance.now();
      return now - clock.hidden_for;
    };
    clock.listener = function () {
      if (document.hidden && clock.hidden_since < 0)
        clock.hidden_since = performance.now();
      else if (!document.hidden && clock.hidden_since >= 0) {
        clock.hidden_for += performance.now() - clock.hidden_since;
        clock.hidden_since = -1;
      }
    };
    document.addEventListener('visibilitychange', clock.listener);
    clock.start = clock.now();
    WebPage.clock = clock;
    var platform = WebPage.bridge().platform;
    platform.clock = function () { return clock.now() - clock.start; };
    platform.handed = function () { return _web_timer_handed(); };
  },

  web_clock_now__deps: ['$WebPage'],
  web_clock_now: function () {
    var clock = WebPage.clock;
    return clock.now() - clock.start;
  },

  web_clock_stop__deps: ['$WebPage'],
  web_clock_stop: function () {
    var clock = WebPage.clock;
    if (clock)
      document.removeEventListener('visibilitychange', clock.listener);
    WebPage.clock = null;
  },

  // Until the browser's next painted frame (an Asyncify import: the program
  // stops here and carries on when the frame comes).
  web_wait_for_frame__deps: ['$Asyncify'],
  web_wait_for_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      requestAnimationFrame(function () { wakeUp(); });
    });
  },

  // --- The keyboard (web_keyboard.c) -------------------------------------------
  web_keyboard_name__deps: ['$WebPage'],
  web_keyboard_name: function (code, scancode) {
    if (!WebPage.keyboard)
      WebPage.keyboard = { scancodes: {}, listeners: null };
    WebPage.keyboard.scancodes[UTF8ToString(code)] = scancode;
  },

  // The game's keys are kept from the browser, except with Ctrl, Alt or Meta
  // (the browser's shortcuts), F5 and F11 (reload, full screen), Tab and
  // Shift+Tab (the way to the page's controls from the keyboard), Enter on one
  // of the page's controls (which it presses), and Esc while the page's help
  // is open (which closes it). When the page loses the focus or is hidden,
  // every key counts as released: it hears no key going up elsewhere.
  web_keyboard_listen__deps: ['$WebPage'],
  web_keyboard_listen: function (key_f5, key_f11) {
    var keyboard = WebPage.keyboard;
    var bridge = WebPage.bridge();
    function shifts(event) {
      return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
             (event.metaKey ? 8 : 0) | (event.getModifierState('CapsLock') ? 16 : 0) |
             (event.getModifierState('NumLock') ? 32 : 0) | (event.getModifierState('ScrollLock') ? 64 : 0);
    }
    function onControl(event) {
      var target = event.target;
      return !!(target && target.closest && target !== document.body &&
                target.closest('button, a[href], input, select, textarea, [tabindex]'));
    }
    function pages(event) {
      if (event.code === 'Tab')
        return true;
      if (event.code === 'Escape' && bridge.state.helpOpen)
        return true;
      return (event.code === 'Enter' || event.code === 'NumpadEnter') && onControl(event);
    }
    function key(event, pressed) {
      var scancode = keyboard.scancodes[event.code];
      if (!scancode)
        return;
      if (pages(event)) {
        // A release still goes to the game, so that nothing it saw pressed stays held.
        if (!pressed)
          _web_keyboard_event(scancode, -1, shifts(event));
        return;
      }
      var character = -1;
      if (pressed) {
        if (event.key.length == 1 || (event.key.length == 2 && event.key.codePointAt(0) > 0xFFFF))
          character = event.key.codePointAt(0);
        else if (event.key == 'Enter')
          character = 13;
        else if (event.key == 'Backspace')
          character = 8;
        else if (event.key == 'Escape')
          character = 27;
        else
          character = 0;
      }
      _web_keyboard_event(scancode, character, shifts(event));
      var browsers_own = event.ctrlKey || event.altKey || event.metaKey ||
                         scancode == key_f5 || scancode == key_f11;
      if (!browsers_own)
        event.preventDefault();
    }
    keyboard.listeners = {
      keydown: function (event) { key(event, true); },
      keyup: function (event) { key(event, false); },
      blur: function () { _web_keyboard_lost(); }
    };
    keyboard.hidden = function () {
      if (document.hidden)
        _web_keyboard_lost();
    };
    for (var name in keyboard.listeners)
      window.addEventListener(name, keyboard.listeners[name], true);
    document.addEventListener('visibilitychange', keyboard.hidden);
  },

  web_keyboard_stop__deps: ['$WebPage'],
  web_keyboard_stop: function () {
    var keyboard = WebPage.keyboard;
    if (keyboard && keyboard.listeners) {
      for (var name in keyboard.listeners)
        window.removeEventListener(name, keyboard.listeners[name], true);
      document.removeEventListener('visibilitychange', keyboard.hidden);
      keyboard.listeners = null;
    }
  },

  // --- The mouse, fingers and pens (web_mouse.c) ---------------------------------
  // Which pointer drives the game is WebPointers' (web_pointers.js, before the
  // program): the newest down on the picture. Here only the events and the
  // driver's calls.
  web_mouse_listen__deps: ['$WebPage'],
  web_mouse_listen: function () {
    var canvas = Module['canvas'];
    if (!canvas)
      return 0;
    var mouse = { canvas: canvas, cursor: canvas.style.cursor, touchAction: canvas.style.touchAction,
                  pointers: WebPointers.initial(), turn: 0, turnPending: false };
    function at(event) {
      return WebPointers.place(event.clientX, event.clientY, canvas.getBoundingClientRect(),
                               canvas.width, canvas.height);
    }
    function apply(change) {
      mouse.pointers = change.state;
      change.keys.forEach(function (k) { _web_keyboard_event(k.key, k.down ? 0 : -1, 0); });
      if (change.mouse)
        _web_mouse_event(change.mouse.x, change.mouse.y, 0, change.mouse.buttons);
    }
    function loseAll() {
      apply(WebPointers.loseAll(mouse.pointers));
    }
    mouse.listeners = [
      [canvas, 'pointerdown', function (event) {
        event.preventDefault();
        try { canvas.setPointerCapture(event.pointerId); } catch (e) {}
        var p = at(event);
        apply(WebPointers.press(mouse.pointers, event.pointerId, p[0], p[1], event.buttons,
                                _web_mouse_answer_key(p[0], p[1])));
      }],
      [canvas, 'pointermove', function (event) {
        var p = at(event);
        apply(WebPointers.move(mouse.pointers, event.pointerId, p[0], p[1], event.buttons,
                               event.pointerType !== 'touch'));
      }],
      [canvas, 'pointerup', function (event) {
        var p = at(event);
        apply(WebPointers.release(mouse.pointers, event.pointerId, p[0], p[1], event.buttons));
      }],
      [canvas, 'pointercancel', function (event) {
        apply(WebPointers.cancel(mouse.pointers, event.pointerId));
      }],
      [canvas, 'lostpointercapture', function (event) {
        apply(WebPointers.cancel(mouse.pointers, event.pointerId));
      }],
      [canvas, 'wheel', function (event) {
        _web_mouse_event(0, 0, event.deltaY < 0 ? 1 : -1, -1);
        event.preventDefault();
      }],
      [canvas, 'contextmenu', function (event) { event.preventDefault(); }],
      [canvas, 'touchstart', function (event) { event.preventDefault(); }],
      [window, 'blur', loseAll],
      [document, 'visibilitychange', function () {
        if (document.hidden)
          loseAll();
      }]
    ];
    mouse.listeners.forEach(function (l) { l[0].addEventListener(l[1], l[2], { passive: false }); });
    canvas.style.cursor = 'none';
    canvas.style.touchAction = 'none';
    WebPage.mouse = mouse;
    return 1;
  },

  web_mouse_stop__deps: ['$WebPage'],
  web_mouse_stop: function () {
    var mouse = WebPage.mouse;
    if (!mouse)
      return;
    mouse.listeners.forEach(function (l) { l[0].removeEventListener(l[1], l[2]); });
    mouse.canvas.style.cursor = mouse.cursor;
    mouse.canvas.style.touchAction = mouse.touchAction;
    WebPage.mouse = null;
  },

  // Which turn of the browser's this is: the count goes up when the program
  // next hands the thread back (a microtask runs only then).
  web_mouse_turn__deps: ['$WebPage'],
  web_mouse_turn: function () {
    var mouse = WebPage.mouse;
    if (!mouse)
      return 0;
    if (!mouse.turnPending) {
      mouse.turnPending = true;
      queueMicrotask(function () {
        mouse.turn++;
        mouse.turnPending = false;
      });
    }
    return mouse.turn;
  },

  // --- The screen (web_screen.c) ---------------------------------------------------
  web_canvas_open__deps: ['$WebPage'],
  web_canvas_open: function (width, height) {
    var canvas = Module['canvas'];
    var context = canvas && canvas.getContext ? canvas.getContext('2d') : null;
    if (!context)
      return 0;
    canvas.width = width;
    canvas.height = height;
    WebPage.screen = { context: context, image: context.createImageData(width, height) };
    // The screen driver puts only the lines that changed: a canvas the browser
    // lost and gave back blank gets the whole picture again, from the
    // program's memory, where it always stands whole.
    canvas.addEventListener('contextrestored', function () {
      var screen = WebPage.screen;
      if (screen && screen.context === context && screen.buffer === HEAPU8.buffer)
        context.putImageData(screen.image, 0, 0);
    });
    return 1;
  },

  // An image over the program's memory, made again only when that memory has
  // grown (and so moved); only the changed band of lines goes into the canvas.
  web_canvas_show__deps: ['$WebPage'],
  web_canvas_show: function (rgba, width, height, from, to) {
    var screen = WebPage.screen;
    if (screen.buffer !== HEAPU8.buffer || screen.at !== rgba) {
      screen.buffer = HEAPU8.buffer;
      screen.at = rgba;
      screen.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    }
    screen.context.putImageData(screen.image, 0, 0, 0, from, width, to - from + 1);
  },

  web_canvas_close__deps: ['$WebPage'],
  web_canvas_close: function () {
    WebPage.screen = null;
  },

  // --- The system (web_system.c) -----------------------------------------------------
  // allegro_message(): the game's start-up failure, for the page to say.
  web_show_message__deps: ['$WebPage'],
  web_show_message: function (text) {
    WebPage.bridge().emit('message', UTF8ToString(text));
  },

  web_set_title: function (text) {
    document.title = UTF8ToString(text);
  },

  web_program_name: function (out, size) {
    stringToUTF8(thisProgram.split('/').pop(), out, size);
  },

  web_screen_size: function (width, height) {
    HEAP32[width >> 2] = screen.width;
    HEAP32[height >> 2] = screen.height;
    return 0;
  },

  // --- Sound (web_sound.c) -------------------------------------------------------------
  web_audio_available: function () {
    return (typeof AudioContext !== 'undefined' || typeof webkitAudioContext !== 'undefined') ? 1 : 0;
  },

  // The context, its output through a gain (the page's mute: silence at the
  // very end, the mix unchanged), and the node that plays the mixer's blocks:
  // our AudioWorklet processor (kelm-mixer.js, beside the page) where the
  // browser has one, else a ScriptProcessorNode. The sound's state goes to the
  // page through the bridge: waiting for a key or a click, running, hidden
  // with the page, or off when the browser refuses to start it (a strict
  // autoplay policy, no device), which is said and never thrown; the game
  // plays on and every later key or click tries again.
  web_audio_open__deps: ['$WebPage'],
  web_audio_open: function (rate, frames, ahead, samples) {
    var bridge = WebPage.bridge();
    var Context = typeof AudioContext !== 'undefined' ? AudioContext : webkitAudioContext;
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
    var output = context.createGain();
    output.gain.value = bridge.state.muted ? 0 : 1;
    output.connect(context.destination);
    var audio = { context: context, node: null, output: output, kind: null, instrumentsLoaded: 0,
                  started: false, closed: false, refused: null, asked: 0 };
    // How long a resumed context may take to run before the page hears that
    // the browser keeps it silent (one that never answers, as Firefox can).
    var ANSWER_MS = 1500;
    function report() {
      if (audio.closed)
        return;
      if (context.state === 'running')
        bridge.setSound('running');
      else if (document.hidden)
        bridge.setSound('hidden');
      else if (audio.refused)
        bridge.setSound('off', audio.refused);
      else if (!audio.started)
        bridge.setSound('waiting');
    }
    function resume() {
      var asked = ++audio.asked;
      var answer;
      try {
        answer = Promise.resolve(context.resume());
      } catch (e) {
        answer = Promise.reject(e);
      }
      answer.then(function () {
        if (context.state !== 'running' && asked === audio.asked && !audio.refused)
          audio.refused = 'the browser keeps the sound suspended';
        report();
      }, function (e) {
        if (asked === audio.asked)
          audio.refused = (e && e.name ? e.name + ': ' : '') + (e && e.message ? e.message : String(e));
        report();
      });
      setTimeout(function () {
        if (!audio.closed && asked === audio.asked && context.state !== 'running' && !document.hidden) {
          audio.refused = audio.refused || 'the browser keeps the sound suspended';
          report();
        }
      }, ANSWER_MS);
    }
    context.onstatechange = function () {
      if (context.state === 'running')
        audio.refused = null;
      report();
    };
    /* One block from the mixer, as the two channels' floats. */
    function mix(left, right) {
      _web_sound_mix();
      var mixed = HEAP16.subarray(samples >> 1, (samples >> 1) + frames * 2);
      for (var i = 0; i < frames; i++) {
        left[i] = mixed[2 * i] / 32768;
        right[i] = mixed[2 * i + 1] / 32768;
      }
    }
    function useScriptProcessor() {
      var node = context.createScriptProcessor(frames, 0, 2);
      node.onaudioprocess = function (event) {
        mix(event.outputBuffer.getChannelData(0), event.outputBuffer.getChannelData(1));
      };
      node.connect(output);
      audio.node = node;
      audio.kind = 'ScriptProcessorNode';
    }
    if (context.audioWorklet && typeof AudioWorkletNode !== 'undefined') {
      context.audioWorklet.addModule('kelm-mixer.js').then(function () {
        if (audio.closed)
          return;
        var node = new AudioWorkletNode(context, 'kelm-mixer', {
          numberOfInputs: 0, outputChannelCount: [2], processorOptions: { frames: frames, ahead: ahead }
        });
        node.port.onmessage = function (event) {
          if (audio.closed)
            return;
          var spent = event.data;
          mix(spent[0], spent[1]);
          node.port.postMessage(spent, [spent[0].buffer, spent[1].buffer]);
        };
        node.connect(output);
        audio.node = node;
        audio.kind = 'AudioWorkletNode';
      }, function () {
        if (!audio.closed)
          useScriptProcessor();
      });
    } else {
      useScriptProcessor();
    }
    audio.gesture = function () {
      audio.started = true;
      if (!document.hidden && context.state !== 'running')
        resume();
      report();
    };
    audio.visibility = function () {
      if (document.hidden)
        Promise.resolve(context.suspend()).catch(function () {});
      else if (audio.started)
        resume();
      report();
    };
    audio.unmute = bridge.on('muted', function (on) {
      output.gain.value = on ? 0 : 1;
    });
    ['keydown', 'mousedown', 'pointerdown', 'touchend'].forEach(function (name) {
      window.addEventListener(name, audio.gesture, true);
    });
    document.addEventListener('visibilitychange', audio.visibility);
    bridge.audio = audio;
    report();
    return context.sampleRate;
  },

  web_audio_close__deps: ['$WebPage'],
  web_audio_close: function () {
    var bridge = WebPage.bridge();
    var audio = bridge.audio;
    if (!audio)
      return;
    audio.closed = true;
    ['keydown', 'mousedown', 'pointerdown', 'touchend'].forEach(function (name) {
      window.removeEventListener(name, audio.gesture, true);
    });
    document.removeEventListener('visibilitychange', audio.visibility);
    audio.unmute();
    audio.context.onstatechange = null;
    if (audio.node) {
      audio.node.onaudioprocess = null;
      if (audio.node.port)
        audio.node.port.onmessage = null;
      audio.node.disconnect();
    }
    Promise.resolve(audio.context.close()).catch(function () {});
    bridge.audio = null;
    bridge.platform.arriveInstruments = null;
    bridge.setSound('none');
  },

  // The instruments made in the page, loaded one a task so that the picture
  // goes on between them (the objects: the index and each instrument, a
  // datafile object's bytes, its properties first).
  web_instruments_offer__deps: ['$WebPage', '$FS'],
  web_instruments_offer: function () {
    var bridge = WebPage.bridge();
    function datafile(objects) {
      var size = 12;
      objects.forEach(function (o) { size += o.length; });
      var bytes = new Uint8Array(size);
      var view = new DataView(bytes.buffer);
      view.setUint32(0, 0x736C682E);   /* "slh.": not compressed */
      view.setUint32(4, 0x414C4C2E);   /* "ALL." */
      view.setUint32(8, objects.length);
      var at = 12;
      objects.forEach(function (o) { bytes.set(o, at); at += o.length; });
      return bytes;
    }
    bridge.platform.arriveInstruments = function (index, instruments) {
      return new Promise(function (resolve) {
        var next = 0;
        function step() {
          var name = _web_instruments_file();
          var audio = bridge.audio;
          if (!name || !audio)
            return resolve(false);
          var file = UTF8ToString(name);
          if (next < instruments.length) {
            FS.writeFile(file, datafile([index, instruments[next++]]));
            _web_instruments_load();
            audio.instrumentsLoaded++;
            setTimeout(step, 0);
          } else {
            FS.writeFile(file, datafile([index]));
            resolve(true);
          }
        }
        step();
      });
    };
  }
});
