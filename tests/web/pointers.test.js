// Which pointer drives the game's mouse (src/platform/web/drivers/web_pointers.js),
// through the orders of presses, moves, lifts and losses a player's fingers
// and mouse make: without a browser.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const P = require('../../src/platform/web/drivers/web_pointers.js');

const LEFT = 1, RIGHT = 2, KEY_1 = 28;   // KEY_1's value is only carried

// Runs steps from the start: each [name, ...args] on the state, giving the
// last step's outcome and every answer key sent on the way.
function run(steps) {
  let state = P.initial(), out = null;
  const keys = [];
  for (const [name, ...args] of steps) {
    out = P[name](state, ...args);
    state = out.state;
    keys.push(...out.keys);
  }
  return { out, state, keys };
}

test('the newest pointer still down decides what is held and where', async (t) => {
  const wall = ['press', 1, 100, 30, LEFT, 0];     // a finger walking on the wall
  const aim = ['press', 2, 300, 300, LEFT, 0];     // one held in the aim frame
  const cases = [
    { name: 'the walking finger, pressed last, lifts: the one held in the aim frame fires where it is',
      steps: [aim, wall, ['release', 1, 100, 30, 0]], mouse: { x: 300, y: 300, buttons: LEFT } },
    { name: 'the walking finger, pressed last, is cancelled: the one in the aim frame fires',
      steps: [aim, wall, ['cancel', 1]], mouse: { x: 300, y: 300, buttons: LEFT } },
    { name: 'the aim frame\'s finger lifts: the walking one walks where it is',
      steps: [wall, aim, ['release', 2, 300, 300, 0]], mouse: { x: 100, y: 30, buttons: LEFT } },
    { name: 'the walking finger moved while the other decided: it takes over at its new place',
      steps: [wall, aim, ['move', 1, 140, 20, LEFT, false], ['release', 2, 300, 300, 0]],
      mouse: { x: 140, y: 20, buttons: LEFT } },
    { name: 'the newer finger is cancelled by the browser: the older one takes over',
      steps: [wall, aim, ['cancel', 2]], mouse: { x: 100, y: 30, buttons: LEFT } },
    { name: 'both lift: nothing is held, the pointer stays where the last one lifted',
      steps: [wall, aim, ['release', 1, 100, 30, 0], ['release', 2, 310, 305, 0]],
      mouse: { x: 310, y: 305, buttons: 0 } },
    { name: 'three fingers, the middle one lifts: the newest still decides',
      steps: [wall, aim, ['press', 3, 50, 60, LEFT, 0], ['release', 2, 300, 300, 0], ['move', 3, 55, 60, LEFT, false]],
      mouse: { x: 55, y: 60, buttons: LEFT } },
  ];
  for (const c of cases)
    await t.test(c.name, () => assert.deepEqual(run(c.steps).out.mouse, c.mouse));
});

test('an older pointer moving or lifting changes nothing the game sees', () => {
  const base = [['press', 1, 100, 30, LEFT, 0], ['press', 2, 300, 300, LEFT, 0]];
  for (const step of [['move', 1, 120, 30, LEFT, false], ['release', 1, 100, 30, 0]]) {
    const { out } = run([...base, step]);
    assert.equal(out.mouse, null, step[0]);
    assert.deepEqual(P.mouseOf(out.state), { x: 300, y: 300, buttons: LEFT }, step[0]);
  }
});

test('what the page never hears released is let go', async (t) => {
  const held = [['press', 1, 300, 300, LEFT, 0]];
  const cases = [
    { name: 'the page loses the focus or is hidden, a button held', steps: [...held, ['loseAll']] },
    { name: 'two fingers down, the page hidden', steps: [['press', 2, 10, 10, LEFT, 0], ...held, ['loseAll']] },
    { name: 'the browser cancels the pointer', steps: [...held, ['cancel', 1]] },
    { name: 'a mouse\'s two buttons, its capture lost', steps: [...held, ['press', 1, 300, 300, LEFT | RIGHT, 0], ['cancel', 1]] },
  ];
  for (const c of cases)
    await t.test(c.name, () => {
      const { out, state } = run(c.steps);
      assert.deepEqual(out.mouse, { x: 300, y: 300, buttons: 0 }, 'released where it was');
      assert.equal(state.down.length, 0);
      // Coming back, the mouse moving without a button: nothing held.
      assert.deepEqual(P.move(state, 1, 302, 300, 0, true).mouse, { x: 302, y: 300, buttons: 0 });
    });
  assert.equal(P.loseAll(P.initial()).mouse, null, 'nothing down: nothing to tell');
});

