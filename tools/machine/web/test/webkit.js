// The main play in WebKit, the engine of every iPhone and iPad browser:
// WebKitGTK's MiniBrowser on a virtual X display of its own (Xvfb), driven by
// WebKitWebDriver over classic WebDriver (Debian's webkit2gtk-driver; no
// browser is downloaded). It looks at what the page shows and does: the
// canvas against kelm-sim's pictures of the Linux game, the window's own
// screenshot for anything laid over the picture, real keys and a real mouse.
// (WebKitGTK's driver refuses touch; touch play is tried in Chromium.)
//   node webkit.js --url URL --refs DIR --layout src/layout/layout.h
// URL serves build-web/; DIR holds kelm-sim's dialog and its frames of play
// with each arrow count a few shots leave (tools/machine/web/test.sh makes them).
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const test = require('node:test');

const { readPcx, colours } = require('./pcx');
const { readPng } = require('./png');

const { argument, headerNumbers } = require('./options');

const gameUrl = argument('--url');
const refs = argument('--refs');
const layout = headerNumbers(argument('--layout'), 'the layout header');

const ENDED = 'The game has ended.';
const FIRST_ARROWS = 8192;          // the arrows of the easiest answer, as the HUD shows them
const LOWEST_ARROWS = 8172;         // the fewest kelm-sim drew
const MINIBROWSER = process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
// Window sizes players use; a 1024x768 window's page is 1024x730 (the
// browser's toolbar takes the rest), an 800x600 one's 800x562.
const WINDOWS = [[1024, 768], [800, 600]];

// Every wait is a deadline on a polled condition, long enough for a loaded
// two-core machine (KELM_WEB_PATIENCE_MS shortens it when trying slips).
const PATIENCE_MS = Number(process.env.KELM_WEB_PATIENCE_MS) || 60000;
const POLL_MS = 50;

async function pollUntil(what, condition, patience = PATIENCE_MS) {
  const end = Date.now() + patience;
  let last;
  for (;;) {
    last = await condition();
    if (last && !last.notYet)
      return last;
    if (Date.now() > end)
      throw new Error(`no ${what} within ${patience / 1000} s${last && last.notYet ? `: ${last.notYet}` : ''}`);
    await new Promise((resolve) => setTimeout(resolve, POLL_MS));
  }
}

// --- The display, the driver and the browser, all ended on any exit

// Each started in a process group of its own, which goes whole: the driver's
// MiniBrowser and WebKit's web and network processes with it.
const started = [];
function start(command, args, options = {}) {
  const child = spawn(command, args, { detached: true, ...options });
  child.kelmLog = '';
  for (const stream of [child.stdout, child.stderr])
    if (stream)
      stream.on('data', (data) => { child.kelmLog = (child.kelmLog + data).slice(-4000); });
  child.on('error', (error) => { child.kelmLog += `\n${error.message}`; });
  // Nothing of theirs keeps the test's own process alive: whatever is left
  // when it ends goes with it (below).
  child.unref();
  for (const stream of child.stdio)
    if (stream && stream.unref)
      stream.unref();
  started.push(child);
  return child;
}
function endAll(signal = 'SIGKILL') {
  for (const child of started)
    try { process.kill(-child.pid, signal); } catch (e) { /* gone already */ }
}
process.on('exit', () => endAll());
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP'])
  process.on(signal, () => { endAll(); process.exit(128 + require('os').constants.signals[signal]); });

const exited = (child) => child.exitCode !== null || child.signalCode !== null;

