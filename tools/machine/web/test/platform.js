// The platform's side of the page, where only a browser shows it: what is let
// go when the page hears no release, which of two fingers drives the game, the
// keyboard's way to the page's controls, a sound the browser refuses, the mute.
// Each case opens a fresh game; the pointer's own logic is tested without a
// browser too (tests/web/).
'use strict';

const assert = require('node:assert/strict');
const fs = require('fs');
const test = require('node:test');

const web = require('./page');

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

module.exports = function platform(c) {
  const { layout } = c;
  const dialog = c.picture('dialog');
  const { arrows, bombs, countPoints, weaponPoints } = c.hud;
  const ask = (page, fn, ...args) => web.inPage(page, fn, ...args);
  const AIM_Y = layout('AIM_TOP') + 30;
  const aimRow = layout('AIM_TOP') + 2;
  const aimColour = dialog.palette[layout('COLOR_AIM')];

  async function defenderColumn(page) {
    const sides = await ask(page, (row, rgb) => window.kelmProbe.columnsOf(row, rgb), aimRow, aimColour);
    return sides.length >= 2 ? (sides[0] + sides[sides.length - 1]) / 2 : null;
  }
  async function count(page) {
    const names = await ask(page, (n) => window.kelmProbe.showing(n), [...countPoints.keys()].map((n) => `arrows-${n}`));
    return names.length === 1 ? Number(names[0].slice('arrows-'.length)) : null;
  }
  const fewer = (page, than, what) => web.pollUntil(what, async () => {
    const n = await count(page);
    return n !== null && n < than && n;
  });
  // No shot for a second of the game's own clock (four reloads of a held
  // button at the easiest answer).
  async function noShotsFor(page, what) {
    const from = await web.pollUntil('the arrow count', () => count(page));
    const start = await ask(page, () => kelmBridge.handed());
    await web.pollUntil(`a second of play (${what})`, () => ask(page, (t) => kelmBridge.handed() > t + 1000, start));
    assert.equal(await count(page), from, `no shot ${what}`);
  }

  // The game playing the easiest answer, the defender where it starts (column 160).
  async function play(browser, viewport, before) {
    const page = await browser.newPage();
    await page.setViewport(viewport || { width: 1400, height: 1150 });
    await page.evaluateOnNewDocument(web.installProbe);
    if (before)
      await page.evaluateOnNewDocument(before);
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(c.gameUrl, { waitUntil: 'load' });
    await web.sendPicture(page, 'dialog', dialog, dialog.rgb);
    for (const [n, frame] of arrows) {
      await web.sendPicture(page, `arrows-${n}`, frame, frame.rgb);
      await web.sendPoints(page, `arrows-${n}`, countPoints.get(n));
    }
    await web.sendPicture(page, 'bombs', bombs, bombs.rgb);
    await web.pollUntil('dialog', () => ask(page, () => window.kelmProbe.differing('dialog') === 0));
    await web.pressKey(page, '4');
    await web.pollUntil('play', async () => (await count(page)) === c.FIRST_ARROWS);
    assert.equal(await web.pollUntil('aim frame', () => defenderColumn(page)), 160);
    return { page, errors };
  }

  // Which weapon the HUD shows: 'arrows', 'bombs', or null between frames.
  async function weapon(page) {
    for (const name of [`arrows-${c.FIRST_ARROWS}`, 'bombs'])
      if (await ask(page, (p) => window.kelmProbe.differingAt(p.name, p.points), { name, points: weaponPoints }) === 0)
        return name === 'bombs' ? 'bombs' : 'arrows';
    return null;
  }

  // The weapon shown stays the one given for a second of the game's clock (held,
  // Space switches it every 10 ticks), looked at all along.
  async function steadyWeapon(page, what) {
    const kept = await web.pollUntil('a weapon shown', () => weapon(page));
    const start = await ask(page, () => kelmBridge.handed());
    const seen = new Set([kept]);
    await web.pollUntil(`a second of play (${what})`, async () => {
      const now = await weapon(page);
      if (now)
        seen.add(now);
      return ask(page, (s) => kelmBridge.handed() > s + 1000, start);
    });
    assert.deepEqual([...seen], [kept], `no more switching ${what}`);
  }

  async function hideFor(browser, page, whileHidden) {
    const other = await browser.newPage();
    await other.bringToFront();
    await web.pollUntil('hidden page', () => ask(page, () => document.visibilityState === 'hidden'));
    await whileHidden(other);
    await page.bringToFront();
    await other.close();
    await web.pollUntil('visible page', () => ask(page, () => document.visibilityState === 'visible'));
  }

  // The page hidden or its window unfocused alone, as a phone's switch of apps
  // or a click into another window does (a switch of tabs does both at once).
  const fakeHidden = (page, hidden) => ask(page, (h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const blur = (page) => ask(page, () => { window.dispatchEvent(new Event('blur')); });

  test('what the page never hears released is let go', async (t) => {
    const browser = await web.launch();
    try {
      await t.test('a mouse button held in the aim frame, released on another tab', async () => {
        const { page, errors } = await play(browser);
        const at = await web.pagePoint(page, 160, AIM_Y);
        await page.mouse.move(at.x, at.y);
        await page.mouse.down();
        await fewer(page, c.FIRST_ARROWS - 1, 'shots while held');
        // The release happens where the page is not.
        await hideFor(browser, page, async (other) => {
          const session = await other.target().createCDPSession();
          await session.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: at.x, y: at.y, button: 'left', clickCount: 1 });
        });
        await noShotsFor(page, 'after the button went up elsewhere');
        // A click fires as before.
        await page.mouse.up();
        const shown = await count(page);
        await web.click(page, 160, AIM_Y);
        await fewer(page, shown, 'a shot at the next click');
        assert.deepEqual(errors, []);
        await page.close();
      });

      await t.test('Space held, the page hidden, Space released elsewhere', async () => {
        const { page } = await play(browser);
        // Held, Space switches the weapon again every few ticks.
        await page.keyboard.down('Space');
        await web.pollUntil('the bombs', async () => (await weapon(page)) === 'bombs');
        await web.pollUntil('the arrows again', async () => (await weapon(page)) === 'arrows');
        await hideFor(browser, page, () => {});
        await steadyWeapon(page, 'once Space went up elsewhere');
        await page.keyboard.up('Space');
        await page.close();
      });

      for (const [name, lose] of [['the window loses the focus', blur],
                                  ['the page is hidden, keeping the focus', async (page) => {
                                    await fakeHidden(page, true);
                                    await fakeHidden(page, false);
                                  }]])
        await t.test(`${name}: a button and Space held are let go`, async () => {
          const { page } = await play(browser);
          const at = await web.pagePoint(page, 160, AIM_Y);
          await page.mouse.move(at.x, at.y);
          await page.mouse.down();
          await fewer(page, c.FIRST_ARROWS - 1, 'shots while held');
          await lose(page);
          await noShotsFor(page, 'once the button was let go');
          await page.mouse.up();
          // Then Space (the bombs, once shown, fire no arrows: after the button).
          await page.keyboard.down('Space');
          await web.pollUntil('the bombs', async () => (await weapon(page)) === 'bombs');
          await lose(page);
          await steadyWeapon(page, 'once Space was let go');
          await page.keyboard.up('Space');
          await page.close();
        });
    } finally {
      await browser.close();
    }
  });

  test('two fingers: the newest still down drives the game', async (t) => {
    const browser = await web.launch();
    try {
      const { page, errors } = await play(browser, PHONE);
      const session = await page.target().createCDPSession();
      const finger = async (id, x, y) => ({ id, ...(await web.pagePoint(page, x, y)), radiusX: 4, radiusY: 4, force: 1 });
      const walking = await finger(1, 100, 100);
      const aiming = await finger(2, 160, AIM_Y);
      const touches = (type, touchPoints) => session.send('Input.dispatchTouchEvent', { type, touchPoints });

      await t.test('a finger in the aim frame while another walks: it fires', async () => {
        await touches('touchStart', [walking]);
        await web.pollUntil('walking', async () => (await defenderColumn(page)) < 160);
        // Back under the aim finger, then held there.
        const there = await finger(1, 160, 100);
        await touches('touchMove', [there]);
        await web.pollUntil('defender back at 160', async () => (await defenderColumn(page)) === 160);
        await touches('touchStart', [there, aiming]);
        await fewer(page, c.FIRST_ARROWS, 'a shot from the newer finger');
      });

      await t.test('the walking finger lifts: the one in the aim frame fires on', async () => {
        await touches('touchMove', [aiming]);   // the walking finger gone
        const now = await fewer(page, c.FIRST_ARROWS, 'shots');
        await fewer(page, now - 1, 'two more shots with the walking finger lifted');
      });

      await t.test('the last finger lifts: nothing more', async () => {
        await touches('touchEnd', []);
        await noShotsFor(page, 'with no finger down');
        assert.deepEqual(errors, []);
      });
    } finally {
      await browser.close();
    }
  });

  test("Tab reaches the page's controls in play; the game's keys stay the game's; Esc closes the help", async (t) => {
    const browser = await web.launch();
    try {
      // Too small for the text beside or below: it is behind "?".
      const { page, errors } = await play(browser, { width: 800, height: 600 });
      assert.equal(await ask(page, () => window.kelmLayout.text), 'over');
      const focused = () => ask(page, () => document.activeElement && document.activeElement.id);

      await t.test('Tab and Shift+Tab reach "?", and the browser moves the focus', async () => {
        await page.keyboard.press('Tab');
        assert.equal(await focused(), 'helpButton');
        // Back from the page's only control, then to it again.
        await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        await page.keyboard.up('Shift');
        assert.notEqual(await focused(), 'helpButton', 'Shift+Tab moved the focus back');
        await page.keyboard.press('Tab');
        assert.equal(await focused(), 'helpButton');
        const tabs = (await ask(page, () => window.kelmKeys)).filter(([type, code]) => type === 'keydown' && code === 'Tab');
        assert.ok(tabs.length === 3 && tabs.every(([, , prevented]) => !prevented), 'Tab left to the browser');
      });

      await t.test('with the focus on "?", the arrows and Space still play', async () => {
        await web.pressKey(page, 'ArrowLeft');
        await web.pollUntil('walking left', async () => (await defenderColumn(page)) < 150);
        assert.equal(await focused(), 'helpButton');
      });

      await t.test('Enter opens the help; Esc closes it and the game plays on', async () => {
        await web.pressKey(page, 'Enter');
        await web.pollUntil('the help open', () => ask(page, () => kelmBridge.state.helpOpen));
        await web.pressKey(page, 'Escape');
        await web.pollUntil('the help closed', () => ask(page, () => !kelmBridge.state.helpOpen));
        const start = await ask(page, () => kelmBridge.handed());
        await web.pollUntil('play after Esc', () => ask(page, (s) => kelmBridge.handed() > s + 500, start));
        assert.equal(await page.$eval('#notice', (e) => e.textContent), '', 'the game has not ended');
        await web.pressKey(page, 'Escape');
        await web.pollUntil('the end on Esc', () => page.$eval('#notice', (e) => e.textContent).then((s) => s === c.ENDED));
        assert.deepEqual(errors, []);
      });
    } finally {
      await browser.close();
    }
  });

  test('a sound the browser refuses is said, never thrown, and the game plays on', async (t) => {
    const refusals = [
      { name: 'resume() rejected (a strict autoplay policy, no device)', reason: /NotAllowedError/,
        before: () => { AudioContext.prototype.resume = () => Promise.reject(new DOMException('no device', 'NotAllowedError')); } },
      { name: 'resume() never answering (the context stays suspended)', reason: /suspended/,
        before: () => { AudioContext.prototype.resume = () => new Promise(() => {}); } },
    ];
    const browser = await web.launch();
    try {
      for (const refusal of refusals)
        await t.test(refusal.name, async () => {
          const { page, errors } = await play(browser, undefined, refusal.before);
          const sound = await web.pollUntil('sound said off', () => ask(page, () =>
            kelmBridge.state.sound === 'off' && kelmBridge.state.soundReason));
          assert.match(sound, refusal.reason);
          await web.click(page, 160, AIM_Y);
          await fewer(page, c.FIRST_ARROWS, 'a shot');
          assert.deepEqual(errors, [], 'no uncaught error');
          await page.close();
        });
    } finally {
      await browser.close();
    }
  });

  test('the mute silences the output at once, the mix unchanged', async (t) => {
    const browser = await web.launch();
    // Each side of the output's gain, read by an analyser: not silent, or all zero.
    const listen = (page) => ask(page, () => {
      const audio = kelmBridge.audio;
      window.kelmHeard = {};
      for (const [name, node] of [['mix', audio.node], ['output', audio.output]]) {
        const analyser = audio.context.createAnalyser();
        analyser.fftSize = 2048;
        node.connect(analyser);
        window.kelmHeard[name] = analyser;
      }
    });
    const heard = (page, name, loud) => web.pollUntil(`${name} ${loud ? 'sounding' : 'silent'}`, () => ask(page, (n, l) => {
      const samples = new Float32Array(2048);
      window.kelmHeard[n].getFloatTimeDomainData(samples);
      return l ? samples.some((s) => Math.abs(s) > 0.001) : samples.every((s) => s === 0);
    }, name, loud));
    async function sounding(page) {
      await web.pollUntil('running sound', () => ask(page, () => kelmBridge.audio && kelmBridge.audio.node &&
        kelmBridge.state.sound === 'running'));
      await listen(page);
      await heard(page, 'mix', true);
    }
    try {
      await t.test('muted and unmuted in play', async () => {
        const { page, errors } = await play(browser);
        await sounding(page);
        await heard(page, 'output', true);
        await ask(page, () => kelmBridge.setMuted(true));
        await heard(page, 'output', false);
        await heard(page, 'mix', true);
        await ask(page, () => kelmBridge.setMuted(false));
        await heard(page, 'output', true);
        assert.deepEqual(errors, []);
        await page.close();
      });

      await t.test('muted before the game starts (a choice remembered from an earlier visit)', async () => {
        const { page } = await play(browser, undefined, () => {
          let bridge;
          Object.defineProperty(window, 'kelmBridge', {
            configurable: true, get: () => bridge, set: (value) => { bridge = value; value.setMuted(true); },
          });
        });
        await sounding(page);
        await heard(page, 'output', false);
        await ask(page, () => kelmBridge.setMuted(false));
        await heard(page, 'output', true);
        await page.close();
      });
    } finally {
      await browser.close();
    }
  });

  test('a browser without WebAssembly is told once, by the loader', async () => {
    const browser = await web.launch();
    try {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(() => {
        delete window.WebAssembly;
        window.kelmFailures = [];
        let bridge;
        Object.defineProperty(window, 'kelmBridge', {
          configurable: true, get: () => bridge,
          set: (value) => { bridge = value; value.on('failed', (...args) => window.kelmFailures.push(args)); },
        });
      });
      await page.goto(c.gameUrl, { waitUntil: 'load' });
      const failures = await web.pollUntil('the failure', () => ask(page, () => window.kelmFailures.length && window.kelmFailures));
      assert.equal(failures.length, 1);
      assert.match(failures[0][0], /WebAssembly/);
      assert.equal(failures[0][1], false, 'no reload offered');
    } finally {
      await browser.close();
    }
  });

  test('Firefox: its sound said running or off, never thrown; the mixer through its AudioWorklet file',
    { skip: !fs.existsSync(process.env.FIREFOX || '/usr/bin/firefox-esr') && 'no firefox-esr' }, async () => {
      const browser = await web.launchFirefox();
      try {
        const { page, errors } = await play(browser);
        const sound = await web.pollUntil('sound running or off', () => ask(page, () =>
          /^(running|off)$/.test(kelmBridge.state.sound) && kelmBridge.state.sound));
        console.log(`# Firefox's sound: ${sound}`);
        assert.equal(await web.pollUntil('the mixer\'s node', () => ask(page, () => kelmBridge.audio.kind)), 'AudioWorkletNode');
        await web.click(page, 160, AIM_Y);
        await fewer(page, c.FIRST_ARROWS, 'a shot');
        assert.deepEqual(errors, []);
      } finally {
        await browser.close();
      }
    });
};
