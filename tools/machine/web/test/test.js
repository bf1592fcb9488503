// The web build in headless Chromium: the page shows the Linux game's dialog
// to the pixel, plays, sounds, pauses while hidden and ends as the game does.
//   node test.js --url URL --nodata-url URL --refs DIR --layout src/layout/layout.h
// URL serves build-web/; the other serves the same page without the resource
// file's generator (kelm-data.wasm). DIR holds kelm-sim's pictures of the Linux game (tools/machine/web/test.sh
// makes them): the dialog, and frames of play with each of the arrow counts a
// few shots leave, with the arrows and with the bombs selected.
'use strict';

const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const test = require('node:test');

const { readPcx, colours } = require('./pcx');
const web = require('./page');
const more = require('./more');
const platform = require('./platform');
const { serveFolder } = require('./serve');
const { argument, headerNumbers } = require('./options');

const gameUrl = argument('--url');
const nodataUrl = argument('--nodata-url');
const refs = argument('--refs');
const folder = argument('--folder');

// The numbers the game and its resource file share, from their one header.
const layout = headerNumbers(argument('--layout'), 'the layout header');
const layoutText = layout.text;

const STARTUP_FAILED = 'initialization failed. sorry. bye.';
const ENDED = 'The game has ended.';
const FIRST_ARROWS = 8192;          // the arrows of the easiest answer, as the HUD shows them
const LOWEST_ARROWS = 8172;         // the fewest a few clicks can leave (kelm-sim drew each count down to this)
const ANSWER_MS = 100;              // the longest the page may take to answer a script in play

function picture(name) {
  const p = readPcx(path.join(refs, `${name}.pcx`));
  return { ...p, rgb: colours(p) };
}

// The back-buffer points where two pictures differ, [x0, y0, x1, y1, ...],
// restricted to those where keep(x, y) holds.
function pointsWhere(a, b, keep = () => true) {
  const points = [];
  for (let y = 0; y < a.height; y++)
    for (let x = 0; x < a.width; x++) {
      const i = y * a.width + x;
      if (a.pixels[i] !== b.pixels[i] && keep(x, y))
        points.push(x, y);
    }
  return points;
}

// The HUD as kelm-sim drew it: each arrow count down to LOWEST_ARROWS, told
// from the others on the text's own pixels only (the cloud drifts behind
// it), and the weapon icon's points, arrows against bombs.
function hudPictures() {
  const arrows = new Map();
  for (let n = FIRST_ARROWS; n >= LOWEST_ARROWS; n--)
    arrows.set(n, picture(`arrows-${n}`));
  const bombs = picture('bombs');
  const TEXT = [layout('COLOR_LIGHT'), layout('COLOR_DARK')];
  const countPoints = new Map();
  for (const [n, frame] of arrows) {
    const points = [];
    for (const [other, otherFrame] of arrows)
      if (other !== n)
        points.push(...pointsWhere(frame, otherFrame, (x, y) => TEXT.includes(frame.pixels[y * frame.width + x])));
    if (points.length === 0)
      throw new Error(`kelm-sim drew ${n} arrows as some other count`);
    countPoints.set(n, points);
  }
  return { arrows, bombs, countPoints, weaponPoints: pointsWhere(arrows.get(FIRST_ARROWS), bombs) };
}
const hud = hudPictures();

// --- Loading: what the dialog needs first, the instruments after, failures said

// Before the page's scripts: every report the loader makes to the page
// (through the bridge, which bridge.js makes), in order, with the page's time.
function recordReports() {
  window.kelmReports = [];
  let bridge;
  Object.defineProperty(window, 'kelmBridge', {
    configurable: true,
    get: () => bridge,
    set: (value) => {
      bridge = value;
      for (const name of ['progress', 'failed', 'started', 'ended'])
        value.on(name, (...args) => window.kelmReports.push([name, performance.now(), ...args]));
    },
  });
}

