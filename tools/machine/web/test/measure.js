// Figures of the web build in headless Chromium, for the README:
//   node measure.js --url URL --refs DIR [--loads N] [--play-seconds S]
// prints, as JSON, the time from the start of each page load to the dialog on
// the canvas (a fresh browser each time, nothing cached), and the game's own
// work per frame in the page: from the browser handing the program its turn
// for a frame to the program asking for the next one (ticks, composing, the
// stretch to the screen, the screen's trip into the canvas), over S seconds
// of untouched play on the easiest answer; and the time from the answer key to
// the first frame of play, in which the music's instruments load.
'use strict';

const path = require('path');
const { readPcx, colours } = require('./pcx');
const web = require('./page');

function argument(name, fallback) {
  const at = process.argv.indexOf(name);
  if (at >= 0 && at + 1 < process.argv.length)
    return process.argv[at + 1];
  if (fallback === undefined)
    throw new Error(`missing ${name}`);
  return fallback;
}

const url = argument('--url');
const loads = Number(argument('--loads', '5'));
const playSeconds = Number(argument('--play-seconds', '6'));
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
      const words = new Uint32Array(image.data.buffer);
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
      callback(time);
    });
  };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function load(withPlay) {
  const browser = await web.launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 700 });
    await page.evaluateOnNewDocument(web.installProbe);
    await page.evaluateOnNewDocument(instrument, dialog.width, dialog.height,
      Buffer.from(colours(dialog)).toString('base64'));
    await page.goto(url, { waitUntil: 'load' });
    const dialogAt = await web.pollUntil('dialog', () => web.inPage(page, () => window.kelmDialogAt));
    if (!withPlay)
      return { dialogAt };
    await web.pressKey(page, '4');
    await new Promise((resolve) => setTimeout(resolve, 1000));   // the music's instruments loaded
    await web.inPage(page, () => { window.kelmFrameWork = []; });
    await new Promise((resolve) => setTimeout(resolve, playSeconds * 1000));
    const work = await web.inPage(page, () => window.kelmFrameWork);
    const startMs = await web.inPage(page, () => window.kelmFirstFrameAt - window.kelmAnswerAt);
    return { dialogAt, frames: work.length, frameMs: median(work), startMs };
  } finally {
    await browser.close();
  }
}

(async () => {
  const dialogMs = [];
  for (let i = 0; i < loads; i++)
    dialogMs.push((await load(false)).dialogAt);
  const play = await load(true);
  console.log(JSON.stringify({ dialogMs, frames: play.frames, frameMs: play.frameMs, startMs: play.startMs }));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