// Xvfb on a display it picks itself, large enough for the largest window.
async function startDisplay() {
  const xvfb = start('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                     { stdio: ['ignore', 'pipe', 'pipe', 'pipe'] });
  let said = '';
  xvfb.stdio[3].on('data', (data) => { said += data; });
  const display = await pollUntil('display from Xvfb', () => {
    if (exited(xvfb))
      throw new Error(`Xvfb ended: ${xvfb.kelmLog}`);
    return /^\d+\n/.test(said) && said.trim();
  });
  return `:${display}`;
}

// The TCP ports a process listens on (from /proc: its sockets' inodes).
function listeningPorts(pid) {
  const inodes = new Set();
  for (const fd of fs.readdirSync(`/proc/${pid}/fd`)) {
    try {
      const link = fs.readlinkSync(`/proc/${pid}/fd/${fd}`).match(/^socket:\[(\d+)\]$/);
      if (link)
        inodes.add(link[1]);
    } catch (e) { /* closed meanwhile */ }
  }
  const ports = [];
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    if (!fs.existsSync(table))
      continue;
    for (const line of fs.readFileSync(table, 'utf8').trim().split('\n').slice(1)) {
      const f = line.trim().split(/\s+/);
      if (f[3] === '0A' && inodes.has(f[9]))
        ports.push(parseInt(f[1].split(':')[1], 16));
    }
  }
  return ports;
}

// WebKitWebDriver on a port the system picks.
async function startDriver(display) {
  const driver = start('WebKitWebDriver', ['--port=0'], {
    stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, DISPLAY: display },
  });
  const port = await pollUntil('port from WebKitWebDriver', () => {
    if (exited(driver))
      throw new Error(`WebKitWebDriver ended: ${driver.kelmLog}`);
    return listeningPorts(driver.pid)[0];
  });
  return { driver, base: `http://127.0.0.1:${port}` };
}

// --- Classic WebDriver over HTTP, with Node's own fetch

class Session {
  constructor(base) {
    this.base = base;
  }