// Opens the page with its requests passed through answer(request), which may
// respond itself (true) or leave the request to the server (false).
async function openIntercepted(browser, url, answer, setUp = async () => {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1150 });
  await page.evaluateOnNewDocument(web.installProbe);
  await page.evaluateOnNewDocument(recordReports);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const console = [];
  page.on('console', (message) => console.push(message.text()));
  // The network as a first visit meets it: an offline copy kept by an
  // earlier page of the same browser (sw.js) would answer before it.
  await page.setBypassServiceWorker(true);
  // No interception where the server answers for itself (answer null): the
  // browser's does not reliably reach a request that a worker makes.
  if (answer) {
    await page.setRequestInterception(true);
    page.on('request', async (request) => {
      if (request.isInterceptResolutionHandled())
        return;
      if (!(await answer(request, path.basename(new URL(request.url()).pathname))))
        request.continue();
    });
  }
  await setUp(page);
  await page.goto(url, { waitUntil: 'load' });
  return { page, errors, console };
}

const fromServer = (name) => fetch(new URL(name, gameUrl)).then(async (r) => Buffer.from(await r.arrayBuffer()));

test('a file missing, cut off or damaged is said on the page, naming it', async (t) => {
  const wasm = await fromServer('kelm.wasm');
  const damaged = Buffer.from(wasm);
  damaged[damaged.length >> 1] ^= 0xff;
  const generator = await fromServer('kelm-data.wasm');
  const damagedGenerator = Buffer.from(generator);
  damagedGenerator[generator.length >> 1] ^= 0x01;
  const generatorCode = await fromServer('kelm-data.js');
  const damagedCode = Buffer.from(generatorCode);
  damagedCode[generatorCode.length >> 1] ^= 0x01;
  // [what, file, its answer (or the network's error), words the message holds,
  // whether a reload can help]
  const cases = [
    ['missing program', 'kelm.js', { status: 404, body: 'no' }, ['kelm.js', 'missing'], false],
    ['missing program code', 'kelm.wasm', { status: 404, body: 'no' }, ['kelm.wasm', 'missing'], false],
    ['missing resource file\'s generator', 'kelm-data.wasm', { status: 404, body: 'no' },
      ['kelm-data.wasm', 'missing'], false],
    ['missing generator code', 'kelm-data.js', { status: 404, body: 'no' }, ['kelm-data.js', 'missing'], false],
    ['server failing', 'kelm-data.wasm', { status: 503, body: 'busy' }, ['kelm-data.wasm', '503', 'Reload'], true],
    ['cut off program code', 'kelm.wasm', { status: 200, body: wasm.subarray(0, wasm.length >> 1) },
      ['kelm.wasm', 'cut off', 'Reload'], true],
    ['damaged program code', 'kelm.wasm', { status: 200, body: damaged }, ['kelm.wasm', 'damaged'], false],
    ['cut off resource file\'s generator', 'kelm-data.wasm', { status: 200, body: generator.subarray(0, 1000) },
      ['kelm-data.wasm', 'cut off', 'Reload'], true],
    ['damaged resource file\'s generator', 'kelm-data.wasm', { status: 200, body: damagedGenerator },
      ['kelm-data.wasm', 'damaged'], false],
    ['damaged generator code', 'kelm-data.js', { status: 200, body: damagedCode }, ['kelm-data.js', 'damaged'], false],
    ['connection lost', 'kelm.js', 'connectionreset', ['kelm.js', 'Reload'], true],
  ];
  const browser = await web.launch();
  try {
    for (const [what, file, response, words, canReload] of cases) {
      await t.test(what, async () => {
        const { page, errors } = await openIntercepted(browser, gameUrl, (request, name) => {
          if (name !== file)
            return false;
          if (typeof response === 'string')
            request.abort(response);
          else
            request.respond({ contentType: 'application/octet-stream', ...response });
          return true;
        });
        try {
          const failed = await web.pollUntil(`the failure of ${file}`, () => web.inPage(page,
            () => window.kelmReports.find(([name]) => name === 'failed' || name === 'started')));
          assert.equal(failed[0], 'failed', `the game started with ${file} ${what}`);
          for (const word of words)
            assert.ok(failed[2].includes(word), `"${failed[2]}" says ${word}`);
          assert.equal(failed[3], canReload, `"${failed[2]}": a reload can help`);
          await web.pollUntil('the message on the page', () => web.inPage(page,
            (text) => document.body.innerText.includes(text), failed[2]));
          // Said once; nothing else follows it.
          await new Promise((resolve) => setTimeout(resolve, 300));
          assert.deepEqual(await web.inPage(page, () =>
            window.kelmReports.filter(([name]) => name !== 'progress').length), 1);
          assert.deepEqual(errors, []);
        } finally {
          await page.close();
        }
      });
    }
    await t.test('the page without its resource file\'s generator says which file', async () => {
      const { page } = await openIntercepted(browser, nodataUrl, () => false);
      const failed = await web.pollUntil('the failure', () => web.inPage(page,
        () => window.kelmReports.find(([name]) => name === 'failed')));
      assert.match(failed[2], /kelm-data\.wasm/);
      await web.pollUntil('the message on the page', () => web.inPage(page,
        (text) => document.body.innerText.includes(text), failed[2]));
      await page.close();
    });
  } finally {
    await browser.close();
  }
});

