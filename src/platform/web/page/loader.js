// How the page loads the game: what the dialog needs first, the music's
// instruments after, and every failure said on the page.
//
// First the program (kelm.js, kelm.wasm) and the resource file's generator
// (kelm-data.js, kelm-data.wasm), fetched together with their progress
// reported (progress), each checked against its length and SHA-256 as the
// build wrote them below: a file missing (an HTTP error), cut off (fewer
// bytes than built) or damaged (other bytes, or a program the browser cannot
// compile) stops the start with a message naming the file (failed). The
// resource file is our own generated art and sound: the same generator the
// native build runs makes it here, in a worker, while the program's code
// still arrives (the file's 422 kB, 163 kB gzipped, most of it the sounds'
// noise, come from 48 kB of generator), and the bytes are checked against the
// native build's own. Then main runs (started) with an instrument set that
// holds only its index, so the dialog shows without waiting for the
// instruments' 2 MB.
//
// The instruments are our own generated sound: after the dialog shows, a
// worker runs the same generator the native build runs (kelm-instruments.js,
// .wasm: a few tens of kilobytes instead of the set's 2 MB) and hands back the
// set, checked against the native build's own bytes. The sound driver then
// loads it one instrument a task (arriveInstruments); a game already in play
// hears the music join.
//
// Everything the loader tells the page, and hands the platform, goes through
// the page's bridge (bridge.js: the events progress, failed, started, ended,
// instrumentsFailed; bridge.load, where the tests read the instruments' state:
// "waiting", "making", "loading", "in", "none", "failed"). This is also the
// page's one check that the browser can run the game at all (WebAssembly).
(function () {
  'use strict';

  // Written by tools/machine/web/build.sh: each file's length and SHA-256, the
  // resource file's and the instruments' own, and the set's index alone (base64).
  var BUILT = /*@BUILT@*/ null;

  var bridge = window.kelmBridge;
  var stopped = false;
  var load = bridge.load;

  function fail(message, canReload) {
    if (stopped)
      return;
    stopped = true;
    load.failures.push(message);
    bridge.emit('failed', message, canReload);
  }

  // A Failure carries what to tell the player.
  function Failure(message, canReload) {
    this.message = message;
    this.canReload = canReload;
  }

  function hex(buffer) {
    var bytes = new Uint8Array(buffer), text = '';
    for (var i = 0; i < bytes.length; i++)
      text += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
    return text;
  }

  // The digest needs a secure page (https or this machine); elsewhere the
  // length alone is checked.
  function sha256(bytes) {
    if (!window.crypto || !window.crypto.subtle)
      return Promise.resolve(null);
    return window.crypto.subtle.digest('SHA-256', bytes).then(hex, function () { return null; });
  }

  function checked(name, bytes, want) {
    if (bytes.length < want.size)
      return Promise.reject(new Failure('The download of ' + name + ' was cut off (' + bytes.length +
        ' of ' + want.size + ' bytes). Reload the page to try again.', true));
    return sha256(bytes).then(function (sum) {
      if (bytes.length !== want.size || (sum !== null && sum !== want.sha256))
        throw new Failure('The file ' + name + ' on the server is damaged (not the one this page was built ' +
          'with): the site needs to be published again. Reloading will not help.', false);
      return bytes;
    });
  }

  // The program's code compiled as it arrives, while its bytes are checked:
  // kept only if they pass.
  var compiling = null;

  // Fetches a file whole, reporting each arriving chunk to onBytes.
  function fetchFile(name, onBytes) {
    var want = BUILT.files[name];
    return fetch(name).then(function (response) {
      if (response.ok && name === 'kelm.wasm' && WebAssembly.compileStreaming)
        compiling = WebAssembly.compileStreaming(response.clone()).catch(function () { return null; });
      if (!response.ok)
        throw new Failure(response.status === 404 || response.status === 410
          ? 'The file ' + name + ' is missing from the server (HTTP ' + response.status + '): the site ' +
            'needs to be published again. Reloading will not help.'
          : 'The server could not send ' + name + ' (HTTP ' + response.status + '). Reload the page to ' +
            'try again.', response.status >= 500 || response.status === 408 || response.status === 429);
      if (!response.body || !response.body.getReader)
        return response.arrayBuffer().then(function (buffer) {
          onBytes(buffer.byteLength);
          return new Uint8Array(buffer);
        });
      var reader = response.body.getReader();
      var parts = [], length = 0;
      function next() {
        return reader.read().then(function (chunk) {
          if (chunk.done) {
            var bytes = new Uint8Array(length), at = 0;
            parts.forEach(function (p) { bytes.set(p, at); at += p.length; });
            return bytes;
          }
          parts.push(chunk.value);
          length += chunk.value.length;
          onBytes(chunk.value.length);
          return next();
        });
      }
      return next().catch(function (error) {
        if (error instanceof Failure)
          throw error;
        throw new Failure('The download of ' + name + ' was cut off (' + length + ' of ' + want.size +
          ' bytes). Reload the page to try again.', true);
      });
    }, function (error) {
      if (error instanceof Failure)
        throw error;
      throw new Failure('The file ' + name + ' could not be fetched (no connection?). Reload the page to ' +
        'try again.', true);
    }).then(function (bytes) { return checked(name, bytes, want); });
  }

  // The program and the resource file's generator, in parallel, with one
  // progress; the generator set to work as soon as it is in.
  function loadFirst() {
    var names = ['kelm.js', 'kelm.wasm', 'kelm-data.js', 'kelm-data.wasm'];
    var total = 0, got = 0;
    names.forEach(function (n) { total += BUILT.files[n].size; });
    bridge.emit('progress', 0);
    var files = names.map(function (name) {
      return fetchFile(name, function (n) {
        got += n;
        if (!stopped)
          bridge.emit('progress', Math.min(1, got / total));
      });
    });
    var data = Promise.all(files.slice(2)).then(function (generator) {
      return makeData(generator[0], generator[1]);
    });
    return Promise.all([files[0], files[1], data]);
  }

  // Run where the generator's code is: makes the file and hands its bytes on.
  var MAKE_DATA = 'function kelmMakeData(wasm) {\n' +
    '  return KelmData({ wasmBinary: wasm }).then(function (m) {\n' +
    '    var at = m._kelm_data_make();\n' +
    '    return m.HEAPU8.slice(at, at + m._kelm_data_size());\n' +
    '  });\n' +
    '}\n';
  var IN_WORKER = 'onmessage = function (event) {\n' +
    '  kelmMakeData(event.data).then(function (bytes) { postMessage(bytes.buffer, [bytes.buffer]); },\n' +
    '    function (error) { postMessage({ error: String(error) }); });\n' +
    '};\n';

  // The resource file from its generator's checked code: in a worker, so
  // that the page goes on while it is made; on the page's own thread where
  // there are no workers.
  function makeData(code, wasm) {
    var cannot = function (why) {
      return new Failure('The game\'s resource file could not be made in this browser (' + why + '). Reload ' +
        'the page to try again.', true);
    };
    var made = new Promise(function (resolve, reject) {
      if (typeof Worker === 'undefined') {
        var make = new Function(new TextDecoder().decode(code) + '\n' + MAKE_DATA + 'return kelmMakeData;')();
        make(wasm).then(resolve, function (error) { reject(cannot(String(error))); });
        return;
      }
      var url = URL.createObjectURL(new Blob([code, '\n', MAKE_DATA, IN_WORKER], { type: 'text/javascript' }));
      var worker = new Worker(url);
      var done = function () {
        worker.terminate();
        URL.revokeObjectURL(url);
      };
      worker.onerror = function (event) {
        event.preventDefault();
        done();
        reject(cannot(event.message || 'its worker stopped'));
      };
      worker.onmessage = function (event) {
        done();
        if (event.data.error)
          reject(cannot(event.data.error));
        else
          resolve(new Uint8Array(event.data));
      };
      worker.postMessage(wasm);
    });
    return made.then(function (bytes) {
      var want = BUILT.data;
      return sha256(bytes).then(function (sum) {
        if (bytes.length !== want.size || (sum !== null && sum !== want.sha256))
          throw new Failure('The resource file made by kelm-data.js and kelm-data.wasm is not the one this ' +
            'page was built with (a file on the server is damaged): the site needs to be published again. ' +
            'Reloading will not help.', false);
        return bytes;
      });
    });
  }

  function decode(base64) {
    var text = atob(base64), bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++)
      bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // A datafile's objects, each its bytes from its first property to its end.
  function objectsOf(bytes) {
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    var count = view.getUint32(8), at = 12, objects = [];
    for (var i = 0; i < count; i++) {
      var start = at;
      while (view.getUint32(at) === 0x70726F70)   // "prop": type, size, text
        at += 12 + view.getUint32(at + 8);
      at += 12 + view.getUint32(at + 4);
      objects.push(bytes.subarray(start, at));
    }
    return objects;
  }

  function instrumentsFailed(message) {
    if (load.instruments === 'failed')
      return;
    load.instruments = 'failed';
    load.failures.push(message);
    console.warn(message);
    bridge.emit('instrumentsFailed', message);
  }

  // After the dialog shows: the instruments made in a worker, then handed to
  // the sound driver.
  function loadInstruments() {
    if (typeof Worker === 'undefined') {
      instrumentsFailed('This browser cannot make the music\'s instruments (no workers): ' +
        'the game plays without music.');
      return;
    }
    load.instruments = 'making';
    var started = performance.now();
    var worker;
    try {
      worker = new Worker('kelm-instruments.js');
    } catch (e) {
      instrumentsFailed('The music\'s instruments could not be made (' + e.message + '): the game ' +
        'plays without music. Reload the page to try again.');
      return;
    }
    worker.onerror = function (event) {
      event.preventDefault();
      worker.terminate();
      instrumentsFailed('The music\'s instruments could not be made (kelm-instruments.js or ' +
        'kelm-instruments.wasm missing or damaged on the server): the game plays without music.');
    };
    worker.onmessage = function (event) {
      if (event.data.error) {
        worker.terminate();
        instrumentsFailed('The music\'s instruments could not be made (' + event.data.error + '): the ' +
          'game plays without music.');
        return;
      }
      worker.terminate();
      var bytes = new Uint8Array(event.data.bytes);
      checked('the instruments', bytes, BUILT.instruments).then(function () {
        load.madeMs = performance.now() - started;
        var objects = objectsOf(bytes);
        var index = objects.filter(function (o) { return isIndex(o); });
        var instruments = objects.filter(function (o) { return !isIndex(o); });
        load.instruments = 'loading';
        // false: no sound in this browser, so no music.
        return bridge.arriveInstruments(index[0], instruments).then(function (done) {
          load.instruments = done ? 'in' : 'none';
          load.inMs = performance.now() - started;
        });
      }).catch(function (error) {
        instrumentsFailed(error instanceof Failure ? error.message : String(error));
      });
    };
  }

  var INDEX_NAME = 'default_cfg';
  function isIndex(object) {
    var view = new DataView(object.buffer, object.byteOffset, object.byteLength);
    if (view.getUint32(0) !== 0x70726F70 || view.getUint32(8) !== INDEX_NAME.length)
      return false;
    return String.fromCharCode.apply(null, object.subarray(12, 12 + INDEX_NAME.length)) === INDEX_NAME;
  }

  function start(files) {
    var program = files[0], wasm = files[1], data = files[2];
    var startupMessage = null;
    // The game's start-up message, which Linux shows in a box of its own.
    bridge.on('message', function (text) {
      startupMessage = text;
    });
    var script = document.createElement('script');
    var url = URL.createObjectURL(new Blob([program], { type: 'text/javascript' }));
    window.Module = {
      canvas: document.getElementById('screen'),
      thisProgram: 'kelm',
      // main is started here rather than by the runtime, so that the page
      // hears when it returns: it gives the browser its turns while it runs,
      // and the promise settles when it is done (argc 0, argv an empty list).
      noInitialRun: true,
      instantiateWasm: function (imports, receive) {
        Promise.resolve(compiling).then(function (module) {
          return module ? WebAssembly.instantiate(module, imports).then(function (instance) {
            return { instance: instance, module: module };
          }) : WebAssembly.instantiate(wasm, imports);
        }).then(function (result) {
          receive(result.instance, result.module);
        }, function () {
          fail('The file kelm.wasm on the server is damaged (this browser cannot compile it): the site ' +
            'needs to be published again. Reloading will not help.', false);
        });
        return {};
      },
      // The game finds its files as on Linux: media/kelmdata.dat in its
      // working folder, patches.dat beside the program; both in the page's
      // root folder.
      preRun: [function () {
        var FS = window.Module.FS;
        FS.mkdir('/media');
        FS.writeFile('/media/kelmdata.dat', data);
        FS.writeFile('/patches.dat', decode(BUILT.index));
      }],
      onRuntimeInitialized: function () {
        URL.revokeObjectURL(url);
        bridge.emit('started');
        Promise.resolve(Module.ccall('main', 'number', ['number', 'array'], [0, [0, 0, 0, 0]], { async: true }))
          .then(function () {
            if (!stopped)
              bridge.emit('ended', startupMessage);
          }, function (error) {
            fail('The game stopped with an error (' + error + '). Reload the page to play again.', true);
          });
        // Once the dialog is on the screen (two painted frames), the rest.
        requestAnimationFrame(function () { requestAnimationFrame(loadInstruments); });
      },
      onAbort: function (what) {
        fail('The game stopped with an error (' + what + '). Reload the page to play again.', true);
      },
      printErr: function (text) {
        console.warn(text);
      }
    };
    script.onerror = function () {
      fail('The file kelm.js on the server is damaged (this browser cannot run it): the site needs to be ' +
        'published again. Reloading will not help.', false);
    };
    script.src = url;
    document.body.appendChild(script);
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function' ||
      typeof fetch !== 'function' || typeof Promise === 'undefined') {
    fail('This browser cannot run the game: it has no WebAssembly (or it is turned off). ' +
      'A current Chrome, Firefox, Safari or Edge runs it.', false);
    return;
  }
  loadFirst().then(start, function (error) {
    if (error instanceof Failure)
      fail(error.message, error.canReload);
    else
      fail('The game could not load (' + error + '). Reload the page to try again.', true);
  });
})();