test('a mouse\'s buttons: chords, hovering, and the finger that cannot hover', () => {
  let { out, state } = run([['press', 1, 10, 10, LEFT, 0], ['move', 1, 12, 10, LEFT | RIGHT, true]]);
  assert.deepEqual(out.mouse, { x: 12, y: 10, buttons: LEFT | RIGHT }, 'the right button added');
  ({ state, mouse: out } = P.release(state, 1, 12, 10, RIGHT));
  assert.deepEqual(out, { x: 12, y: 10, buttons: RIGHT }, 'the left let go, the right still down');
  assert.equal(state.down.length, 1, 'still down with a button');
  assert.deepEqual(P.move(P.initial(), 1, 40, 50, 0, true).mouse, { x: 40, y: 50, buttons: 0 }, 'a mouse hovers');
  assert.equal(P.move(P.initial(), 5, 40, 50, 0, false).mouse, null, 'a finger not down moves nothing');
  const one = run([['press', 1, 10, 10, LEFT, 0]]).state;
  assert.equal(P.move(one, 7, 40, 50, 0, true).mouse, null, 'a hovering pen while a finger is down');
});

test('a press on an answer is its key, held as long as that pointer', async (t) => {
  const cases = [
    { name: 'lifted', steps: [['press', 1, 40, 220, LEFT, KEY_1 + 3], ['release', 1, 40, 220, 0]] },
    { name: 'cancelled', steps: [['press', 1, 40, 220, LEFT, KEY_1 + 3], ['cancel', 1]] },
    { name: 'the page hidden', steps: [['press', 1, 40, 220, LEFT, KEY_1 + 3], ['loseAll']] },
    { name: 'a second button of the same mouse', steps: [['press', 1, 40, 220, LEFT, KEY_1 + 3],
      ['press', 1, 40, 220, LEFT | RIGHT, 0], ['release', 1, 40, 220, 0]] },
  ];
  for (const c of cases)
    await t.test(c.name, () => {
      const { keys } = run(c.steps);
      assert.deepEqual(keys, [{ key: KEY_1 + 3, down: true }, { key: KEY_1 + 3, down: false }]);
    });
  const { out } = run([['press', 1, 40, 220, LEFT, KEY_1]]);
  assert.equal(out.mouse.buttons, 0, 'the answer\'s press is no button');
});

test('the page\'s pixels to the screen\'s, for a canvas shown at any size', () => {
  const box = { left: 20, top: 10, width: 1280, height: 960 };
  assert.deepEqual(P.place(20, 10, box, 640, 480), [0, 0]);
  assert.deepEqual(P.place(20 + 1279.9, 10 + 959.9, box, 640, 480), [639, 479]);
  assert.deepEqual(P.place(20 + 3, 10 + 3, box, 640, 480), [1, 1], 'two of the page\'s pixels a screen pixel');
  assert.deepEqual(P.place(20 + 100, 10 + 50, { left: 20, top: 10, width: 320, height: 240 }, 640, 480), [200, 100]);
});

test('the state is never changed in place', () => {
  const start = run([['press', 1, 1, 2, LEFT, KEY_1], ['press', 2, 3, 4, LEFT, 0]]).state;
  const copy = JSON.parse(JSON.stringify(start));
  for (const step of [['move', 2, 9, 9, LEFT, false], ['release', 2, 9, 9, 0], ['cancel', 1], ['loseAll'],
                      ['press', 3, 5, 5, LEFT, 0]])
    P[step[0]](start, ...step.slice(1));
  assert.deepEqual(start, copy);
});
