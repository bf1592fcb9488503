// The game's page in headless Chromium (Debian's /usr/bin/chromium), driven
// through the DevTools protocol with puppeteer-core: what the test and the
// measurements share.
'use strict';

const puppeteer = require('puppeteer-core');

// Every wait is a deadline on a polled condition, long enough for a loaded
// two-core machine; a passing run never waits it out.
// (KELM_WEB_PATIENCE_MS shortens it when trying slips, where a test fails by
// waiting it out.)
const PATIENCE_MS = Number(process.env.KELM_WEB_PATIENCE_MS) || 60000;
const POLL_MS = 50;

// Headless, and no connection to anything but the page's own server.
const CHROMIUM_FLAGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// A fresh profile each time (puppeteer's own, removed on close).
function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
  });
}

// Debian's Firefox, over WebDriver BiDi (no driver to download).
async function launchFirefox() {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
  });
  browser.kelmFirefox = true;
  return browser;
}

async function pollUntil(what, condition, patience = PATIENCE_MS) {
  const end = Date.now() + patience;
  for (;;) {
    const value = await condition();
    if (value)
      return value;
    if (Date.now() > end)
      throw new Error(`no ${what} within ${patience / 1000} s`);
    await new Promise((resolve) => setTimeout(resolve, POLL_MS));
  }
}

// In the page: reading the canvas against pictures of the back buffer (each
// of its pixels a 2x2 block of the canvas), kept there so that each poll sends
// only a name. The reading is quick, so that the game keeps its frames while
// the test looks.
function installProbe() {
  // The page's tasks of 50 ms and more, [start, length], for a failure to show.
  window.kelmLongTasks = [];
  try {
    new PerformanceObserver((list) => {
      for (const task of list.getEntries())
        window.kelmLongTasks.push([Math.round(task.startTime), Math.round(task.duration)]);
    }).observe({ type: 'longtask', buffered: true });
  } catch (e) {
    // Firefox keeps no long tasks.
  }
  // Every key event the page gets, [type, code, whether the page kept the
  // browser from acting on it], as seen after the page's own listeners.
  window.kelmKeys = [];
  for (const type of ['keydown', 'keyup'])
    window.addEventListener(type, (event) => window.kelmKeys.push([type, event.code, event.defaultPrevented]));
  // The frames the program has asked the browser for: one after each picture.
  window.kelmFrames = 0;
  const requestFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => {
    window.kelmFrames++;
    return requestFrame(callback);
  };
  window.kelmProbe = {
    pictures: {},
    points: {},
    // The names of the pictures the canvas shows at each one's kept points.
    showing(names) {
      const image = this.canvas();
      return names.filter((name) => this.differingAt(name, this.points[name], image) === 0);
    },
    // The canvas as it is now, kept as a picture of the back buffer's size.
    keep(name) {
      const image = this.canvas();
      const width = image.width / 2, height = image.height / 2;
      const words = new Uint32Array(width * height);
      for (let y = 0; y < height; y++)
        for (let x = 0; x < width; x++)
          words[y * width + x] = image.words[2 * y * image.width + 2 * x];
      this.pictures[name] = { width, height, words };
    },
    // The canvas's pixels, one RGBA word each.
    canvas() {
      const canvas = document.getElementById('screen');
      const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      return { width: image.width, height: image.height, words: new Uint32Array(image.data.buffer) };
    },
    // Canvas pixels that differ from the whole picture (-1: not its size yet).
    differing(name) {
      const want = this.pictures[name];
      const image = this.canvas();
      if (image.width !== 2 * want.width || image.height !== 2 * want.height)
        return -1;
      let count = 0;
      for (let y = 0; y < image.height; y++) {
        const row = y * image.width;
        const wantRow = (y >> 1) * want.width;
        for (let x = 0; x < image.width; x++)
          if (image.words[row + x] !== want.words[wantRow + (x >> 1)])
            count++;
      }
      return count;
    },
    // Canvas pixels that differ from the picture at its listed points only
    // (given, or kept under the picture's name).
    differingAt(name, points = this.points[name], image = this.canvas()) {
      const want = this.pictures[name];
      let count = 0;
      for (let i = 0; i < points.length; i += 2) {
        const expected = want.words[points[i + 1] * want.width + points[i]];
        const at = 2 * points[i + 1] * image.width + 2 * points[i];
        for (const offset of [0, 1, image.width, image.width + 1])
          if (image.words[at + offset] !== expected)
            count++;
      }
      return count;
    },
    // The back-buffer columns of a row that show the colour.
    columnsOf(row, rgb) {
      const image = this.canvas();
      const word = new Uint32Array(Uint8Array.of(rgb[0], rgb[1], rgb[2], 255).buffer)[0];
      const found = [];
      for (let x = 0; x < image.width; x += 2)
        if (image.words[2 * row * image.width + x] === word)
          found.push(x / 2);
      return found;
    },
  };
}

