// The sound as the page shows it: the Mute button and M (a key the game does
// not read), which silence samples and music at once through the platform
// (bridge.setMuted) and are remembered for the next visit; and what the page
// says of the sound as the platform reports it (bridge.state.sound): waiting
// for the first key, refused or stopped by the browser, or missing.
(function (root) {
  'use strict';

  var STORE = 'kelm.muted';

  var NO_SOUND = 'This browser cannot play sound: the game plays without it.';

  // The line of the help about the sound, for the platform's sound state;
  // audio says whether the browser has Web Audio at all ('none' is also the
  // state before the game opens its sound).
  function helpLine(sound, audio) {
    if (sound === 'waiting' || (sound === 'none' && audio))
      return 'Sound starts with your first key, click or tap. M or Mute silences it.';
    if (sound === 'off')
      return offLine();
    if (sound === 'none')
      return NO_SOUND;
    return 'M or Mute silences the sound.';
  }

  function offLine(reason) {
    return 'The sound is off: the browser did not let the page play it' + (reason ? ' (' + reason + ')' : '') +
      '. A key, click or tap on the page tries again; if the sound stays off, allow sound for this site in ' +
      "the browser's settings (and check the speakers), then reload.";
  }

  // What the page says when the state changes to this one ('' for nothing).
  function noteFor(sound, reason) {
    if (sound === 'off')
      return offLine(reason);
    if (sound === 'none')
      return NO_SOUND;
    return '';
  }

  // The remembered choice; a browser that keeps nothing (storage turned off)
  // starts with sound.
  function remembered(storage) {
    try {
      return !!storage && storage.getItem(STORE) === '1';
    } catch (e) {
      return false;
    }
  }
  function remember(storage, muted) {
    try {
      if (storage)
        storage.setItem(STORE, muted ? '1' : '0');
    } catch (e) {
      // Remembered for this visit only.
    }
  }

  function start(bridge, status) {
    var button = document.getElementById('muteButton');
    var line = document.getElementById('soundLine');
    var audio = !!(window.AudioContext || window.webkitAudioContext);
    var storage = null;
    try {
      storage = window.localStorage;
    } catch (e) {
      // A page that may keep nothing.
    }

    function show() {
      var muted = bridge.state.muted;
      button.textContent = muted ? 'Unmute' : 'Mute';
      button.setAttribute('aria-pressed', String(muted));
      line.textContent = helpLine(bridge.state.sound, audio);
    }
    function toggle() {
      bridge.setMuted(!bridge.state.muted);
    }

    bridge.on('muted', function (muted) {
      remember(storage, muted);
      show();
    });
    bridge.on('sound', function (state) {
      show();
      var text = noteFor(state.sound, state.reason);
      if (text)
        status.note(text, 10000);
    });
    button.addEventListener('click', toggle);
    window.addEventListener('keydown', function (event) {
      if (event.code === 'KeyM' && !event.ctrlKey && !event.altKey && !event.metaKey && !event.repeat)
        toggle();
    });

    // Muted last time: muted from the start (else the choice stays as it is).
    if (remembered(storage))
      bridge.setMuted(true);
    // A browser without Web Audio: the platform opens none and never says so.
    if (!audio)
      bridge.on('started', function () {
        if (bridge.state.sound === 'none')
          status.note(NO_SOUND, 6000);
      });
    show();
  }

  var api = { STORE: STORE, helpLine: helpLine, noteFor: noteFor, remembered: remembered, remember: remember,
              start: start };
  if (typeof module === 'object' && module.exports)
    module.exports = api;
  else {
    root.kelmSound = api;
    start(root.kelmBridge, root.kelmStatus);
  }
})(typeof window !== 'undefined' ? window : this);
