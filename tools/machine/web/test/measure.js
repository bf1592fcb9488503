// Figures of the web build in headless Chromium, for docs/measurements.md:
//   node measure.js --url URL --folder DIR --refs DIR [--loads N] [--play-seconds S] [--isolated]
// prints, as JSON, the time from the start of each page load to the dialog on
// the canvas (a fresh browser each time, nothing cached), as it is and under
// Lighthouse's mobile throttling (150 ms round trips, 1.6 Mbit/s down, the CPU
// four times slower); the game's own work per frame in the page: from the
// browser handing the program its turn for a frame to the program asking for
// the next one (ticks, composing, the stretch to the screen, the screen's trip
// into the canvas), over S seconds of untouched play on the easiest answer;
// the frames a second with the CPU four times slower; and the time from the
// answer key to the first frame of play, with the music's instruments in and
// with the answer before they are; and the time to the dialog on a second,
// offline visit, from the page's offline copy. --isolated: URL sends the
// headers that isolate the page (test/serve.js --isolated), and so does the
// server of this run's own, for the page's clock's finer steps (5 µs, not 100).
'use strict';

const path = require('path');
const { readPcx, colours } = require('./pcx');
const web = require('./page');
const { serveFolder } = require('./serve');

function argument(name, fallback) {
  const at = process.argv.indexOf(name);
  if (at >= 0 && at + 1 < process.argv.length)
    return process.argv[at + 1];
  if (fallback === undefined)
    throw new Error(`missing ${name}`);
  return fallback;
}

const url = argument('--url');
const folder = argument('--folder');
const loads = Number(argument('--loads', '5'));
const playSeconds = Number(argument('--play-seconds', '6'));
const isolated = process.argv.includes('--isolated');
const dialog = readPcx(path.join(argument('--refs'), 'dialog.pcx'));

// In the page, before its own scripts: the time of the first picture put into
// the canvas that is the dialog, and the program's time for each frame.
function instrument(width, height, base64) {
  const bytes = atob(base64);
  const want = new Uint8Array(4 * width * height * 4);
  for (let y = 0; y < 2 * height; y++)
    for (let x = 0; x < 2 * width; x++) {
      const from = 3 * ((y >> 1) * width + (x >> 1));
      const to = 4 * (y * 2 * width + x);
      want[to] = bytes.charCodeAt(from);
      want[to + 1] = bytes.charCodeAt(from + 1);
      want[to + 2] = bytes.charCodeAt(from + 2);
      want[to + 3] = 255;
    }
  const wantWords = new Uint32Array(want.buffer);
  window.kelmDialogAt = null;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    put.call(this, image, ...rest);
    if (window.kelmDialogAt === null && image.data.length === want.length) {
      const words = new Uint32Array(image.data.buffer, image.data.byteOffset, image.data.length / 4);
      if (words.every((w, i) => w === wantWords[i]))
        window.kelmDialogAt = performance.now();
    }
  };
  window.kelmFrameWork = [];
  window.kelmAnswerAt = null;
  window.kelmFirstFrameAt = null;
  window.addEventListener('keydown', (event) => {
    if (event.code === 'Digit4' && window.kelmAnswerAt === null)
      window.kelmAnswerAt = performance.now();
  }, true);
  window.kelmFrameTimes = [];
  let turnStart = null;
  const frame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => {
    if (window.kelmAnswerAt !== null && window.kelmFirstFrameAt === null)
      window.kelmFirstFrameAt = performance.now();
    if (turnStart !== null)
      window.kelmFrameWork.push(performance.now() - turnStart);
    turnStart = null;
    return frame((time) => {
      turnStart = performance.now();
      window.kelmFrameTimes.push(time);
      callback(time);
    });
  };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Lighthouse's mobile throttling, through the DevTools protocol.
async function throttle(page) {
  const session = await page.target().createCDPSession();
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions',
    { offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 93750 });
  await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// kind: 'dialog', 'mobile' (the dialog throttled), 'play' (the instruments in
