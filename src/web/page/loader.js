// How the page's files load (a stand-in until the loader with the split data
// arrives): kelm-data.js, which fetches kelm.data, then the program, kelm.js.
// It reports through window.kelmPage, which index.html defines: progress,
// failed(message, canReload), started() when main runs, ended(startupMessage).
(function () {
  var page = window.kelmPage;
  var startupMessage = null;
  var over = false;
  function fail(message, canReload) {
    if (over)
      return;
    over = true;
    page.failed(message, canReload);
  }
  window.Module = {
    canvas: document.getElementById('screen'),
    thisProgram: 'kelm',
    // main is started here rather than by the runtime, so that the page hears
    // when it returns (argc 0, argv an empty list).
    noInitialRun: true,
    onRuntimeInitialized: function () {
      page.started();
      Promise.resolve(Module.ccall('main', 'number', ['number', 'array'], [0, [0, 0, 0, 0]], { async: true }))
        .then(function () {
          over = true;
          page.ended(startupMessage);
        }, function (error) {
          fail('The game stopped with an error (' + error + '). Reload the page to play again.', true);
        });
    },
    onAllegroMessage: function (text) {
      startupMessage = text;
    },
    onAbort: function (what) {
      fail('The game could not run (' + what + '). Reload the page to try again.', true);
    },
    printErr: function (text) {
      console.warn(text);
    },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m && Number(m[2]) > 0)
        page.progress(Number(m[1]) / Number(m[2]));
    }
  };
  // The data package throws from its download's handler when the server
  // answers with an error.
  window.addEventListener('error', function (event) {
    if (/kelm\.data/.test(String(event.message)))
      fail('The game\'s data (kelm.data) is missing on this site (' + event.message + ').', false);
  });
  function load(name, next) {
    var script = document.createElement('script');
    script.src = name;
    script.onload = next;
    script.onerror = function () {
      fail('The game\'s file ' + name + ' could not be loaded. If the network is down, reload when ' +
           'it is back; otherwise the site is missing it.', true);
    };
    document.body.appendChild(script);
  }
  load('kelm-data.js', function () { load('kelm.js', function () {}); });
})();
