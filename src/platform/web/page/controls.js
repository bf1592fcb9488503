// The page's controls, in their strip beside or below the picture (fit.js):
// the thumb keys where the device has touch (Swap, Shot, Quit: the game's own
// keys, held as long as the finger), Mute (sound.js), Full (full screen, also
// F) and "?" (the text, when it has no room of its own; Esc closes it). Tab
// and Shift+Tab reach them during play; Enter presses the one with the focus
// (the game's keys stay the game's). F12's screenshot, which the game writes
// into the page's memory, is offered as a download.
(function (root) {
  'use strict';

  // A device with a touch screen or a pen gets the thumb keys.
  function hasTouch(nav, win) {
    return nav.maxTouchPoints > 0 || 'ontouchstart' in win ||
      !!(win.matchMedia && win.matchMedia('(any-pointer: coarse)').matches);
  }

  // What a key does on the page, before the game hears it: 'help' closes the
  // help, 'press' presses the control with the focus, null leaves the key to
  // the game (and the browser).
  function pageKey(event, helpOpen, focusedControl) {
    if (event.ctrlKey || event.altKey || event.metaKey)
      return null;
    if (event.code === 'Escape' && helpOpen)
      return 'help';
    if (focusedControl && (event.code === 'Enter' || event.code === 'NumpadEnter'))
      return 'press';
    return null;
  }

  function start(bridge) {
    var pad = document.getElementById('pad');
    var canvas = document.getElementById('screen');
    var helpButton = document.getElementById('helpButton');
    var fullButton = document.getElementById('fullButton');
    var touch = hasTouch(navigator, window);
    // The help is open only while it covers the picture: with room of its
    // own the text is simply there (and Esc is the game's again).
    var fit = root.kelmFit.start(function () { return bridge.state.helpOpen; }, function (where) {
      if (where !== 'over')
        bridge.setHelpOpen(false);
    });

    Array.prototype.forEach.call(pad.querySelectorAll('button[data-code]'), function (button) {
      button.hidden = !touch;
    });

    function setHelp(open) {
      bridge.setHelpOpen(open);
      fit();
    }
    helpButton.addEventListener('click', function () {
      setHelp(!bridge.state.helpOpen);
    });

    // Keys the page answers itself, seen before the game's (its listeners come
    // later, on the window too).
    window.addEventListener('keydown', function (event) {
      var focused = document.activeElement;
      var control = focused && focused.tagName === 'BUTTON' ? focused : null;
      var act = pageKey(event, bridge.state.helpOpen, control);
      if (!act)
        return;
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.repeat)
        return;
      if (act === 'help') {
        setHelp(false);
        helpButton.focus();
      } else {
        control.click();
      }
    }, true);

    // Full screen from its button and from F (a key the game does not read),
    // turned to landscape where the browser lets a page do that.
    function toggleFullscreen() {
      var rootElement = document.documentElement;
      if (document.fullscreenElement || document.webkitFullscreenElement) {
        (document.exitFullscreen || document.webkitExitFullscreen).call(document);
        return;
      }
      var ask = rootElement.requestFullscreen || rootElement.webkitRequestFullscreen;
      if (!ask)
        return;
      Promise.resolve(ask.call(rootElement)).then(function () {
        if (screen.orientation && screen.orientation.lock)
          return screen.orientation.lock('landscape').catch(function () {});
      }).catch(function () {});
    }
    fullButton.addEventListener('click', toggleFullscreen);
    document.addEventListener('fullscreenchange', function () {
      fullButton.textContent = document.fullscreenElement ? 'Exit' : 'Full';
    });
    // A browser that lets no page go full screen (a phone's Safari) gets no button for it.
    if (!document.documentElement.requestFullscreen && !document.documentElement.webkitRequestFullscreen)
      fullButton.hidden = true;
    window.addEventListener('keydown', function (event) {
      if (event.code === 'KeyF' && !event.ctrlKey && !event.altKey && !event.metaKey && !event.repeat)
        toggleFullscreen();
    });

    // The thumb keys: held as long as the finger, the game's own keys.
    Array.prototype.forEach.call(pad.querySelectorAll('button[data-code]'), function (button) {
      var down = null;
      function send(type) {
        window.dispatchEvent(new KeyboardEvent(type, { code: button.dataset.code, key: button.dataset.key,
                                                       bubbles: true, cancelable: true }));
      }
      function up(event) {
        if (down === null || (event && event.pointerId !== down))
          return;
        down = null;
        send('keyup');
      }
      button.addEventListener('pointerdown', function (event) {
        event.preventDefault();
        if (down !== null)
          return;
        down = event.pointerId;
        try { button.setPointerCapture(event.pointerId); } catch (e) {}
        send('keydown');
      });
      button.addEventListener('pointerup', up);
      button.addEventListener('pointercancel', up);
      button.addEventListener('lostpointercapture', up);
      // Enter on the key with the focus: a press and release.
      button.addEventListener('click', function (event) {
        if (event.detail !== 0 || down !== null)
          return;
        send('keydown');
        setTimeout(function () { send('keyup'); }, 100);
      });
    });
    document.addEventListener('contextmenu', function (event) {
      if (pad.contains(event.target) || event.target === canvas)
        event.preventDefault();
    });

    // F12 saves screenshot.pcx in the game's working folder, here the page's
    // file system in memory: each new one is offered as a download.
    var lastShot = null;
    function offerScreenshot() {
      var FS = window.Module && Module.FS;
      if (!FS)
        return;
      var path = FS.cwd().replace(/\/$/, '') + '/screenshot.pcx';
      var stat;
      try {
        stat = FS.stat(path);
      } catch (e) {
        return;
      }
      var shot = stat.ino + ':' + stat.mtime.getTime() + ':' + stat.size;
      if (shot === lastShot)
        return;
      lastShot = shot;
      var link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([FS.readFile(path)], { type: 'image/x-pcx' }));
      link.download = 'screenshot.pcx';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    }
    bridge.on('started', function () {
      setInterval(offerScreenshot, 250);
    });
  }

  var api = { hasTouch: hasTouch, pageKey: pageKey, start: start };
  if (typeof module === 'object' && module.exports)
    module.exports = api;
  else {
    root.kelmControls = api;
    start(root.kelmBridge);
  }
})(typeof window !== 'undefined' ? window : this);