// The loader as built, with what it knows of the files replaced: { name:
// bytes } for the fetched files, data the resource file it is to accept.
async function loaderKnowing(files, data) {
  const sha = (bytes) => require('crypto').createHash('sha256').update(bytes).digest('hex');
  const text = (await fromServer('loader.js')).toString();
  const at = text.indexOf('var BUILT = ') + 'var BUILT = '.length;
  const end = text.indexOf(';\n', at);
  const built = JSON.parse(text.slice(at, end));
  for (const [name, bytes] of Object.entries(files))
    built.files[name] = { sha256: sha(bytes), size: bytes.length };
  if (data)
    built.data = { sha256: sha(data), size: data.length };
  return text.slice(0, at) + JSON.stringify(built) + text.slice(end);
}

test('the resource file is made in the page and checked, or the page says why', async (t) => {
  const browser = await web.launch();
  // A generator (its code checked as built) that makes other bytes.
  const junk = Buffer.alloc(4096, 'kelm');
  const fakeGenerator = Buffer.from(`var KelmData = function () {
    var bytes = new TextEncoder().encode('kelm'.repeat(1024));
    return Promise.resolve({ HEAPU8: bytes, _kelm_data_make: function () { return 0; },
      _kelm_data_size: function () { return bytes.length; } });
  };`);
  const open = (loader, generatorCode) => openIntercepted(browser, gameUrl, (request, name) => {
    if (name === 'loader.js')
      request.respond({ status: 200, contentType: 'text/javascript', body: loader });
    else if (name === 'kelm-data.js' && generatorCode)
      request.respond({ status: 200, contentType: 'text/javascript', body: generatorCode });
    else
      return false;
    return true;
  });
  const reported = (page) => web.pollUntil('the end', () => web.inPage(page,
    () => window.kelmReports.find(([name]) => name === 'ended' || name === 'failed')));
  try {
    await t.test('made bytes other than the build\'s are refused, naming the generator', async () => {
      const wrongSum = Buffer.alloc(421708, 1);
      const { page, errors } = await open(await loaderKnowing({}, wrongSum));
      const failed = await reported(page);
      assert.equal(failed[0], 'failed');
      assert.match(failed[2], /kelm-data\.js and kelm-data\.wasm/);
      assert.equal(failed[3], false, 'a reload cannot help');
      assert.deepEqual(errors, []);
      await page.close();
    });
    await t.test('a generator that stops is said, with Reload', async () => {
      const stops = Buffer.from('var KelmData = function () { return Promise.reject(new Error("out of memory")); };');
      const { page, errors } = await open(await loaderKnowing({ 'kelm-data.js': stops }), stops);
      const failed = await reported(page);
      assert.equal(failed[0], 'failed');
      assert.match(failed[2], /resource file could not be made.*out of memory/);
      assert.equal(failed[3], true, 'a reload can help');
      assert.deepEqual(errors, []);
      await page.close();
    });
    await t.test('a resource file the game refuses gives its start-up message', async () => {
      // Whole, as the build made it (its length and digest in the loader), and
      // still not a resource file: the game itself says so.
      const { page, errors } = await open(await loaderKnowing({ 'kelm-data.js': fakeGenerator }, junk), fakeGenerator);
      const ended = await reported(page);
      assert.deepEqual([ended[0], ended[2]], ['ended', STARTUP_FAILED]);
      await web.pollUntil('the message on the page', () => web.inPage(page,
        (text) => document.body.innerText.includes(text), STARTUP_FAILED));
      assert.deepEqual(errors, []);
      await page.close();
    });
    await t.test('without workers it is made on the page\'s own thread, and the dialog shows', async () => {
      const dialog = picture('dialog');
      const { page, errors } = await openIntercepted(browser, gameUrl, null,
        (p) => p.evaluateOnNewDocument(() => { delete window.Worker; }));
      await web.sendPicture(page, 'dialog', dialog, dialog.rgb);
      await web.pollUntil('dialog', () => web.inPage(page,
        () => window.kelmProbe && window.kelmProbe.differing('dialog') === 0));
      assert.equal(await web.inPage(page, () => typeof Worker), 'undefined');
      assert.deepEqual(errors, []);
      await page.close();
    });
  } finally {
    await browser.close();
  }
});