  async send(method, where, body) {
    const response = await fetch(this.base + where, {
      method, headers: { 'Content-Type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(PATIENCE_MS),
    });
    const answer = await response.json();
    if (!response.ok)
      throw new Error(`WebDriver ${method} ${where}: ${response.status} ${JSON.stringify(answer.value).slice(0, 400)}`);
    return answer.value;
  }

  async open(windowWidth, windowHeight) {
    const value = await this.send('POST', '/session', { capabilities: { alwaysMatch: {
      'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation', `--geometry=${windowWidth}x${windowHeight}`] },
    } } });
    this.id = value.sessionId;
    this.at = `/session/${this.id}`;
  }

  close() {
    return this.id ? this.send('DELETE', this.at).catch(() => {}) : undefined;
  }

  // fn(...args) run in the page; its result (a promise's, awaited).
  run(fn, ...args) {
    return this.send('POST', `${this.at}/execute/async`, {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (${fn})(...Array.prototype.slice.call(arguments, 0, -1)))
          .then(done, (e) => done({ kelmError: String(e && e.stack || e) }));`,
      args,
    }).then((value) => {
      if (value && value.kelmError)
        throw new Error(`in the page: ${value.kelmError}`);
      return value;
    });
  }

  actions(source) {
    return this.send('POST', `${this.at}/actions`, { actions: [source] });
  }

  async screenshot() {
    return readPng(Buffer.from(await this.send('GET', `${this.at}/screenshot`), 'base64'));
  }
}

// --- In the page: the canvas read against the Linux game's pictures, sent
// once, so that each poll sends only a name. Installed once the page has
// loaded (classic WebDriver runs nothing before the page's own scripts).

function installProbe() {
  // Errors the page leaves uncaught from here on.
  window.kelmErrors = [];
  window.addEventListener('error', (e) => window.kelmErrors.push(String(e.message)));
  window.addEventListener('unhandledrejection', (e) => window.kelmErrors.push(String(e.reason)));
  // The browser's frames since: a press is held over a few of them, as a
  // player's is, so that a slow machine cannot take press and release in one turn.
  window.kelmFrames = 0;
  (function count() {
    window.kelmFrames++;
    requestAnimationFrame(count);
  })();
  window.kelmProbe = {
    pictures: {},
    points: {},
    canvas() {
      const canvas = document.querySelector('canvas');
      const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      return { width: image.width, height: image.height, words: new Uint32Array(image.data.buffer) };
    },
    // Canvas pixels that differ from the whole picture, each of its pixels a
    // square of the canvas's (-1: the canvas not a whole multiple of it yet).
    differing(name) {
      const want = this.pictures[name];
      const image = this.canvas();
      const k = image.width / want.width;
      if (!Number.isInteger(k) || k < 1 || image.height !== k * want.height)
        return -1;
      let count = 0;
      for (let y = 0; y < image.height; y++)
        for (let x = 0; x < image.width; x++)
          if (image.words[y * image.width + x] !== want.words[Math.floor(y / k) * want.width + Math.floor(x / k)])
            count++;
      return count;
    },
    // The names whose kept points, [x, y, word, ...] in the game's pixels,
    // the canvas shows.
    showing(names) {
      const image = this.canvas();
      const k = image.width / 320;
      return names.filter((name) => {
        const p = this.points[name];
        for (let i = 0; i < p.length; i += 3)
          if (image.words[Math.floor((p[i + 1] + 0.5) * k) * image.width + Math.floor((p[i] + 0.5) * k)] !== p[i + 2])
            return false;
        return true;
      });
    },
    // The game's columns of one of its rows that show the colour.
    columnsOf(row, rgb) {
      const image = this.canvas();
      const k = image.width / 320;
      const word = new Uint32Array(Uint8Array.of(rgb[0], rgb[1], rgb[2], 255).buffer)[0];
      const found = [];
      for (let x = 0; x < 320; x++)
        if (image.words[Math.floor((row + 0.5) * k) * image.width + Math.floor((x + 0.5) * k)] === word)
          found.push(x);
      return found;
    },
  };
  return true;
}

function picture(name) {
  const p = readPcx(path.join(refs, `${name}.pcx`));
  return { ...p, rgb: colours(p) };
}

// The page's word for colour [r, g, b] (its RGBA bytes read as one number).
const word = ([r, g, b]) => new Uint32Array(Uint8Array.of(r, g, b, 255).buffer)[0];

test('the main play in WebKit', async (t) => {
  const startedAt = Date.now();
  const dialog = picture('dialog');
  const arrows = new Map();
  for (let n = FIRST_ARROWS; n >= LOWEST_ARROWS; n--)
    arrows.set(n, picture(`arrows-${n}`));
  // Each count by the HUD text's pixels that tell it from every other count
  // (the cloud drifts behind it).
  const TEXT = [layout('COLOR_LIGHT'), layout('COLOR_DARK')];
  const countPoints = new Map();
  for (const [n, frame] of arrows) {
    const points = [];
    for (let i = 0; i < frame.pixels.length; i++) {
      if (!TEXT.includes(frame.pixels[i]))
        continue;
      if ([...arrows].some(([other, o]) => other !== n && o.pixels[i] !== frame.pixels[i]))
        points.push(i % frame.width, Math.floor(i / frame.width), word(frame.palette[frame.pixels[i]]));
    }
    assert.ok(points.length > 0, `kelm-sim drew ${n} arrows as some other count`);
    countPoints.set(n, points);
  }

  let browser = null;
  try {
    const { base } = await startDriver(await startDisplay());
    browser = new Session(base);
    await browser.open(...WINDOWS[0]);
    await browser.send('POST', `${browser.at}/url`, { url: gameUrl });
    assert.equal(await browser.run(installProbe), true);
    const ask = (fn, ...args) => browser.run(fn, ...args);
    await ask((w, h, base64) => {
      const bytes = atob(base64);
      const rgba = new Uint8Array(w * h * 4);
      for (let i = 0, j = 0; i < bytes.length; i += 3, j += 4)
        rgba.set([bytes.charCodeAt(i), bytes.charCodeAt(i + 1), bytes.charCodeAt(i + 2), 255], j);
      window.kelmProbe.pictures.dialog = { width: w, height: h, words: new Uint32Array(rgba.buffer) };
    }, dialog.width, dialog.height, Buffer.from(dialog.rgb).toString('base64'));
    await ask((all) => Object.assign(window.kelmProbe.points, all), Object.fromEntries(
      [...countPoints].map(([n, points]) => [`arrows-${n}`, points])));

    const count = async () => {
      const shown = await ask((names) => window.kelmProbe.showing(names), [...countPoints.keys()].map((n) => `arrows-${n}`));
      return shown.length === 1 ? Number(shown[0].slice('arrows-'.length)) : null;
    };
    const aimColour = dialog.palette[layout('COLOR_AIM')];
    async function defenderColumn() {
      const sides = await ask((row, rgb) => window.kelmProbe.columnsOf(row, rgb), layout('AIM_TOP') + 2, aimColour);
      return sides.length >= 2 ? (sides[0] + sides[sides.length - 1]) / 2 : null;
    }
    // The page point (whole CSS pixels, as WebDriver's pointer takes them)
    // inside the game's pixel (x, y).
    const pagePoint = (x, y) => ask((bx, by) => {
      const box = document.querySelector('canvas').getBoundingClientRect();
      return { x: Math.floor(box.left + (bx + 0.5) * box.width / 320), y: Math.floor(box.top + (by + 0.5) * box.height / 240) };
    }, x, y);
    // A key or button held over some time and some of the browser's frames.
    async function hold() {
      const from = await ask(() => window.kelmFrames);
      const until = Date.now() + 150;
      await pollUntil('frames while held', () => ask((n) => window.kelmFrames >= n, from + 4).then((f) => f && Date.now() >= until));
    }
    async function pressKey(value) {
      await browser.actions({ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }] });
      await hold();
      await browser.actions({ type: 'key', id: 'keyboard', actions: [{ type: 'keyUp', value }] });
    }
    async function click(x, y) {
      const at = await pagePoint(x, y);
      const mouse = (actions) => browser.actions({ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions });
      await mouse([{ type: 'pointerMove', origin: 'viewport', x: at.x, y: at.y, duration: 0 }, { type: 'pointerDown', button: 0 }]);
      await hold();
      await mouse([{ type: 'pointerUp', button: 0 }]);
    }
    const text = () => ask(() => document.body.innerText);

    await t.test("shows the Linux game's dialog pixel for pixel", async () => {
      await pollUntil('dialog', async () => {
        const differing = await ask(() => window.kelmProbe.differing('dialog'));
        return differing === 0 || { notYet: `${differing} of the canvas's pixels differ` };
      });
    });

    // What the window shows of the picture: the screenshot at each game
    // pixel's middle against the dialog, and the page's controls (whatever a
    // player can press, found by role) clear of it.
    async function pictureShown() {
      const before = await ask(() => JSON.stringify(document.querySelector('canvas').getBoundingClientRect()));
      const shot = await browser.screenshot();
      const after = await ask(() => {
        const box = document.querySelector('canvas').getBoundingClientRect();
        const clickable = 'button, a[href], input, select, textarea, [role="button"], [tabindex]:not([tabindex="-1"])';
        const over = [...document.querySelectorAll(clickable)].filter((e) => {
          const r = e.getBoundingClientRect();
          return e.checkVisibility() && r.width > 0 && r.height > 0 &&
            r.left < box.right && box.left < r.right && r.top < box.bottom && box.top < r.bottom;
        }).map((e) => `"${e.getAttribute('aria-label') || e.title || e.textContent.trim()}" at ` +
          `${Math.round(e.getBoundingClientRect().left)},${Math.round(e.getBoundingClientRect().top)}`);
        return { box: JSON.stringify(box), left: box.left, top: box.top, width: box.width, height: box.height,
                 inner: [innerWidth, innerHeight], over };
      });
      if (before !== after.box)
        return { notYet: 'the picture moved' };
      const scale = shot.width / after.inner[0];
      const wrong = [];
      for (let y = 0; y < dialog.height; y++)
        for (let x = 0; x < dialog.width; x++) {
          const sx = Math.floor((after.left + (x + 0.5) * after.width / dialog.width) * scale);
          const sy = Math.floor((after.top + (y + 0.5) * after.height / dialog.height) * scale);
          const at = 4 * (sy * shot.width + sx), i = 3 * (y * dialog.width + x);
          if (sx >= shot.width || sy >= shot.height || shot.rgba[at] !== dialog.rgb[i] ||
              shot.rgba[at + 1] !== dialog.rgb[i + 1] || shot.rgba[at + 2] !== dialog.rgb[i + 2])
            wrong.push([x, y]);
        }
      if (wrong.length || after.over.length) {
        const xs = wrong.map(([x]) => x), ys = wrong.map(([, y]) => y);
        return { notYet: `at a page of ${after.inner.join('x')}, the picture at ${Math.round(after.left)},` +
          `${Math.round(after.top)} ${Math.round(after.width)}x${Math.round(after.height)}: ` +
          (wrong.length ? `${wrong.length} of the dialog's pixels differ on the screen, within game pixels ` +
            `${Math.min(...xs)}-${Math.max(...xs)} across, ${Math.min(...ys)}-${Math.max(...ys)} down; ` : '') +
          `controls over it: ${after.over.join(', ') || 'none'}` };
      }
      return { page: after.inner, size: [Math.round(after.width), Math.round(after.height)] };
    }

    for (const [width, height] of WINDOWS) {
      await t.test(`at a ${width}x${height} window, no control over the picture and all of it shown`, async () => {
        await browser.send('POST', `${browser.at}/window/rect`, { width, height });
        const shown = await pollUntil(`whole dialog on the screen at ${width}x${height}`, pictureShown);
        console.log(`# ${width}x${height} window: page ${shown.page.join('x')}, picture ${shown.size.join('x')}`);
        // The help behind "?", where the page has no room for it beside the
        // picture: shown and hidden again by a click, the picture whole after.
        const help = await ask(() => {
          const b = [...document.querySelectorAll('button, [role="button"]')].find((e) => e.checkVisibility() &&
            /^\?$|help|how to play/i.test(`${e.textContent.trim()}|${e.getAttribute('aria-label') || ''}|${e.title}`));
          if (!b)
            return null;
          const r = b.getBoundingClientRect();
          return { x: Math.floor(r.left + r.width / 2), y: Math.floor(r.top + r.height / 2) };
        });
        if (help) {
          const before = (await text()).length;
          const press = async () => browser.actions({ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
            actions: [{ type: 'pointerMove', origin: 'viewport', x: help.x, y: help.y, duration: 0 },
              { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] });
          await press();
          await pollUntil('help shown by "?"', async () => (await text()).length > before + 100);
          await press();
          await pollUntil('help hidden again by "?"', async () => (await text()).length === before);
          await pollUntil(`whole dialog on the screen after the help at ${width}x${height}`, pictureShown);
        }
        console.log(`# ${width}x${height} window: ${help ? 'the help behind "?", shown and hidden by it' : 'no "?" shown'}`);
      });
    }

    await t.test('answers by key, and play starts', async () => {
      await browser.send('POST', `${browser.at}/window/rect`, { width: WINDOWS[0][0], height: WINDOWS[0][1] });
      await pollUntil('page at its first size', () => ask((w) => innerWidth === w, WINDOWS[0][0]));
      await pressKey('4');
      await pollUntil('play', async () => (await count()) === FIRST_ARROWS);
    });

    await t.test('walks to a click on the wall', async () => {
      assert.equal(await pollUntil('aim frame', defenderColumn), 160);
      await click(130, 100);
      await pollUntil('defender at column 130', async () => (await defenderColumn()) === 130);
    });

    await t.test('fires at a press in the aim frame: the arrow count falls', async () => {
      await click(130, layout('AIM_TOP') + 30);
      const n = await pollUntil('fewer arrows', async () => {
        const now = await count();
        return now !== null && now < FIRST_ARROWS && now;
      });
      console.log(`# arrows left after one press: ${n}`);
    });

    await t.test('ends on Esc, and the page says so', async () => {
      await pressKey('\uE00C');
      await pollUntil('notice of the end', async () => (await text()).includes(ENDED));
      assert.deepEqual(await ask(() => window.kelmErrors), [], 'errors the page left uncaught');
    });
  } finally {
    if (browser)
      await browser.close();
    endAll('SIGTERM');
    await pollUntil('end of the browser, its driver and the display', () => started.every(exited), 10000)
      .catch(() => endAll());
    console.log(`# WebKit: ${((Date.now() - startedAt) / 1000).toFixed(1)} s from the display's start to its end`);
  }
});
