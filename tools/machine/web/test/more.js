// The page on every screen: touch play on a phone, the picture's fit and
// crispness at many sizes and scales (measured on screenshots), the offline
// second visit, each failure's message, and the main play in Firefox.
'use strict';

const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const test = require('node:test');

const web = require('./page');
const { readPng } = require('./png');
const serve = require('./faults');
const { headerNumbers } = require('./options');

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const TABLET = { width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

module.exports = function more(c) {
  const { layout } = c;
  const dialogNumber = headerNumbers(c.dialogHeader, "the dialog's header");
  const dialogText = dialogNumber.text;
  const box = dialogText.match(/ANSWER_BOX = \{(\d+), (\d+), (\d+), (\d+)\}/).slice(1).map(Number);
  // The middle of an answer's row, in the game's pixels.
  function answerPoint(answer) {
    return [Math.round((box[0] + box[2]) / 2),
      box[1] + dialogNumber('DIALOG_TEXT_INSET_Y') + dialogNumber('ANSWER_ROW_HEIGHT') * (answer - 1) + 5];
  }
  const dialog = c.picture('dialog');
  const { arrows, bombs, countPoints, weaponPoints } = c.hud;

  async function sendPictures(page) {
    await web.sendPicture(page, 'dialog', dialog, dialog.rgb);
    for (const [n, frame] of arrows) {
      await web.sendPicture(page, `arrows-${n}`, frame, frame.rgb);
      await web.sendPoints(page, `arrows-${n}`, countPoints.get(n));
    }
    await web.sendPicture(page, 'bombs', bombs, bombs.rgb);
  }
  const ask = (page, fn, ...args) => web.inPage(page, fn, ...args);
  const dialogShown = (page) => web.pollUntil('dialog', () => ask(page, () => window.kelmProbe.differing('dialog') === 0));
  async function arrowsShown(page) {
    const names = await ask(page, (n) => window.kelmProbe.showing(n), [...countPoints.keys()].map((n) => `arrows-${n}`));
    return names.map((name) => Number(name.slice('arrows-'.length)));
  }
  const count = async (page) => {
    const shown = await arrowsShown(page);
    return shown.length === 1 ? shown[0] : null;
  };
  const aimRow = layout('AIM_TOP') + 2;
  const aimColour = dialog.palette[layout('COLOR_AIM')];
  async function defenderColumn(page) {
    const sides = await ask(page, (row, rgb) => window.kelmProbe.columnsOf(row, rgb), aimRow, aimColour);
    return sides.length >= 2 ? (sides[0] + sides[sides.length - 1]) / 2 : null;
  }
  const notice = (page) => page.$eval('#notice', (e) => e.textContent);
  async function centreOf(page, selector) {
    return page.$eval(selector, (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, width: r.width, height: r.height };
    });
  }
  async function tap(page, x, y) {
    await web.touch(page, 'touchStart', x, y);
    await web.touch(page, 'touchEnd', x, y);
  }

  // The answer rows the driver reads are the dialog's.
  test("the mouse driver's answer rows are the dialog's", () => {
    const driver = fs.readFileSync(path.join(__dirname, '../../../../src/platform/web/drivers/web_mouse.c'), 'utf8');
    const define = (name) => Number(driver.match(new RegExp(`#define ${name} (\\d+)`))[1]);
    assert.deepEqual([define('ANSWER_LEFT'), define('ANSWER_TOP'), define('ANSWER_RIGHT'), define('ANSWER_BOTTOM')], box);
    assert.equal(define('ANSWER_ROW_HEIGHT'), dialogNumber('ANSWER_ROW_HEIGHT'));
    assert.match(driver, new RegExp(`ANSWER_FIRST_ROW_Y \\(ANSWER_TOP \\+ ${dialogNumber('DIALOG_TEXT_INSET_Y')}\\)`));
  });

  test('a finger alone plays the whole game on a phone', async (t) => {
    const browser = await web.launch();
    try {
      const { page, errors } = await web.openGame(browser, c.gameUrl, PHONE);
      await sendPictures(page);
      const point = async (x, y) => web.pagePoint(page, x, y);

      await t.test('answers with a tap on the answer', async () => {
        await dialogShown(page);
        const at = await point(...answerPoint(4));
        await tap(page, at.x, at.y);
        await web.pollUntil('play', async () => (await count(page)) === c.FIRST_ARROWS);
      });

      await t.test('walks to a tap on the wall', async () => {
        assert.equal(await web.pollUntil('aim frame', () => defenderColumn(page)), 160);
        const at = await point(130, 100);
        await tap(page, at.x, at.y);
        await web.pollUntil('defender at column 130', async () => (await defenderColumn(page)) === 130);
      });

      await t.test('a mouse on the touch screen walks as before', async () => {
        await web.click(page, 150, 100);
        await web.pollUntil('defender at column 150', async () => (await defenderColumn(page)) === 150);
        await web.click(page, 130, 100);
        await web.pollUntil('defender back at column 130', async () => (await defenderColumn(page)) === 130);
      });

      await t.test("fires once at a pen's press and release in one turn of the browser", async () => {
        const at = await point(130, layout('AIM_TOP') + 30);
        await ask(page, (x, y) => {
          const canvas = document.getElementById('screen');
          const init = { clientX: x, clientY: y, pointerId: 7, pointerType: 'pen', isPrimary: true, bubbles: true, cancelable: true };
          canvas.dispatchEvent(new PointerEvent('pointerdown', { ...init, buttons: 1, button: 0 }));
          canvas.dispatchEvent(new PointerEvent('pointerup', { ...init, buttons: 0, button: 0 }));
        }, at.x, at.y);
        await web.pollUntil('one arrow fired', async () => (await count(page)) === c.FIRST_ARROWS - 1);
      });

      await t.test('a held finger keeps firing at the reload rate', async () => {
        const at = await point(140, layout('AIM_TOP') + 40);
        const seen = new Map();   // arrow count -> the game's clock when first seen
        await web.touch(page, 'touchStart', at.x, at.y);
        const last = c.FIRST_ARROWS - 13;
        try {
          await web.pollUntil(`the count down to ${last}`, async () => {
            const [n, clock] = await Promise.all([count(page), ask(page, () => kelmBridge.handed())]);
            if (n !== null && !seen.has(n))
              seen.set(n, clock);
            return n !== null && n <= last;
          });
        } finally {
          await web.touch(page, 'touchEnd', at.x, at.y);
        }
        const first = c.FIRST_ARROWS - 2;
        assert.ok(seen.has(first) && seen.has(last), `counts seen: ${[...seen.keys()]}`);
        const perShot = (seen.get(last) - seen.get(first)) / (first - last);
        console.log(`# a held finger: one arrow every ${perShot.toFixed(1)} ms`);
        // The easiest answer reloads in 15 ticks: 250 ms (the test looks every
        // 50 ms or so, which blurs each end of the 11 shots' span).
        assert.ok(Math.abs(perShot - 250) < 40, `one arrow every ${perShot} ms`);
      });

      await t.test('switches to the bombs with its button', async () => {
        const button = await centreOf(page, '#weaponButton');
        assert.ok(button.width >= 44 && button.height >= 44, `the button is ${button.width}x${button.height}`);
        await tap(page, button.x, button.y);
        await web.pollUntil('the bombs selected', () =>
          ask(page, (p) => window.kelmProbe.differingAt('bombs', p) === 0, weaponPoints));
        // And back, at a press and release in one turn: the key is held for a
        // read. (Once the switch's own pause of 10 ticks is over.)
        const switched = await ask(page, () => kelmBridge.handed());
        await web.pollUntil("the switch's pause over", () => ask(page, (t) => kelmBridge.handed() > t + 250, switched));
        await ask(page, () => {
          const b = document.getElementById('weaponButton');
          const init = { pointerId: 9, pointerType: 'touch', isPrimary: true, bubbles: true, cancelable: true };
          b.dispatchEvent(new PointerEvent('pointerdown', { ...init, buttons: 1 }));
          b.dispatchEvent(new PointerEvent('pointerup', { ...init, buttons: 0 }));
        });
        await web.pollUntil('the arrows selected', () =>
          ask(page, (p, n) => window.kelmProbe.differingAt(n, p) === 0, weaponPoints, `arrows-${c.FIRST_ARROWS}`));
      });

      await t.test('saves a screenshot with its button', async () => {
        const downloads = fs.mkdtempSync(path.join(require('os').tmpdir(), 'kelm-downloads-'));
        try {
          const session = await browser.target().createCDPSession();
          await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
          const button = await centreOf(page, '#shotButton');
          await tap(page, button.x, button.y);
          const file = path.join(downloads, 'screenshot.pcx');
          await web.pollUntil('downloaded screenshot', () =>
            fs.existsSync(file) && !fs.readdirSync(downloads).some((f) => f.endsWith('.crdownload')));
          assert.equal(fs.readFileSync(file)[0], 10, 'a PCX file');
        } finally {
          fs.rmSync(downloads, { recursive: true, force: true });
        }
      });

      await t.test('goes full screen with its button', async () => {
        const button = await centreOf(page, '#fullButton');
        await tap(page, button.x, button.y);
        await web.pollUntil('full screen', () => ask(page, () => document.fullscreenElement !== null));
        await tap(page, button.x, button.y);
        await web.pollUntil('full screen left', () => ask(page, () => document.fullscreenElement === null));
        // And with F, a key the game does not read.
        await web.pressKey(page, 'f');
        await web.pollUntil('full screen by its key', () => ask(page, () => document.fullscreenElement !== null));
        await web.pressKey(page, 'f');
        await web.pollUntil('full screen left by its key', () => ask(page, () => document.fullscreenElement === null));
      });

      await t.test('quits with its button, then plays again', async () => {
        const button = await centreOf(page, '#quitButton');
        await tap(page, button.x, button.y);
        await web.pollUntil('the end', async () => (await notice(page)) === c.ENDED);
        const again = await centreOf(page, '#actions button');
        await tap(page, again.x, again.y);
        // The page goes and comes back: a look meanwhile may find no page.
        await web.pollUntil('a new page', () => notice(page).then((text) => text !== c.ENDED, () => false));
        await sendPictures(page);
        await dialogShown(page);
        assert.deepEqual(errors, []);
      });
    } finally {
      await browser.close();
    }
  });

  // The picture's fit, measured on the browser's own screenshot: the canvas
  // painted in stripes one game pixel wide, each stripe's width in the
  // screen's pixels.
  async function measureFit(page, viewport) {
    await page.setViewport(viewport);
    // The page's own layout for the new size and scale.
    await web.pollUntil('the new size', () => ask(page, (w, h, r) => !!window.kelmLayout && kelmLayout.ratio === r &&
      kelmLayout.width === w && kelmLayout.height === h, viewport.width, viewport.height, viewport.deviceScaleFactor));
    await ask(page, () => {
      const canvas = document.getElementById('screen');
      const image = canvas.getContext('2d').createImageData(canvas.width, canvas.height);
      for (let y = 0; y < canvas.height; y++)
        for (let x = 0; x < canvas.width; x++) {
          const i = 4 * (y * canvas.width + x);
          image.data[i] = (x >> 1) & 1 ? 255 : 0;
          image.data[i + 1] = (y >> 1) & 1 ? 255 : 0;
          image.data[i + 2] = 128;
          image.data[i + 3] = 255;
        }
      canvas.getContext('2d').putImageData(image, 0, 0);
    });
    const box = await page.$eval('#screen', (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    });
    const shot = readPng(Buffer.from(await page.screenshot({ type: 'png' })));
    const ratio = viewport.deviceScaleFactor;
    const runs = (from, step, length, channel) => {
      const widths = [];
      let value = null, width = 0;
      for (let i = 0; i < length; i++) {
        const v = shot.rgba[4 * (from + i * step) + channel] > 127;
        if (v === value)
          width++;
        else {
          if (value !== null)
            widths.push(width);
          value = v;
          width = 1;
        }
      }
      widths.push(width);
      return widths;
    };
    // Where the picture is, on the screenshot itself: the stripes' blue.
    const isPicture = (i) => Math.abs(shot.rgba[4 * i + 2] - 128) < 24;
    const midRow = Math.round((box.top + box.bottom) / 2 * ratio), midColumn = Math.round((box.left + box.right) / 2 * ratio);
    let left = midColumn, right = midColumn, top = midRow, bottom = midRow;
    while (left > 0 && isPicture(midRow * shot.width + left - 1)) left--;
    while (right < shot.width && isPicture(midRow * shot.width + right)) right++;
    while (top > 0 && isPicture((top - 1) * shot.width + midColumn)) top--;
    while (bottom < shot.height && isPicture(bottom * shot.width + midColumn)) bottom++;
    const width = right - left, height = bottom - top;
    const row = top + (height >> 1), column = left + (width >> 1);
    return {
      box, width, height,
      across: runs(row * shot.width + left, 1, width, 0),
      down: runs(top * shot.width + column, shot.width, height, 1),
      shotWidth: shot.width, shotHeight: shot.height,
    };
  }
  const VIEWPORTS = [];
  for (const deviceScaleFactor of [1, 1.25, 1.5, 2, 3]) {
    VIEWPORTS.push({ width: 1920, height: 1080, deviceScaleFactor });
    VIEWPORTS.push({ width: 1366, height: 768, deviceScaleFactor });
    VIEWPORTS.push({ ...PHONE, deviceScaleFactor });
    VIEWPORTS.push({ ...PHONE, width: PHONE.height, height: PHONE.width, deviceScaleFactor });
    VIEWPORTS.push({ ...TABLET, deviceScaleFactor });
  }

  test('the picture fits every screen, its pixels as even as the screen allows', async () => {
    const browser = await web.launch();
    try {
      for (const touch of [false, true]) {
        const sizes = VIEWPORTS.filter((v) => !!v.hasTouch === touch);
        const { page } = await web.openGame(browser, c.gameUrl, sizes[0]);
        await sendPictures(page);
        await dialogShown(page);
        for (const viewport of sizes) {
          const name = `${viewport.width}x${viewport.height} at ${viewport.deviceScaleFactor}${touch ? ', touch' : ''}`;
          const fit = await measureFit(page, viewport);
          // Whole, inside the window.
          assert.ok(fit.box.left >= 0 && fit.box.top >= 0 && fit.box.right <= viewport.width + 0.01 &&
            fit.box.bottom <= viewport.height + 0.01, `${name}: the picture at ${JSON.stringify(fit.box)}`);
          // Each of the game's pixels floor or ceil of one size.
          assert.equal(fit.across.length, 320, `${name}: ${fit.across.length} columns`);
          assert.equal(fit.down.length, 240, `${name}: ${fit.down.length} rows`);
          const scale = fit.width / 320;
          const widths = [...fit.across, ...fit.down];
          const odd = widths.findIndex((w) => w !== Math.floor(scale) && w !== Math.ceil(scale));
          assert.equal(odd, -1, `${name}: at scale ${scale}, pixels ${fit.across.join(' ')} across, ${fit.down.join(' ')} down`);
          // The largest that fits beside the thumb controls, but for a whole
          // step within an eighth of it.
          const strip = 64;   // the controls' strip, on every device
          const largest = Math.max(
            Math.min((viewport.width - strip) * viewport.deviceScaleFactor / 320, viewport.height * viewport.deviceScaleFactor / 240),
            Math.min(viewport.width * viewport.deviceScaleFactor / 320, (viewport.height - strip) * viewport.deviceScaleFactor / 240));
          assert.ok(scale >= largest * 7 / 8 - 0.01, `${name}: scale ${scale} of ${largest}`);
          // Every pixel alike where a whole step comes that close (at these
          // scales the layout holds every whole step exactly).
          if ([1, 1.25, 2].includes(viewport.deviceScaleFactor) && Math.floor(largest) >= largest * 7 / 8)
            assert.equal(Math.min(...widths), Math.max(...widths), `${name}: a whole step fits, yet pixels are uneven`);
          // The text and the thumb controls clear of the picture; the text
          // behind "?" only where it has no room.
          const around = await page.evaluate(() => {
            const rect = (id) => {
              const e = document.getElementById(id);
              const r = e.getBoundingClientRect();
              return e.offsetParent === null && getComputedStyle(e).position !== 'fixed' ? null
                : { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
            };
            return { picture: rect('screen'), side: rect('side'), pad: rect('pad'), help: rect('helpButton'),
                     text: window.kelmLayout.text };
          });
          const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
          if (around.text === 'over') {
            assert.ok(around.help && around.help.width >= 44 && around.help.height >= 44, `${name}: no "?" for the text`);
            assert.equal(around.side, null, `${name}: the text over the picture unasked`);
            // "?" shows it, and hides it again.
            const shown = async () => page.$eval('#side', (e) => e.offsetParent !== null);
            await page.click('#helpButton');
            await web.pollUntil('the text shown', shown);
            await page.click('#helpButton');
            await web.pollUntil('the text hidden', async () => !(await shown()));
          } else {
            assert.ok(around.side && !overlap(around.side, around.picture), `${name}: the text on the picture`);
          }
          assert.ok(around.pad && !overlap(around.pad, around.picture), `${name}: the controls on the picture`);
          console.log(`# ${name}: text ${around.text}, ${fit.width}x${fit.height} screen pixels, game pixels ${Math.min(...widths)}` +
            `-${Math.max(...widths)} wide (largest fit ${largest.toFixed(2)})`);
        }
        await page.close();
      }
    } finally {
      await browser.close();
    }
  });

  test('a second visit starts without the network; an update replaces the copy whole', async (t) => {
    // A copy of the page's folder, so that a new version can be put in its place.
    const folder = fs.mkdtempSync(path.join(require('os').tmpdir(), 'kelm-site-'));
    const files = fs.readFileSync(path.join(c.folder, 'files.txt'), 'utf8').trim().split('\n');
    for (const f of [...files, 'files.txt'])
      fs.copyFileSync(path.join(c.folder, f), path.join(folder, f));
    const server = await serve.start(folder);
    const browser = await web.launch();
    const url = `${server.url}ok/`;
    const cachesNow = (page) => ask(page, async () => {
      const result = {};
      for (const name of await caches.keys())
        result[name] = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname.split('/').pop()).sort();
      return result;
    });
    try {
      const { page } = await web.openGame(browser, url);
      let first;
      await t.test('keeps exactly the files of files.txt, under a name of their contents', async () => {
        await sendPictures(page);
        await dialogShown(page);
        const kept = await web.pollUntil('the offline copy', async () => {
          const now = await cachesNow(page);
          const names = Object.keys(now);
          return names.length === 1 && now[names[0]].length === files.length && now;
        });
        first = Object.keys(kept)[0];
        assert.equal(first, `kelm-${first.slice(5, 21)} ${url}`);
        assert.match(first.slice(5, 21), /^[0-9a-f]{16}$/);
        assert.deepEqual(kept[first], [...files].sort());
        await web.pollUntil('an active worker', () => ask(page, async () => !!(await navigator.serviceWorker.ready).active));
      });

      await t.test('starts offline on the second visit', async () => {
        const session = await page.target().createCDPSession();
        await session.send('Network.enable');
        await session.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
        await page.reload({ waitUntil: 'load' });
        await sendPictures(page);
        await dialogShown(page);
        await session.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
      });

      await t.test('takes a new version whole, once no page of the old one is open', async () => {
        // The next build: another page and another cache name.
        const MARK = '<!-- the next build -->';
        const sw = path.join(folder, 'sw.js');
        let worker = fs.readFileSync(sw, 'utf8');
        const digest = (name) => require('crypto').createHash('sha256').update(fs.readFileSync(path.join(folder, name))).digest('hex');
        for (const [name, added] of [['index.html', MARK], ['loader.js', '\n// the next build\n']]) {
          const before = digest(name);
          fs.appendFileSync(path.join(folder, name), added);
          worker = worker.replace(before, digest(name));
        }
        const firstHash = first.slice(5, 21), secondHash = firstHash.split('').reverse().join('');
        const second = first.replace(firstHash, secondHash);
        // First with one file that is not the one the worker names (a server
        // mid-upload): nothing of it is kept, and the old version stays.
        const icon = path.join(folder, 'icon-192.png');
        const iconBytes = fs.readFileSync(icon);
        fs.writeFileSync(icon, Buffer.concat([iconBytes, Buffer.from('not this version')]));
        fs.writeFileSync(sw, worker.replace(firstHash, secondHash));
        await ask(page, async () => (await navigator.serviceWorker.getRegistration()).update().catch(() => {}));
        await web.pollUntil('the install given up', () => ask(page, async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          return !registration.installing;
        }));
        assert.deepEqual(await ask(page, async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          return [!!registration.waiting, await caches.keys()];
        }), [false, [first]]);
        fs.writeFileSync(icon, iconBytes);
        const marked = (p) => ask(p, (m) => new XMLSerializer().serializeToString(document).includes(m.slice(5, -4)), MARK);
        // The open page's reload still gets the old version, whole, while
        // the new one is fetched beside it.
        await page.reload({ waitUntil: 'load' });
        assert.equal(await marked(page), false);
        await web.pollUntil('the new copy fetched', async () => {
          const now = await cachesNow(page);
          return now[second] && now[second].length === files.length && now[first].length === files.length;
        });
        // It waits: the open page's later files are still the old version's.
        await web.pollUntil('the new version waiting', () =>
          ask(page, async () => !!(await navigator.serviceWorker.getRegistration()).waiting));
        assert.equal(await ask(page, async () => (await (await fetch('loader.js')).text()).includes('the next build')), false);
        // With no page of the old version open, the new one takes over and
        // the old copy goes (seen from a page of the site outside the game's folder).
        await page.close();
        const again = await browser.newPage();
        await again.goto(`${server.url}elsewhere`);
        await web.pollUntil('the old copy gone', async () => {
          const now = await cachesNow(again);
          return Object.keys(now).length === 1 && now[second] && now[second].length === files.length;
        });
        await again.goto(url, { waitUntil: 'load' });
        assert.equal(await marked(again), true);
      });
    } finally {
      await browser.close();
      server.server.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  // Each failure said on the page, never "Loading…" for ever.
  const FAILURES = [
    { path: 'missing-kelm.js/', says: /kelm\.js/ },
    { path: 'missing-kelm-data.wasm/', says: /kelm-data\.wasm/ },
    { path: 'cut-kelm-data.wasm/', says: /kelm-data\.wasm/ },
    { path: 'damaged-kelm-data.wasm/', says: /kelm-data\.wasm/, noReload: true },
    { path: 'ok/', before: () => { delete window.WebAssembly; }, says: /WebAssembly/, noReload: true },
  ];
  test('every failure is said on the page', async (t) => {
    const server = await serve.start(c.folder);
    const browser = await web.launch();
    try {
      for (const failure of FAILURES) {
        await t.test(failure.path + (failure.before ? ' without WebAssembly' : ''), async () => {
          const page = await browser.newPage();
          if (failure.before)
            await page.evaluateOnNewDocument(failure.before);
          await page.goto(server.url + failure.path, { waitUntil: 'load' });
          const text = await web.pollUntil('a message', async () => {
            const now = await notice(page);
            return failure.says.test(now) && now;
          });
          console.log(`# ${failure.path}: ${text.replace(/\n/g, ' ')}`);
          if (failure.noReload)
            assert.equal(await page.$eval('#actions', (e) => e.textContent), '');
          await page.close();
        });
      }
      await t.test('at a folder without its final slash, the game starts', async () => {
        const { page } = await web.openGame(browser, `${server.url}kelm`);
        await sendPictures(page);
        await dialogShown(page);
        assert.equal(await ask(page, () => location.pathname), '/kelm/');
        await page.close();
      });
      await t.test('without sound, the game plays and the page says so', async () => {
        const page = await browser.newPage();
        await page.evaluateOnNewDocument(() => {
          delete window.AudioContext;
          delete window.webkitAudioContext;
        });
        await page.evaluateOnNewDocument(web.installProbe);
        await page.goto(`${server.url}ok/`, { waitUntil: 'load' });
        await sendPictures(page);
        await dialogShown(page);
        assert.match(await notice(page), /without (sound|it)/);
        await page.close();
      });
    } finally {
      await browser.close();
      server.server.close();
    }
  });

  test('the main play in Firefox', { skip: !fs.existsSync(process.env.FIREFOX || '/usr/bin/firefox-esr') && 'no firefox-esr' }, async () => {
    const browser = await web.launchFirefox();
    try {
      const { page } = await web.openGame(browser, c.gameUrl);
      await sendPictures(page);
      await dialogShown(page);
      await web.pressKey(page, '4');
      await web.pollUntil('play', async () => (await count(page)) === c.FIRST_ARROWS);
      await web.click(page, 130, 100);
      await web.pollUntil('defender at column 130', async () => (await defenderColumn(page)) === 130);
      await web.click(page, 130, layout('AIM_TOP') + 30);
      await web.pollUntil('fewer arrows', async () => { const n = await count(page); return n !== null && n < c.FIRST_ARROWS; });
      await web.pressKey(page, 'Escape');
      await web.pollUntil('the end', async () => (await notice(page)) === c.ENDED);
    } finally {
      await browser.close();
    }
  });

  // What the page's other tests share: the pictures sent to a page, and
  // what it shows.
  return { sendPictures, dialogShown, count, defenderColumn, notice, answerPoint };
};