test('the dialog first, under a slow network; the instruments join a game in play', async (t) => {
  const dialog = picture('dialog');
  let releaseInstruments;
  const instrumentsHeld = new Promise((resolve) => { releaseInstruments = resolve; });
  const requested = [];
  // The instruments' generator is held back by the server itself: the worker
  // that asks for it is out of the browser's interception's reliable reach.
  const server = await serveFolder(folder, async (name) => {
    requested.push(name);
    if (name === 'kelm-instruments.wasm')
      await instrumentsHeld;
    return false;
  });
  const browser = await web.launch();
  try {
    const { page, errors, console: logged } = await openIntercepted(browser, server.url, null, async (p) => {
      // Lighthouse's mobile network: 150 ms round trips, 1.6 Mbit/s down.
      const session = await p.target().createCDPSession();
      await session.send('Network.enable');
      await session.send('Network.emulateNetworkConditions',
        { offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 93750 });
    });
    const ask = (fn, ...args) => web.inPage(page, fn, ...args);
    await web.sendPicture(page, 'dialog', dialog, dialog.rgb);

    await t.test('the dialog shows while the instruments are still coming, after a progress to the end', async () => {
      const shownAt = await web.pollUntil('dialog', () => ask(
        () => window.kelmProbe.differing('dialog') === 0 && performance.now()));
      console.log(`# the dialog showed ${Math.round(shownAt)} ms after the page began loading (throttled)`);
      await web.pollUntil('the instruments asked for', () => requested.includes('kelm-instruments.wasm'));
      assert.equal(await ask(() => kelmBridge.load.instruments), 'making');
      const reports = await ask(() => window.kelmReports);
      const progress = reports.filter(([name]) => name === 'progress').map(([, , f]) => f);
      assert.ok(progress.length >= 3, `progress reported ${progress.length} times`);
      assert.deepEqual(progress, [...progress].sort((a, b) => a - b), 'progress never goes back');
      assert.equal(progress[progress.length - 1], 1);
      const startedAt = reports.findIndex(([name]) => name === 'started');
      assert.ok(startedAt > reports.findLastIndex(([name]) => name === 'progress'), 'started after the progress');
    });

    await t.test('an answer before the instruments starts play at once', async () => {
      await web.pressKey(page, '4');
      await web.pollUntil('play', () => ask(() => window.kelmProbe.differing('dialog') > 0));
      assert.equal(await ask(() => kelmBridge.load.instruments), 'making');
      await web.pollUntil('running sound', () => ask(() => kelmBridge.audio.context.state === 'running'));
    });

    await t.test('the sound plays through an AudioWorklet, and the music joins when the instruments come', async () => {
      assert.equal(await ask(() => kelmBridge.audio.kind), 'AudioWorkletNode');
      assert.ok(await ask(() => kelmBridge.audio.node instanceof AudioWorkletNode));
      releaseInstruments();
      await web.pollUntil('instruments in', () => ask(() => kelmBridge.load.instruments === 'in'))
        .catch(async (error) => {
          throw new Error(`${error.message}: ${JSON.stringify(await ask(() => kelmBridge.load))}`);
        });
      assert.equal(await ask(() => kelmBridge.audio.instrumentsLoaded), 8, 'the tune\'s eight instruments');
      await ask(() => {
        window.kelmAnalyser = kelmBridge.audio.context.createAnalyser();
        window.kelmAnalyser.fftSize = 2048;
        kelmBridge.audio.node.connect(window.kelmAnalyser);
      });
      await web.pollUntil('sound that is not silent', () => ask(() => {
        const samples = new Float32Array(window.kelmAnalyser.fftSize);
        window.kelmAnalyser.getFloatTimeDomainData(samples);
        return samples.some((s) => Math.abs(s) > 0.001);
      }));
      assert.deepEqual(logged.filter((text) => /ScriptProcessor/i.test(text)), []);
      assert.deepEqual(errors, []);
    });
  } finally {
    releaseInstruments();
    await browser.close();
    server.close();
  }
});

