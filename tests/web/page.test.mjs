// The page's sound messages and mute choice (sound.js) and the keys the page
// answers before the game (controls.js).
import test from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const sound = require('../../src/platform/web/page/sound.js');
const controls = require('../../src/platform/web/page/controls.js');
const { createBridge } = require('../../src/platform/web/page/bridge.js');

test('the help promises sound at the first key only while that is so', () => {
  const bridge = createBridge();
  for (const state of bridge.SOUND_STATES) {
    const line = sound.helpLine(state, true);
    // ('none' with Web Audio there: the game has not opened its sound yet.)
    assert.equal(/starts with your first key/.test(line), state === 'waiting' || state === 'none', `${state}: ${line}`);
  }
  assert.match(sound.helpLine('off', true), /sound is off/i);
  assert.match(sound.helpLine('none', false), /cannot play sound/);
  assert.doesNotMatch(sound.helpLine('none', false), /first key/);
});

test('sound refused or missing is said, with what turns it on', () => {
  const off = sound.noteFor('off', 'NotAllowedError: not allowed');
  assert.match(off, /sound is off/i);
  assert.match(off, /NotAllowedError/);
  assert.match(off, /key, click or tap/);
  assert.match(off, /settings/);
  assert.match(sound.noteFor('none'), /cannot play sound/);
  for (const state of ['waiting', 'running', 'hidden'])
    assert.equal(sound.noteFor(state), '', state);
});

test('the mute choice is remembered, and a browser that keeps nothing starts with sound', () => {
  const kept = new Map();
  const storage = { getItem: (k) => (kept.has(k) ? kept.get(k) : null), setItem: (k, v) => kept.set(k, String(v)) };
  assert.equal(sound.remembered(storage), false);
  sound.remember(storage, true);
  assert.equal(sound.remembered(storage), true);
  sound.remember(storage, false);
  assert.equal(sound.remembered(storage), false);
  const refusing = { getItem() { throw new Error('SecurityError'); }, setItem() { throw new Error('QuotaExceededError'); } };
  assert.doesNotThrow(() => sound.remember(refusing, true));
  assert.equal(sound.remembered(refusing), false);
  assert.equal(sound.remembered(null), false);
});

test("the page answers Esc while its help is open and Enter on its controls; the game's keys stay the game's", () => {
  const key = (code, more = {}) => ({ code, ctrlKey: false, altKey: false, metaKey: false, ...more });
  const button = {};
  // key, help open, a control with the focus: what the page does
  const cases = [
    [key('Escape'), true, null, 'help'],
    [key('Escape'), false, null, null],
    [key('Escape'), false, button, null],
    [key('Enter'), false, button, 'press'],
    [key('NumpadEnter'), true, button, 'press'],
    [key('Enter'), false, null, null],
    [key('Space'), false, button, null],
    [key('Digit4'), false, button, null],
    [key('ArrowLeft'), true, button, null],
    [key('F12'), false, button, null],
    [key('Tab'), false, button, null],
    [key('Escape', { ctrlKey: true }), true, null, null],
  ];
  for (const [event, helpOpen, focused, act] of cases)
    assert.equal(controls.pageKey(event, helpOpen, focused), act, `${event.code} help ${helpOpen} focus ${!!focused}`);
});
