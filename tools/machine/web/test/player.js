// The page as players meet it at its edges: a download that stalls, the
// address without its slash, a release published while a tab plays, the
// controls at every window size and from the keyboard, the mute, and sound
// the browser refuses. Chromium, and Firefox where the case is the browser's.
'use strict';

const assert = require('node:assert/strict');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const test = require('node:test');

const web = require('./page');
const serve = require('./faults');

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const TABLET = { width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const firefox = fs.existsSync(process.env.FIREFOX || '/usr/bin/firefox-esr');
const BROWSERS = [['Chromium', () => web.launch()], ...(firefox ? [['Firefox', () => web.launchFirefox()]] : [])];

module.exports = function player(c, shown) {
  const ask = (page, fn, ...args) => web.inPage(page, fn, ...args);
  const { sendPictures, dialogShown, count, notice } = shown;

  for (const [name, launch] of BROWSERS)
    test(`${name}: a download that stalls is said, with Reload, and the progress stays honest`, async () => {
      const server = await serve.start(c.folder);
      const browser = await launch();
      try {
        const page = await browser.newPage();
        await page.evaluateOnNewDocument(c.recordReports);
        const errors = [];
        page.on('pageerror', (error) => errors.push(error.message));
        const started = Date.now();
        await page.goto(`${server.url}stall-kelm.wasm/`, { waitUntil: 'load' });
        const text = await web.pollUntil('the stall said', async () => {
          const now = await notice(page);
          return /kelm\.wasm stopped/.test(now) && now;
        }, 30000);
        const seconds = (Date.now() - started) / 1000;
        console.log(`# ${name}, a stall: said after ${seconds.toFixed(1)} s: ${text}`);
        assert.ok(seconds <= 22, `said after ${seconds} s`);
        assert.equal(await page.$eval('#actions', (e) => e.textContent), 'Reload');
        // The bar only grew, and never claimed the whole while half a file was missing.
        const told = await ask(page, () => window.kelmReports.filter(([name]) => name === 'progress').map(([, , fraction]) => fraction));
        assert.ok(told.length >= 2, `progress told ${told.length} times`);
        assert.ok(told.every((f, i) => i === 0 || f >= told[i - 1]), `progress ${told.join(' ')}`);
        assert.ok(told[told.length - 1] < 0.9, `the last progress ${told[told.length - 1]}`);
        assert.deepEqual(errors, []);
      } finally {
        await browser.close();
        server.server.close();
      }
    });

  for (const [name, launch] of BROWSERS)
    test(`${name}: at a folder's address without its final slash, no request fails and the game starts`, async () => {
      const server = await serve.start(c.folder);
      const browser = await launch();
      try {
        const page = await browser.newPage();
        await page.evaluateOnNewDocument(web.installProbe);
        const failed = [];
        page.on('requestfailed', (request) => failed.push(`${request.url()}: ${request.failure() && request.failure().errorText}`));
        page.on('response', (response) => {
          if (response.status() >= 400)
            failed.push(`${response.url()}: HTTP ${response.status()}`);
        });
        await page.goto(`${server.url}kelm`, { waitUntil: 'load' });
        await sendPictures(page);
        await dialogShown(page);
        assert.equal(await ask(page, () => location.pathname), '/kelm/');
        // Every file the page asked for was found: the game's, the icons, the manifest.
        const asked = await ask(page, () => performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname));
        assert.ok(asked.includes('/kelm/kelm.wasm') && asked.includes('/kelm/loader.js'), asked.join(' '));
        assert.deepEqual(failed, []);
      } finally {
        await browser.close();
        server.server.close();
      }
    });

  test('a release published while a first-visit tab plays leaves that tab its version until it goes', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kelm-release-'));
    const files = fs.readFileSync(path.join(c.folder, 'files.txt'), 'utf8').trim().split('\n');
    for (const f of [...files, 'files.txt'])
      fs.copyFileSync(path.join(c.folder, f), path.join(folder, f));
    const server = await serve.start(folder);
    const browser = await web.launch();
    const url = `${server.url}ok/`;
    const size = (name) => fs.statSync(path.join(folder, name)).size;
    const firstSize = size('icon-192.png');
    const cachesNow = (page) => ask(page, async () => {
      const result = {};
      for (const name of await caches.keys())
        result[name] = (await (await caches.open(name)).keys()).length;
      return result;
    });
    try {
      // The first visit: no copy yet, the page loads from the network and then
      // asks for one.
      const { page, errors } = await web.openGame(browser, url);
      await sendPictures(page);
      await dialogShown(page);
      const first = await web.pollUntil('the copy kept, and this tab its worker\'s', async () => {
        const now = await cachesNow(page);
        const names = Object.keys(now);
        const held = await ask(page, () => navigator.serviceWorker.controller !== null);
        return held && names.length === 1 && now[names[0]] === files.length && names[0];
      });

      // The next release: its icon a byte longer, its page marked, the worker
      // naming the new files and version.
      const digest = (name) => crypto.createHash('sha256').update(fs.readFileSync(path.join(folder, name))).digest('hex');
      const sw = path.join(folder, 'sw.js');
      let worker = fs.readFileSync(sw, 'utf8');
      for (const [name, added] of [['index.html', '<!-- the next release -->'], ['icon-192.png', '\0']]) {
        const before = digest(name);
        fs.appendFileSync(path.join(folder, name), added);
        worker = worker.replace(before, digest(name));
      }
      const version = worker.match(/const VERSION = '([0-9a-f]{16})'/)[1];
      const next = version.split('').reverse().join('');
      fs.writeFileSync(sw, worker.replace(`const VERSION = '${version}'`, `const VERSION = '${next}'`));
      const second = first.replace(version, next);
      await ask(page, async () => (await navigator.serviceWorker.getRegistration()).update().catch(() => {}));
      await web.pollUntil('the new copy fetched beside the old', async () => {
        const now = await cachesNow(page);
        return now[second] === files.length && now[first] === files.length;
      });
      await web.pollUntil('the new version waiting', () =>
        ask(page, async () => !!(await navigator.serviceWorker.getRegistration()).waiting));
      // The open tab still gets its own version's files, and its copy stays.
      assert.equal(await ask(page, async () => (await (await fetch('icon-192.png')).arrayBuffer()).byteLength), firstSize);
      assert.equal(Object.keys(await cachesNow(page)).includes(first), true);
      // Its game goes on.
      await web.pressKey(page, '4');
      await web.pollUntil('play', async () => (await count(page)) === c.FIRST_ARROWS);
      assert.equal(await ask(page, async () => (await (await fetch('icon-192.png')).arrayBuffer()).byteLength), firstSize);
      assert.deepEqual(errors, []);

      // Once the tab is closed, the new version takes over and the old copy goes.
      await page.close();
      const again = await browser.newPage();
      await again.goto(`${server.url}elsewhere`);
      await web.pollUntil('the old copy gone', async () => {
        const now = await cachesNow(again);
        return Object.keys(now).length === 1 && now[second] === files.length;
      });
      await again.goto(url, { waitUntil: 'load' });
      assert.equal(await ask(again, async () => (await (await fetch('icon-192.png')).arrayBuffer()).byteLength), firstSize + 1);
    } finally {
      await browser.close();
      server.server.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  // Every control the page shows, and the picture, as boxes in CSS pixels.
  async function boxes(page) {
    return ask(page, () => {
      const box = (e) => {
        const r = e.getBoundingClientRect();
        return { id: e.id || e.textContent, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      };
      const controls = [...document.querySelectorAll('button, a[href], input, select, [tabindex]')]
        .filter((e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden');
      return { picture: box(document.getElementById('screen')), controls: controls.map(box),
               width: document.documentElement.clientWidth, height: document.documentElement.clientHeight };
    });
  }
  const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
  const SIZES = [
    { width: 800, height: 600, deviceScaleFactor: 1 }, { width: 1024, height: 768, deviceScaleFactor: 1 },
    { width: 1024, height: 730, deviceScaleFactor: 1 }, { width: 1280, height: 800, deviceScaleFactor: 1 },
    { width: 1366, height: 768, deviceScaleFactor: 1 }, { width: 1920, height: 1080, deviceScaleFactor: 1.25 },
    PHONE, { ...PHONE, width: PHONE.height, height: PHONE.width }, TABLET, { ...TABLET, width: TABLET.height, height: TABLET.width },
  ];

  test('no control lies on the picture, at any of the common window sizes and phones', async () => {
    const browser = await web.launch();
    try {
      for (const touch of [false, true]) {
        const sizes = SIZES.filter((s) => !!s.hasTouch === touch);
        const { page } = await web.openGame(browser, c.gameUrl, sizes[0]);
        await sendPictures(page);
        await dialogShown(page);
        for (const size of sizes) {
          await page.setViewport(size);
          await web.pollUntil('the new size', () => ask(page, (w, h) => !!window.kelmLayout && kelmLayout.width === w &&
            kelmLayout.height === h, size.width, size.height));
          const now = await boxes(page);
          const name = `${size.width}x${size.height} at ${size.deviceScaleFactor}${touch ? ', touch' : ''}`;
          const ids = now.controls.map((b) => b.id);
          assert.ok(ids.includes('muteButton') && ids.includes('fullButton'), `${name}: controls ${ids}`);
          for (const control of now.controls) {
            assert.ok(!overlap(control, now.picture), `${name}: ${control.id} ${JSON.stringify(control)} on the picture ` +
              JSON.stringify(now.picture));
            assert.ok(control.left >= 0 && control.top >= 0 && control.right <= now.width + 0.5 &&
              control.bottom <= now.height + 0.5, `${name}: ${control.id} outside the window`);
          }
          console.log(`# ${name}: ${now.controls.length} controls clear of the picture (${ids.join(' ')})`);
        }
        await page.close();
      }
    } finally {
      await browser.close();
    }
  });

  for (const [name, launch] of BROWSERS)
    test(`${name}: Tab and Shift+Tab reach the page's controls during play; Esc closes the help and leaves the game`, async () => {
      const browser = await launch();
      try {
        // 1024x768: the text has no room, "?" shows it.
        const { page, errors } = await web.openGame(browser, c.gameUrl, { width: 1024, height: 768 });
        await sendPictures(page);
        await dialogShown(page);
        await web.pressKey(page, '4');
        await web.pollUntil('play', async () => (await count(page)) === c.FIRST_ARROWS);
        const focused = () => ask(page, () => {
          const e = document.activeElement;
          return e && e.tagName === 'BUTTON' ? [e.id, getComputedStyle(e).outlineStyle] : null;
        });
        const focusOn = async (key, id, shift = false) => {
          if (shift)
            await page.keyboard.down('Shift');
          await web.pressKey(page, key);
          if (shift)
            await page.keyboard.up('Shift');
          const [now, outline] = await web.pollUntil(`${id} focused`, async () => {
            const f = await focused();
            return f && f[0] === id && f;
          });
          // Seen where the focus is.
          assert.notEqual(outline, 'none', `${now}: no outline`);
        };
        await focusOn('Tab', 'helpButton');
        await focusOn('Tab', 'muteButton');
        await focusOn('Tab', 'fullButton');
        await focusOn('Tab', 'muteButton', true);
        await focusOn('Tab', 'helpButton', true);
        // Enter opens the help; Esc closes it, and the game goes on.
        const helpShown = () => ask(page, () => !document.getElementById('side').classList.contains('hidden'));
        await web.pressKey(page, 'Enter');
        await web.pollUntil('the help open', helpShown);
        await web.pressKey(page, 'Escape');
        await web.pollUntil('the help closed', async () => !(await helpShown()));
        await web.click(page, 130, c.layout('AIM_TOP') + 30);
        await web.pollUntil('a shot: the game plays on', async () => { const n = await count(page); return n !== null && n < c.FIRST_ARROWS; });
        assert.notEqual(await notice(page), c.ENDED);
        // Esc with the help closed is the game's again.
        await web.pressKey(page, 'Escape');
        await web.pollUntil('the end', async () => (await notice(page)) === c.ENDED);
        assert.deepEqual(errors, []);
      } finally {
        await browser.close();
      }
    });

  // The level of the sound that leaves the page, over a few blocks.
  async function loudness(page) {
    return ask(page, async () => {
      if (!window.kelmMuteAnalyser) {
        const audio = window.kelmBridge.audio;
        window.kelmMuteAnalyser = audio.context.createAnalyser();
        (audio.output || audio.node).connect(window.kelmMuteAnalyser);
      }
      const samples = new Float32Array(2048);
      let peak = 0;
      for (let i = 0; i < 6; i++) {
        await new Promise((resolve) => setTimeout(resolve, 50));
        window.kelmMuteAnalyser.getFloatTimeDomainData(samples);
        for (const s of samples)
          peak = Math.max(peak, Math.abs(s));
      }
      return peak;
    });
  }

  test('M and the Mute button silence samples and music at once, remembered for the next visit', async () => {
    const browser = await web.launch();
    try {
      const { page, errors } = await web.openGame(browser, c.gameUrl);
      await sendPictures(page);
      await dialogShown(page);
      await web.pressKey(page, '4');
      await web.pollUntil('play', async () => (await count(page)) === c.FIRST_ARROWS);
      await web.pollUntil('the music in', () => ask(page, () => kelmBridge.load.instruments === 'in'));
      await web.pollUntil('sound', async () => (await loudness(page)) > 0.001);
      await web.pressKey(page, 'm');
      await web.pollUntil('silence', async () => (await loudness(page)) === 0);
      assert.equal(await page.$eval('#muteButton', (e) => e.getAttribute('aria-pressed')), 'true');
      // A shot's sound too stays silent.
      await web.click(page, 130, c.layout('AIM_TOP') + 30);
      assert.equal(await loudness(page), 0);
      // Remembered: the next visit starts muted.
      await page.reload({ waitUntil: 'load' });
      await sendPictures(page);
      await dialogShown(page);
      assert.equal(await ask(page, () => kelmBridge.state.muted), true);
      assert.equal(await page.$eval('#muteButton', (e) => [e.textContent, e.getAttribute('aria-pressed')].join()), 'Unmute,true');
      await web.pressKey(page, '4');
      await web.pollUntil('play', async () => (await count(page)) === c.FIRST_ARROWS);
      await web.pollUntil('the music in', () => ask(page, () => kelmBridge.load.instruments === 'in'));
      assert.equal(await loudness(page), 0);
      // The button gives the sound back, and that is remembered too.
      await page.click('#muteButton');
      await web.pollUntil('sound again', async () => (await loudness(page)) > 0.001);
      assert.equal(await ask(page, () => localStorage.getItem('kelm.muted')), '0');
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test('sound refused by the browser is said, with what turns it on, and the game plays on', async () => {
    const browser = await web.launch();
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 1400, height: 1150 });
      // A strict autoplay policy, or no device: every resume() refused.
      await page.evaluateOnNewDocument(() => {
        AudioContext.prototype.resume = function () {
          return Promise.reject(new DOMException('The device refused to start', 'NotAllowedError'));
        };
      });
      await page.evaluateOnNewDocument(web.installProbe);
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.goto(c.gameUrl, { waitUntil: 'load' });
      await sendPictures(page);
      await dialogShown(page);
      await web.pressKey(page, '4');
      const said = await web.pollUntil('sound is off said', async () => {
        const now = await notice(page);
        return /sound is off/i.test(now) && now;
      });
      assert.match(said, /key, click or tap|settings/);
      const help = await page.$eval('#help', (e) => e.textContent);
      assert.doesNotMatch(help, /Sound starts with your first key/);
      assert.match(help, /sound is off/i);
      await web.pollUntil('play', async () => (await count(page)) === c.FIRST_ARROWS);
      await web.click(page, 130, c.layout('AIM_TOP') + 30);
      await web.pollUntil('a shot', async () => { const n = await count(page); return n !== null && n < c.FIRST_ARROWS; });
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
};