test('the game plays on without its instruments when their generator is missing', async () => {
  const dialog = picture('dialog');
  const server = await serveFolder(folder, async (name, response) => {
    if (name !== 'kelm-instruments.wasm')
      return false;
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('no');
    return true;
  });
  const browser = await web.launch();
  try {
    const { page, errors } = await openIntercepted(browser, server.url, null);
    await web.sendPicture(page, 'dialog', dialog, dialog.rgb);
    await web.pollUntil('instruments failed', () => web.inPage(page,
      () => window.kelmBridge && kelmBridge.load.instruments === 'failed'))
      .catch(async (error) => {
        const state = await web.inPage(page, () => window.kelmBridge && JSON.stringify(kelmBridge.load));
        throw new Error(`${error.message}; the loading stands at ${state}`);
      });
    const [message] = await web.inPage(page, () => kelmBridge.load.failures);
    assert.match(message, /instruments/);
    assert.match(message, /without music/);
    await web.pressKey(page, '4');
    await web.pollUntil('play', () => web.inPage(page, () => window.kelmProbe.differing('dialog') > 0));
    assert.deepEqual(await web.inPage(page, () => window.kelmReports.filter(([name]) => name !== 'progress')
      .map(([name]) => name)), ['started']);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    server.close();
  }
});

