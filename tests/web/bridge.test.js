// The page's bridge to the platform (src/platform/web/page/bridge.js): its
// events, its requests made before the platform is there, its sound states.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { createBridge, EVENTS } = require('../../src/platform/web/page/bridge.js');

test('events reach every listener in order, a failing one stops none, an unknown name is refused', () => {
  const bridge = createBridge();
  const heard = [];
  const quiet = console.error;
  console.error = () => heard.push('error said');
  try {
    bridge.on('failed', (message, canReload) => heard.push(['first', message, canReload]));
    bridge.on('failed', () => { throw new Error('a listener\'s own fault'); });
    const off = bridge.on('failed', () => heard.push('removed'));
    off();
    bridge.on('failed', (message) => heard.push(['last', message]));
    bridge.emit('failed', 'cut off', true);
  } finally {
    console.error = quiet;
  }
  assert.deepEqual(heard, [['first', 'cut off', true], 'error said', ['last', 'cut off']]);
  assert.throws(() => bridge.on('progres', () => {}), /no event "progres"/);
  assert.throws(() => bridge.emit('sounds'), /no event/);
  assert.ok(EVENTS.includes('sound') && EVENTS.includes('muted') && EVENTS.includes('helpOpen'));
});

test('the page\'s requests are kept for a platform that comes later, and told once each', () => {
  const bridge = createBridge();
  bridge.setMuted(true);
  bridge.setHelpOpen(true);
  assert.equal(bridge.state.muted, true, 'the platform reads it when its sound opens');
  assert.equal(bridge.state.helpOpen, true);
  const told = [];
  bridge.on('muted', (on) => told.push(['muted', on]));
  bridge.on('helpOpen', (open) => told.push(['helpOpen', open]));
  bridge.setMuted(1);
  bridge.setMuted(false);
  bridge.setMuted(false);
  bridge.setHelpOpen(0);
  assert.deepEqual(told, [['muted', false], ['helpOpen', false]]);
});

test('the instruments, the clock and the time handed: without a platform, none of them', async () => {
  const bridge = createBridge();
  assert.equal(await bridge.arriveInstruments(new Uint8Array(1), []), false, 'no sound: no music');
  assert.equal(bridge.clock(), 0);
  assert.equal(bridge.handed(), 0);
  bridge.platform.arriveInstruments = (index, list) => list.length === 2 && index.length === 1;
  bridge.platform.clock = () => 1234.5;
  bridge.platform.handed = () => 1200;
  assert.equal(await bridge.arriveInstruments(new Uint8Array(1), [1, 2]), true);
  assert.equal(bridge.clock(), 1234.5);
  assert.equal(bridge.handed(), 1200);
});

test('the sound\'s state: told when it changes, with a reason only when off', () => {
  const bridge = createBridge();
  const told = [];
  bridge.on('sound', (s) => told.push(s));
  assert.equal(bridge.state.sound, 'none');
  bridge.setSound('waiting');
  bridge.setSound('waiting');
  bridge.setSound('off', 'NotAllowedError: denied');
  bridge.setSound('off', 'NotAllowedError: denied');
  bridge.setSound('off');
  bridge.setSound('running', 'ignored');
  assert.deepEqual(told, [
    { sound: 'waiting', reason: null },
    { sound: 'off', reason: 'NotAllowedError: denied' },
    { sound: 'off', reason: 'the browser would not start it' },
    { sound: 'running', reason: null },
  ]);
  assert.deepEqual([bridge.state.sound, bridge.state.soundReason], ['running', null]);
  assert.throws(() => bridge.setSound('loud'), /no sound state "loud"/);
  assert.notEqual(createBridge().state, bridge.state, 'each bridge its own state');
});
