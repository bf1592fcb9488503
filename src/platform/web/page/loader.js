// How the page loads the game: what the dialog needs first, the music's
// instruments after, and every failure said on the page.
//
// First the program (kelm.js, kelm.wasm) and the resource file's generator
// (kelm-data.js, kelm-data.wasm), fetched together with their progress
// reported (the bridge's 'progress'), each checked against its length and
// SHA-256 as the build wrote them below: a file missing (an HTTP error), cut
// off (fewer bytes than built), stalled (no bytes for STALL_MS) or damaged
// (other bytes, or a program the browser cannot compile) stops the start with
// a message naming the file ('failed', with whether a reload can help). The
// resource file is our own generated art and sound: the same generator the
// native build runs makes it here, in a worker, while the program's code
// still arrives (the file's 422 kB, 163 kB gzipped, most of it the sounds'
// noise, come from 48 kB of generator), and the bytes are checked against the
// native build's own. Then main runs ('started') with an instrument set that
// holds only its index, so the dialog shows without waiting for the
// instruments' 2 MB.
//
// The instruments are our own generated sound: after the dialog shows, a
// worker runs the same generator the native build runs (kelm-instruments.js,
// .wasm: a few tens of kilobytes instead of the set's 2 MB) and hands back the
// set, checked against the native build's own bytes. The platform's sound
// driver then loads it one instrument a task (bridge.arriveInstruments); a
// game already in play hears the music join.
//
// bridge.load tells the tests what happened: the instruments' state
// ("waiting", "making", "loading", "in", "none", "failed").
//
// The messages and the checks are plain functions, which the page's unit
// tests run under Node (the file exports them there, and loads nothing).
(function (root) {
  'use strict';

  // Written by tools/machine/web/build.sh: each file's length and SHA-256, the
  // resource file's and the instruments' own, and the set's index alone (base64).
  var BUILT = /*@BUILT@*/ null;

  // A download that has had no byte for this long has stalled: a connection
  // kept open that brings nothing more (on the slowest mobile link the page's
  // files bring bytes many times a second).
  var STALL_MS = 15000;

  // What to tell the player of each failure, and whether reloading can help.
  function failure(kind, name, detail) {
    detail = detail || {};
    var published = 'the site needs to be published again. Reloading will not help.';
    var again = 'Reload the page to try again.';
    switch (kind) {
    case 'status':
      if (detail.status === 404 || detail.status === 410)
        return { message: 'The file ' + name + ' is missing from the server (HTTP ' + detail.status + '): ' + published,
                 canReload: false };
      // A server failing, or too busy: it may answer the next time. Any
      // other refusal (403, a wrong address) is the site's to mend.
      if (detail.status >= 500 || detail.status === 408 || detail.status === 429)
        return { message: 'The server could not send ' + name + ' (HTTP ' + detail.status + '). ' + again,
                 canReload: true };
      return { message: 'The server refused to send ' + name + ' (HTTP ' + detail.status + '): the site ' +
               'needs mending. Reloading will not help.', canReload: false };
    case 'unreachable':
      return { message: 'The file ' + name + ' could not be fetched (no connection?). ' + again, canReload: true };
    case 'cut':
      return { message: 'The download of ' + name + ' was cut off (' + detail.got + ' of ' + detail.size +
               ' bytes). ' + again, canReload: true };
    case 'stalled':
      return { message: 'The download of ' + name + ' stopped: nothing came for ' + Math.round(STALL_MS / 1000) +
               ' s (' + detail.got + ' of ' + detail.size + ' bytes). ' + again, canReload: true };
    case 'damaged':
      return { message: 'The file ' + name + ' on the server is damaged (not the one this page was built with): ' +
               published, canReload: false };
    case 'uncompilable':
      return { message: 'The file ' + name + ' on the server is damaged (this browser cannot compile it): ' +
               published, canReload: false };
    case 'unrunnable':
      return { message: 'The file ' + name + ' on the server is damaged (this browser cannot run it): ' + published,
               canReload: false };
    case 'unmade':
      return { message: 'The game\'s resource file could not be made in this browser (' + detail.what + '). ' +
               again, canReload: true };
    case 'made wrong':
      return { message: 'The resource file made by kelm-data.js and kelm-data.wasm is not the one this page was ' +
               'built with (a file on the server is damaged): ' + published, canReload: false };
    case 'no WebAssembly':
      return { message: 'This browser cannot run the game: it has no WebAssembly (or it is turned off). ' +
               'A current Chrome, Firefox, Safari or Edge runs it.', canReload: false };
    case 'stopped':
      return { message: 'The game stopped with an error (' + detail.what + '). Reload the page to play again.',
               canReload: true };
    default:
      return { message: 'The game could not load (' + detail.what + '). ' + again, canReload: true };
    }
  }

  // Whether a file's bytes are the ones built: null when they are, else the
  // failure. sum is their SHA-256, null where the page cannot compute it.
  function check(name, length, sum, want) {
    if (length < want.size)
      return failure('cut', name, { got: length, size: want.size });
    if (length !== want.size || (sum !== null && sum !== want.sha256))
      return failure('damaged', name);
    return null;
  }

  // Whether this browser can run the game at all.
  function capable(win) {
    return typeof win.WebAssembly === 'object' && typeof win.WebAssembly.instantiate === 'function' &&
      typeof win.fetch === 'function' && typeof win.Promise === 'function';
  }

  // Of downloads [{name, got, size, done}], the one a stall is said of (the
  // first unfinished), when the last byte came at lastAt and it is now now;
  // null while bytes come or all are done.
  function stalled(downloads, lastAt, now) {
    if (now - lastAt < STALL_MS)
      return null;
    for (var i = 0; i < downloads.length; i++)
      if (!downloads[i].done)
        return downloads[i];
    return null;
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

  var INDEX_NAME = 'default_cfg';
  function isIndex(object) {
    var view = new DataView(object.buffer, object.byteOffset, object.byteLength);
    if (view.getUint32(0) !== 0x70726F70 || view.getUint32(8) !== INDEX_NAME.length)
      return false;
    return String.fromCharCode.apply(null, object.subarray(12, 12 + INDEX_NAME.length)) === INDEX_NAME;
  }

  var api = { BUILT: BUILT, STALL_MS: STALL_MS, failure: failure, check: check, capable: capable, stalled: stalled,
              objectsOf: objectsOf, isIndex: isIndex };
  if (typeof module === 'object' && module.exports) {
    module.exports = api;
    return;
  }

  var bridge = root.kelmBridge;
  var stopped = false;
  var load = bridge.load;

  function fail(said) {
    if (stopped)
      return;
    stopped = true;
    load.failures.push(said.message);
    bridge.emit('failed', said.message, said.canReload);
  }

  // A Failure carries what to tell the player.
  function Failure(said) {
    this.said = said;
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
      return Promise.reject(new Failure(check(name, bytes.length, null, want)));
    return sha256(bytes).then(function (sum) {
      var wrong = check(name, bytes.length, sum, want);
      if (wrong)
        throw new Failure(wrong);
      return bytes;
    });
  }

  // The program's code compiled as it arrives, while its bytes are checked:
  // kept only if they pass.
  var compiling = null;

  // Fetches a file whole, reporting each arriving chunk to onBytes; the
  // download's record is {name, got, size, done}.
  function fetchFile(download, signal, onBytes) {
    var name = download.name, want = BUILT.files[name];
    return fetch(name, { signal: signal }).then(function (response) {
      onBytes(0);
      if (response.ok && name === 'kelm.wasm' && WebAssembly.compileStreaming)
        compiling = WebAssembly.compileStreaming(response.clone()).catch(function () { return null; });
      if (!response.ok)
        throw new Failure(failure('status', name, { status: response.status }));
      if (!response.body || !response.body.getReader)
        return response.arrayBuffer().then(function (buffer) {
          download.got = buffer.byteLength;
          onBytes(buffer.byteLength);
          return new Uint8Array(buffer);
        });
      var reader = response.body.getReader();
      var parts = [];
      function next() {
        return reader.read().then(function (chunk) {
          if (chunk.done) {
            var bytes = new Uint8Array(download.got), at = 0;
            parts.forEach(function (p) { bytes.set(p, at); at += p.length; });
            return bytes;
          }
          parts.push(chunk.value);
          download.got += chunk.value.length;
          onBytes(chunk.value.length);
          return next();
        });
      }
      return next().catch(function (error) {
        if (error instanceof Failure)
          throw error;
        throw new Failure(failure('cut', name, { got: download.got, size: want.size }));
      });
    }, function (error) {
      if (error instanceof Failure)
        throw error;
      throw new Failure(failure('unreachable', name));
    }).then(function (bytes) {
      download.done = true;
      return checked(name, bytes, want);
    });
  }

  // The program and the resource file's generator, in parallel, with one
  // progress, the generator set to work as soon as it is in; a stall is said
  // (and the downloads given up) once no byte has come for STALL_MS.
  function loadFirst() {
    var downloads = ['kelm.js', 'kelm.wasm', 'kelm-data.js', 'kelm-data.wasm'].map(function (name) {
      return { name: name, got: 0, size: BUILT.files[name].size, done: false };
    });
    var total = 0, got = 0;
    downloads.forEach(function (d) { total += d.size; });
    var aborter = typeof AbortController === 'function' ? new AbortController() : null;
    var lastAt = Date.now();
    var watch = setInterval(function () {
      var stall = stalled(downloads, lastAt, Date.now());
      if (!stall)
        return;
      clearInterval(watch);
      fail(failure('stalled', stall.name, { got: stall.got, size: stall.size }));
      if (aborter)
        aborter.abort();
    }, 1000);
    bridge.emit('progress', 0);
    var files = downloads.map(function (download) {
      return fetchFile(download, aborter && aborter.signal, function (n) {
        lastAt = Date.now();
        got += n;
        if (!stopped)
          bridge.emit('progress', Math.min(1, got / total));
      });
    });
    var data = Promise.all(files.slice(2)).then(function (generator) {
      return makeData(generator[0], generator[1]);
    });
    return Promise.all([files[0], files[1], data]).then(function (first) {
      clearInterval(watch);
      return first;
    }, function (error) {
      clearInterval(watch);
      throw error;
    });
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
      return new Failure(failure('unmade', null, { what: why }));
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
          throw new Failure(failure('made wrong'));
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
        instrumentsFailed(error instanceof Failure ? error.said.message : String(error));
      });
    };
  }

  function start(files) {
    var program = files[0], wasm = files[1], data = files[2];
    var startupMessage = null;
    var script = document.createElement('script');
    var url = URL.createObjectURL(new Blob([program], { type: 'text/javascript' }));
    // The game's start-up message, which Linux shows in a box of its own.
    bridge.on('message', function (text) {
      startupMessage = text;
    });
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
          fail(failure('uncompilable', 'kelm.wasm'));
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
            fail(failure('stopped', null, { what: error }));
          });
        // Once the dialog is on the screen (two painted frames), the rest.
        requestAnimationFrame(function () { requestAnimationFrame(loadInstruments); });
      },
      onAbort: function (what) {
        fail(failure('stopped', null, { what: what }));
      },
      printErr: function (text) {
        console.warn(text);
      }
    };
    script.onerror = function () {
      fail(failure('unrunnable', 'kelm.js'));
    };
    script.src = url;
    document.body.appendChild(script);
  }

  if (!capable(window)) {
    fail(failure('no WebAssembly'));
    return;
  }
  loadFirst().then(start, function (error) {
    fail(error instanceof Failure ? error.said : failure('other', null, { what: error }));
  });
})(typeof window !== 'undefined' ? window : this);