test('the game in the page', async (t) => {
  const browser = await web.launch();
  const { page, errors } = await web.openGame(browser, gameUrl);
  const dialog = picture('dialog');
  const { arrows: arrowFrames, bombs: bombsFrame, countPoints, weaponPoints } = hud;
  const palette = dialog.palette;

  const ask = (fn, ...args) => web.inPage(page, fn, ...args);

  // Throughout play a trivial script every 100 ms, each of which must be
  // answered, and the page's tasks: none may keep its thread for ANSWER_MS or
  // more, so that any script starts within that. (The round trip of a script
  // is printed too, but also holds the test's own process and the browser's,
  // which a loaded machine slows whatever the page does.) Play runs from the
  // music playing (its instruments load when it starts, once, before) to Esc,
  // and not while the page is hidden (the browser slows a hidden page itself).
  const pings = { sent: 0, answered: [] };
  const playTimes = [];   // [start, end] of each stretch of play, in the page's time
  let pinging = null;
  async function startPinging() {
    playTimes.push([await ask(() => performance.now()), Infinity]);
    pinging = setInterval(() => {
      const start = Date.now();
      pings.sent++;
      web.inPage(page, () => 0).then(() => pings.answered.push(Date.now() - start), () => {});
    }, 100);
  }
  async function stopPinging() {
    if (pinging === null)
      return;
    clearInterval(pinging);
    pinging = null;
    playTimes[playTimes.length - 1][1] = await ask(() => performance.now());
  }

  // The arrow count the HUD shows, as one of kelm-sim's frames.
  async function arrowsShown() {
    const names = await ask((n) => window.kelmProbe.showing(n), [...countPoints.keys()].map((n) => `arrows-${n}`));
    return names.map((name) => Number(name.slice('arrows-'.length)));
  }

  // The defender's column: the middle of the aim frame, whose sides hang from
  // the wall's foot.
  const aimRow = layout('AIM_TOP') + 2;
  const aimColour = palette[layout('COLOR_AIM')];
  async function defenderColumn() {
    const sides = await ask((row, rgb) => window.kelmProbe.columnsOf(row, rgb), aimRow, aimColour);
    return sides.length >= 2 ? (sides[0] + sides[sides.length - 1]) / 2 : null;
  }
  try {
    await web.sendPicture(page, 'dialog', dialog, dialog.rgb);
    await t.test("shows the Linux game's dialog pixel for pixel", async () => {
      const shownAt = await web.pollUntil('dialog', () => ask(
        () => window.kelmProbe.differing('dialog') === 0 && performance.now()));
      console.log(`# the dialog showed ${Math.round(shownAt)} ms after the page began loading`);
    });
    for (const [n, frame] of arrowFrames) {
      await web.sendPicture(page, `arrows-${n}`, frame, frame.rgb);
      await web.sendPoints(page, `arrows-${n}`, countPoints.get(n));
    }
    await web.sendPicture(page, 'bombs', bombsFrame, bombsFrame.rgb);

    await t.test('makes sound only after the answer, and the mixer feeds it', async () => {
      assert.equal(await ask(() => kelmBridge.audio.context.state), 'suspended');
      await web.pressKey(page, '4');
      await web.pollUntil('play', () => ask(() => window.kelmProbe.differing('dialog') > 0));
      await web.pollUntil('running sound', () => ask(() => kelmBridge.audio.context.state === 'running'));
      await ask(() => {
        const audio = kelmBridge.audio;
        window.kelmAnalyser = audio.context.createAnalyser();
        window.kelmAnalyser.fftSize = 2048;
        audio.node.connect(window.kelmAnalyser);
      });
      // The music starts with play: the samples the browser gets are not silent.
      await web.pollUntil('sound that is not silent', () => ask(() => {
        const samples = new Float32Array(window.kelmAnalyser.fftSize);
        window.kelmAnalyser.getFloatTimeDomainData(samples);
        return samples.some((s) => Math.abs(s) > 0.001);
      }));
    });

    await t.test('walks to a click on the wall', async () => {
      await startPinging();
      assert.equal(await web.pollUntil('aim frame', defenderColumn), 160);
      const column = 130;   // the west tower
      await web.click(page, column, 100);
      await web.pollUntil(`defender at column ${column}`, async () => (await defenderColumn()) === column);
    });

    await t.test('fires at a click in the aim frame: the arrow count falls', async () => {
      assert.deepEqual(await web.pollUntil('arrow count', arrowsShown), [FIRST_ARROWS]);
      await web.click(page, 130, layout('AIM_TOP') + 30);
      const shown = await web.pollUntil('fewer arrows', async () => {
        const now = await arrowsShown();
        return now.length === 1 && now[0] < FIRST_ARROWS && now;
      });
      console.log(`# arrows left after one click: ${shown[0]}`);
    });

    await t.test('switches to the bombs on the right button', async () => {
      const iconsDiffer = (name) => ask((p) => window.kelmProbe.differingAt(p.name, p.points),
        { name, points: weaponPoints });
      assert.equal(await iconsDiffer(`arrows-${FIRST_ARROWS}`), 0);
      // Held, the button switches again every few ticks, as on Linux: it is
      // let go as soon as the bombs show.
      const at = await web.pagePoint(page, 130, layout('AIM_TOP') + 30);
      await page.mouse.move(at.x, at.y);
      await page.mouse.down({ button: 'right' });
      await web.pollUntil('the bombs selected', async () => (await iconsDiffer('bombs')) === 0);
      await page.mouse.up({ button: 'right' });
    });

    await t.test('offers the screenshot of F12 as a download of the picture shown', async () => {
      const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'kelm-downloads-'));
      try {
        const session = await browser.target().createCDPSession();
        await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
        const file = path.join(downloads, 'screenshot.pcx');
        // While F12 is held the game waits for its release: the picture stays.
        await page.keyboard.down('F12');
        await web.pollUntil('downloaded screenshot', () =>
          fs.existsSync(file) && !fs.readdirSync(downloads).some((f) => f.endsWith('.crdownload')));
        const shot = readPcx(file);
        assert.equal(`${shot.width}x${shot.height}`, `${dialog.width}x${dialog.height}`);
        assert.deepEqual(shot.palette, palette);
        await web.sendPicture(page, 'screenshot', shot, colours(shot));
        const differing = await ask(() => window.kelmProbe.differing('screenshot'));
        await page.keyboard.up('F12');
        assert.equal(differing, 0, 'the canvas shows the screenshot at twice its size');
      } finally {
        fs.rmSync(downloads, { recursive: true, force: true });
      }
    });

    await t.test('owes no ticks while hidden, and resumes where it stood', async () => {
      await stopPinging();
      const handed = () => ask(() => kelmBridge.handed());
      const before = await handed();
      const left = Date.now();
      const other = await browser.newPage();
      await other.bringToFront();
      await web.pollUntil('hidden page', () => ask(() => document.visibilityState === 'hidden'));
      await web.pollUntil('suspended sound', () => ask(() => kelmBridge.audio.context.state === 'suspended'));
      const AWAY_MS = 3000;
      await new Promise((resolve) => setTimeout(resolve, AWAY_MS));   // the player's time elsewhere
      await page.bringToFront();
      await other.close();
      await web.pollUntil('visible page', () => ask(() => document.visibilityState === 'visible'));
      // Once the game has had its turns again, the time gone by is handed on.
      const frames = await ask(() => window.kelmFrames);
      await web.pollUntil('frames again', () => ask((n) => window.kelmFrames >= n, frames + 2));
      const away = Date.now() - left;
      const after = await handed();
      // The timers got no more than the time the page was visible around it.
      assert.ok(after - before < away - AWAY_MS + 500,
        `the timers got ${Math.round(after - before)} ms of ${away} ms, ${AWAY_MS} of them hidden`);
      await web.pollUntil('running sound', () => ask(() => kelmBridge.audio.context.state === 'running'));
      await web.pollUntil('timers running again', async () => (await handed()) > after + 1000);
      await startPinging();
      await ask(() => window.kelmProbe.keep('resumed'));
      await web.pollUntil('new frames', () => ask(() => window.kelmProbe.differing('resumed') > 0));
    });

    await t.test(`answers every script within ${ANSWER_MS} ms in play`, async () => {
      // Five more seconds of play: a shot every second, the keys in between.
      const keys = ['ArrowRight', 'Space', 'ArrowLeft', 'ArrowDown', 'Space'];
      for (let second = 0; second < 5; second++) {
        await web.click(page, 100 + 20 * second, layout('AIM_TOP') + 40);
        await web.pressKey(page, keys[second]);
        await new Promise((resolve) => setTimeout(resolve, 1000));
      }
      await stopPinging();
      await web.pollUntil('answers to every script', () => pings.answered.length === pings.sent);
      console.log(`# ${pings.sent} scripts answered in play, the slowest in ${Math.max(...pings.answered)} ms`);
      assert.ok(pings.sent > 50);
      const longTasks = await ask(() => window.kelmLongTasks);
      const inPlay = longTasks.filter(([start, length]) =>
        playTimes.some(([from, to]) => start < to && start + length > from));
      console.log(`# the page's longest task in play: ${Math.max(0, ...inPlay.map(([, length]) => length))} ms`);
      assert.deepEqual(inPlay.filter(([, length]) => length >= ANSWER_MS), [],
        'tasks [start, length] that kept the page from answering');
    });

    await t.test('ends on Esc, and the page says so', async () => {
      await web.pressKey(page, 'Escape');
      await web.pollUntil('notice of the end',
        () => page.$eval('#notice', (e) => e.textContent).then((text) => text === ENDED));
      // With a way to play again, and no word of the question any more.
      assert.equal(await page.$eval('#actions', (e) => e.textContent), 'Play again');
      assert.equal(await page.$eval('#helpAnswer', (e) => e.offsetParent === null), true);
      assert.deepEqual(errors, []);
    });

    await t.test("keeps the game's keys from the browser", async () => {
      const gameKeys = ['ArrowLeft', 'ArrowRight', 'ArrowDown', 'Space', 'F12', 'Escape'];
      const seen = (await ask(() => window.kelmKeys)).filter(([, code]) => gameKeys.includes(code));
      assert.deepEqual([...new Set(seen.map(([, code]) => code))].sort(), [...gameKeys].sort());
      // Esc's release comes after the game, and its keyboard, have gone.
      const kept = seen.filter(([type, code]) => !(type === 'keyup' && code === 'Escape'));
      assert.deepEqual(kept.filter(([, , prevented]) => !prevented), [], 'keys left to the browser');
    });
  } finally {
    clearInterval(pinging);
    await browser.close();
  }
});

const context = { gameUrl, folder, layout, layoutText, dialogHeader: argument('--dialog'),
                  picture, pointsWhere, hud, recordReports, FIRST_ARROWS, LOWEST_ARROWS, STARTUP_FAILED, ENDED };
require('./player')(context, more(context));
platform({ gameUrl, layout, picture, pointsWhere, hud, FIRST_ARROWS, LOWEST_ARROWS, ENDED });