// Runs fn(...args) in the page and gives back its result, as page.evaluate
// does, but not as a gesture of the player's: puppeteer's own evaluate counts
// as one, which would let the page make sound before any key or click (and
// whether it did would depend on when the test first looked). Only the test's
// real keys and clicks are gestures.
async function inPage(page, fn, ...args) {
  // Firefox speaks no DevTools protocol: its evaluate is no gesture anyway.
  if (page.browser().kelmFirefox)
    return page.evaluate(fn, ...args);
  if (!page.kelmSession)
    page.kelmSession = await page.target().createCDPSession();
  const { result, exceptionDetails } = await page.kelmSession.send('Runtime.evaluate', {
    expression: `(${fn})(...${JSON.stringify(args)})`,
    awaitPromise: true,
    returnByValue: true,
    userGesture: false,
  });
  if (exceptionDetails)
    throw new Error(`in the page: ${exceptionDetails.exception ? exceptionDetails.exception.description : exceptionDetails.text}`);
  return result.value;
}

// Pictures cross the protocol as base64 text: a list of numbers as JSON would
// take the page's thread for long.
async function sendPicture(page, name, picture, rgb) {
  await inPage(page, (n, w, h, base64) => {
    const bytes = atob(base64);
    const rgba = new Uint8Array(w * h * 4);
    for (let i = 0, j = 0; i < bytes.length; i += 3, j += 4) {
      rgba[j] = bytes.charCodeAt(i);
      rgba[j + 1] = bytes.charCodeAt(i + 1);
      rgba[j + 2] = bytes.charCodeAt(i + 2);
      rgba[j + 3] = 255;
    }
    window.kelmProbe.pictures[n] = { width: w, height: h, words: new Uint32Array(rgba.buffer) };
  }, name, picture.width, picture.height, Buffer.from(rgb).toString('base64'));
}

async function sendPoints(page, name, points) {
  await inPage(page, (n, p) => { window.kelmProbe.points[n] = p; }, name, points);
}

// The page-space point at the middle of back-buffer pixel (x, y).
async function pagePoint(page, x, y) {
  return inPage(page, (bx, by) => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return {
      x: box.left + (2 * bx + 1) * box.width / canvas.width,
      y: box.top + (2 * by + 1) * box.height / canvas.height,
    };
  }, x, y);
}

// The game reads keys and buttons as levels once a tick: a press is held as a
// player's is, for some time and for a few of the game's frames, so that a
// slow page (a loaded machine) cannot take the press and the release in one turn.
const HOLD_MS = 150;
const HOLD_FRAMES = 4;

async function hold(page) {
  const start = await inPage(page, () => window.kelmFrames);
  await new Promise((resolve) => setTimeout(resolve, HOLD_MS));
  // Unless the game ends meanwhile (the page's notice says so).
  await pollUntil('frames while held', () => inPage(page, (n) => window.kelmFrames >= n ||
    document.getElementById('notice').textContent !== '', start + HOLD_FRAMES));
}

async function pressKey(page, key) {
  await page.keyboard.down(key);
  await hold(page);
  await page.keyboard.up(key);
}

async function click(page, x, y, button = 'left') {
  const at = await pagePoint(page, x, y);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down({ button });
  await hold(page);
  await page.mouse.up({ button });
}

// A finger through the DevTools protocol's touch events: start, move and end
// at page point (x, y).
async function touch(page, type, x, y) {
  if (!page.kelmSession)
    page.kelmSession = await page.target().createCDPSession();
  await page.kelmSession.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
  });
}

// Room for the picture at twice its size by default: the page then shows it
// at four times (its largest whole step), and the mouse's positions are scaled back.
async function openGame(browser, url, viewport = { width: 1400, height: 1150 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(installProbe);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url, { waitUntil: 'load' });
  return { page, errors };
}

module.exports = {
  PATIENCE_MS, installProbe, inPage, launch, launchFirefox, touch, hold, pollUntil, sendPicture, sendPoints, pagePoint, pressKey, click, openGame,
};