// before the answer), 'early' (the answer before the instruments, the CPU
// four times slower throughout), 'offline' (a first visit until the offline
// copy is kept, then the dialog of a reload with the network gone).
async function load(kind) {
  const browser = await web.launch();
  let server = null;
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 700 });
    await page.evaluateOnNewDocument(web.installProbe);
    await page.evaluateOnNewDocument(instrument, dialog.width, dialog.height,
      Buffer.from(colours(dialog)).toString('base64'));
    let release = () => {};
    let from = url;
    if (kind === 'early') {
      // Held back by a server of this run's own: the browser's interception
      // does not reliably reach the request the page's worker makes.
      const held = new Promise((resolve) => { release = resolve; });
      server = await serveFolder(folder, async (name) => {
        if (name === 'kelm-instruments.wasm')
          await held;
        return false;
      }, { isolated });
      from = server.url;
    }
    if (kind === 'mobile')
      await throttle(page);
    if (kind === 'early') {
      const session = await page.target().createCDPSession();
      await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    }
    await page.goto(from, { waitUntil: 'load' });
    const dialogAt = await web.pollUntil('dialog', () => web.inPage(page, () => window.kelmDialogAt));
    if (kind === 'dialog' || kind === 'mobile') {
      // What came over the wire before it, headers included, by the browser's
      // own count (Resource Timing's transferSize).
      const wireBytes = await web.inPage(page, (at) => {
        const navigation = performance.getEntriesByType('navigation')[0];
        let bytes = navigation ? navigation.transferSize : 0;
        for (const entry of performance.getEntriesByType('resource'))
          if (entry.responseEnd <= at)
            bytes += entry.transferSize;
        return bytes;
      }, dialogAt);
      return { dialogAt, wireBytes };
    }
    if (kind === 'offline') {
      await web.pollUntil('the offline copy', () => web.inPage(page, async () =>
        !!navigator.serviceWorker.controller || !!(await navigator.serviceWorker.getRegistration())?.active));
      await web.pollUntil('the offline copy kept', () => web.inPage(page, async () =>
        (await caches.keys()).length === 1));
      const session = await page.target().createCDPSession();
      await session.send('Network.enable');
      await session.send('Network.emulateNetworkConditions',
        { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
      await page.reload({ waitUntil: 'load' });
      return { dialogAt: await web.pollUntil('dialog offline', () => web.inPage(page, () => window.kelmDialogAt)) };
    }
    if (kind === 'play')
      await web.pollUntil('instruments', () => web.inPage(page, () => kelmBridge.load.instruments === 'in'));
    await web.pressKey(page, '4');
    await sleep(1000);
    await web.inPage(page, () => { window.kelmFrameWork = []; window.kelmFrameTimes = []; });
    await sleep(playSeconds * 1000);
    const work = await web.inPage(page, () => window.kelmFrameWork);
    const times = await web.inPage(page, () => window.kelmFrameTimes);
    const startMs = await web.inPage(page, () => window.kelmFirstFrameAt - window.kelmAnswerAt);
    const instruments = await web.inPage(page, () => kelmBridge.load.instruments);
    // The clock's step: the least time it shows go by.
    const clockStepMs = await web.inPage(page, () => {
      let least = Infinity;
      for (let i = 0; i < 200; i++) {
        const start = performance.now();
        let now;
        while ((now = performance.now()) === start)
          ;
        least = Math.min(least, now - start);
      }
      return least;
    });
    release();
    const fps = (times.length - 1) * 1000 / (times[times.length - 1] - times[0]);
    // Chromium's clock steps by 0.1 ms unless the page is isolated, about a
    // frame's work here: the median of such steps says little, their mean
    // (over hundreds of frames, each step's place in its 0.1 ms a matter of
    // chance) more; with 5 µs steps both tell.
    const frameMeanMs = work.reduce((a, b) => a + b, 0) / work.length;
    return { dialogAt, frames: work.length, frameMs: median(work), frameMeanMs, startMs, fps, instruments, clockStepMs };
  } finally {
    await browser.close();
    if (server)
      server.close();
  }
}

(async () => {
  const dialogMs = [];
  const mobileMs = [];
  const mobileWireBytes = [];
  for (let i = 0; i < loads; i++) {
    dialogMs.push((await load('dialog')).dialogAt);
    const mobile = await load('mobile');
    mobileMs.push(mobile.dialogAt);
    mobileWireBytes.push(mobile.wireBytes);
  }
  const offlineMs = [];
  for (let i = 0; i < loads; i++)
    offlineMs.push((await load('offline')).dialogAt);
  const play = await load('play');
  const early = await load('early');
  console.log(JSON.stringify({
    dialogMs, mobileMs, mobileWireBytes, offlineMs, frames: play.frames, frameMs: play.frameMs, frameMeanMs: play.frameMeanMs, startMs: play.startMs,
    clockStepMs: play.clockStepMs, earlyStartMs: early.startMs, earlyInstruments: early.instruments, fps4x: early.fps, fps: play.fps,
  }));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
