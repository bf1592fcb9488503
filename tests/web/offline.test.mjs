// The offline copy's choices (src/platform/web/page/sw.js): which version a
// page keeps, when a new one may take over, which caches go, which requests
// the copy answers.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const sw = createRequire(import.meta.url)('../../src/platform/web/page/sw.js');

const SCOPE = 'https://example.org/games/kelm/';

test('a first-visit page is taken only when every page no worker has is of the same version', () => {
  // The answers of the open pages no worker has (null: no answer in time).
  const cases = [
    [['v1'], true],
    [['v1', 'v1'], true],
    [['v1', 'v0'], false],   // an older page still loading keeps the network
    [['v1', null], false],   // a page that did not say (an older build) is not taken
    [[], false],
  ];
  for (const [answers, claim] of cases)
    assert.equal(sw.mayClaim('v1', answers), claim, JSON.stringify(answers));
});

test("a new version takes over at a page's request only when it is the one page open", () => {
  assert.equal(sw.mayTakeOver('a', ['a']), true);
  assert.equal(sw.mayTakeOver('a', []), true);
  // Another tab still plays the old version: it keeps it.
  assert.equal(sw.mayTakeOver('a', ['a', 'b']), false);
  assert.equal(sw.mayTakeOver(undefined, ['b']), false);
});

test("only this folder's other versions' caches go", () => {
  const current = sw.cacheName('v2', SCOPE);
  assert.equal(current, `kelm-v2 ${SCOPE}`);
  const names = [current, sw.cacheName('v1', SCOPE), sw.cacheName('v1', 'https://example.org/other/'), 'someone-else'];
  assert.deepEqual(sw.staleCaches(names, current, SCOPE), [`kelm-v1 ${SCOPE}`]);
});

test('the copy answers for its own files of its folder only', () => {
  const files = ['index.html', 'loader.js', 'kelm.wasm'];
  const scope = new URL(SCOPE);
  const name = (url, navigate = false) => sw.keptName(new URL(url), scope, navigate, files);
  assert.equal(name(`${SCOPE}loader.js`), 'loader.js');
  assert.equal(name(SCOPE, true), 'index.html');
  assert.equal(name(SCOPE, false), null);
  assert.equal(name(`${SCOPE}index.html`), 'index.html');
  assert.equal(name(`${SCOPE}screenshot.pcx`), null);
  assert.equal(name('https://example.org/games/loader.js'), null);
  assert.equal(name('https://example.com/games/kelm/loader.js'), null);
  assert.equal(name(`${SCOPE}sub/loader.js`), null);
});
