// The offline copy, the page's side (the worker is sw.js): the worker asked
// for once the page's own downloads are over (the instruments come after the
// dialog; the loader's bridge.load says when), so that the copy takes its files
// from the browser's cache and never competes with the loading; the page's
// version told to it, so that on a first visit it takes this page only when
// the page is its own version; and Play again, which lets a waiting new
// version take over first when this is the last page of the old one.
(function (root) {
  'use strict';

  // Written by tools/machine/web/build.sh: the version of the page's files.
  var VERSION = '@KELM_VERSION@';

  function available(win) {
    return 'serviceWorker' in win.navigator && /^https?:$/.test(win.location.protocol);
  }

  // Whether to ask for the copy yet: the instruments settled, or a minute gone.
  function loaded(instruments, waitedMs) {
    return /^(in|none|failed)$/.test(instruments) || waitedMs > 60000;
  }

  function start(bridge) {
    var asked = false;
    var workers = available(window) ? navigator.serviceWorker : null;
    if (workers) {
      // The worker asks an open page no worker has yet for its version.
      workers.addEventListener('message', function (event) {
        if (event.data && event.data.kind === 'version?' && event.source)
          event.source.postMessage({ kind: 'version', version: VERSION });
      });
      workers.startMessages();
    }

    function keep() {
      if (asked || !workers)
        return;
      asked = true;
      workers.register('sw.js').then(function () {
        return workers.ready;
      }).then(function (registration) {
        if (!workers.controller && registration.active)
          registration.active.postMessage({ kind: 'version', version: VERSION, ask: true });
      }).catch(function (e) {
        console.warn('The offline copy is not kept: ' + e);
      });
    }
    function keepWhenLoaded(since) {
      if (loaded(bridge.load.instruments, Date.now() - since))
        keep();
      else
        setTimeout(function () { keepWhenLoaded(since); }, 500);
    }
    bridge.on('started', function () { keepWhenLoaded(Date.now()); });
    bridge.on('ended', function (startupMessage) {
      if (!startupMessage)
        keep();
    });

    function reload() {
      location.reload();
    }
    return {
      // Playing again loads the page again: with the newest version, when one
      // is waiting and this is the last page of the old one (sw.js).
      playAgain: function () {
        if (!workers)
          return reload();
        workers.getRegistration().then(function (registration) {
          if (!registration || !registration.waiting)
            return reload();
          workers.addEventListener('controllerchange', reload);
          registration.waiting.postMessage('take over');
          setTimeout(reload, 3000);
        }, reload);
      }
    };
  }

  var api = { VERSION: VERSION, loaded: loaded, start: start };
  if (typeof module === 'object' && module.exports)
    module.exports = api;
  else {
    root.kelmOffline = api;
    Object.assign(api, start(root.kelmBridge));
  }
})(typeof window !== 'undefined' ? window : this);
