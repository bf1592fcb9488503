// Runs in a worker, before the instruments' generator (kelm-mkpatches, built
// for the page as kelm-instruments.js): the generator writes the set into
// its own file system in memory, and the set's bytes go back to the page.
Module['arguments'] = ['/patches.dat'];
Module['print'] = function () {};
Module['printErr'] = function (text) { console.warn(text); };
Module['onAbort'] = function (what) { postMessage({ error: 'the generator stopped: ' + what }); };
Module['postRun'] = [function () {
  var bytes;
  try {
    bytes = FS.readFile('/patches.dat');
  } catch (e) {
    postMessage({ error: 'the generator wrote nothing' });
    return;
  }
  postMessage({ bytes: bytes.buffer }, [bytes.buffer]);
}];
// The generator's failure is said by the message above; the page is spared
// the same as an uncaught error of the worker.
self.addEventListener('error', function (event) { event.preventDefault(); });
self.addEventListener('unhandledrejection', function (event) { event.preventDefault(); });
