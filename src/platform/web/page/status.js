// What the page says along the bottom of the picture: the loading's progress,
// the first failure (with Reload where reloading can help), the game's end
// (with Play again) and short notes (the sound's), as the loader tells them
// through the bridge (bridge.js). A failure or the end is final: later news
// changes nothing. Enter presses the one button there once the game is over.
(function (root) {
  'use strict';

  // The end's words: the game's own start-up message, or the normal end.
  function endText(startupMessage) {
    if (startupMessage)
      return startupMessage + '\nThe game could not start: its files on this site are damaged or do not ' +
        'belong together. Reloading will not help until they are replaced.';
    return 'The game has ended.';
  }

  function start(bridge) {
    var status = document.getElementById('status');
    var notice = document.getElementById('notice');
    var progress = document.getElementById('progress');
    var actions = document.getElementById('actions');
    var finished = false;
    var noteTimer = null;

    function shown() {
      status.classList.toggle('empty', notice.textContent === '' && !actions.firstChild && progress.hidden);
    }
    function say(text) {
      clearTimeout(noteTimer);
      noteTimer = null;
      notice.textContent = text;
      shown();
    }
    function offer(label, act) {
      actions.textContent = '';
      if (label) {
        var button = document.createElement('button');
        button.textContent = label;
        button.addEventListener('click', act);
        actions.appendChild(button);
      }
      shown();
    }
    function reload() {
      location.reload();
    }
    function stopProgress() {
      progress.hidden = true;
      shown();
    }

    bridge.on('progress', function (fraction) {
      if (finished)
        return;
      progress.hidden = false;
      progress.value = Math.max(0, Math.min(1, fraction));
      shown();
    });
    bridge.on('started', function () {
      if (finished)
        return;
      stopProgress();
      say('');
    });
    bridge.on('failed', function (message, canReload) {
      if (finished)
        return;
      finished = true;
      stopProgress();
      offer(canReload ? 'Reload' : null, reload);
      say(message);
    });
    bridge.on('ended', function (startupMessage) {
      if (finished)
        return;
      finished = true;
      stopProgress();
      document.getElementById('helpAnswer').hidden = true;
      if (startupMessage) {
        offer(null);
      } else {
        offer('Play again', function () {
          root.kelmOffline ? root.kelmOffline.playAgain() : reload();
        });
      }
      say(endText(startupMessage));
    });
    window.addEventListener('keydown', function (event) {
      if (finished && (event.code === 'Enter' || event.code === 'NumpadEnter') && actions.firstChild &&
          !event.repeat && document.activeElement !== actions.firstChild)
        actions.firstChild.click();
    });

    progress.hidden = false;
    say('Loading…');

    return {
      // A note that goes after ms milliseconds, unless something else is said
      // meanwhile; never over a failure or the end.
      note: function (text, ms) {
        if (finished)
          return;
        say(text);
        noteTimer = setTimeout(function () {
          if (!finished && notice.textContent === text)
            say('');
        }, ms);
      },
      finished: function () { return finished; }
    };
  }

  var api = { endText: endText, start: start };
  if (typeof module === 'object' && module.exports)
    module.exports = api;
  else {
    root.kelmStatus = api;
    Object.assign(api, start(root.kelmBridge));
  }
})(typeof window !== 'undefined' ? window : this);
