// The loader's choices (src/platform/web/page/loader.js): what each failure
// says and whether a reload can help, the file checks, a stall.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const loader = createRequire(import.meta.url)('../../src/platform/web/page/loader.js');

test('each failure names its file and says whether a reload can help', () => {
  // kind, detail: whether a reload helps, what the message must say
  const cases = [
    ['status', { status: 404 }, false, /kelmdata\.dat is missing .*HTTP 404.*will not help/],
    ['status', { status: 410 }, false, /missing/],
    ['status', { status: 503 }, true, /could not send kelmdata\.dat \(HTTP 503\)\. Reload/],
    ['status', { status: 500 }, true, /HTTP 500/],
    ['status', { status: 408 }, true, /HTTP 408/],
    ['status', { status: 429 }, true, /HTTP 429/],
    ['status', { status: 403 }, false, /HTTP 403/],
    ['unreachable', {}, true, /kelmdata\.dat could not be fetched.*Reload/],
    ['cut', { got: 10, size: 20 }, true, /kelmdata\.dat was cut off \(10 of 20 bytes\)\. Reload/],
    ['stalled', { got: 10, size: 20 }, true, /kelmdata\.dat stopped: nothing came for 15 s \(10 of 20 bytes\)\. Reload/],
    ['damaged', {}, false, /kelmdata\.dat on the server is damaged.*will not help/],
    ['uncompilable', {}, false, /kelmdata\.dat .*cannot compile/],
    ['unrunnable', {}, false, /kelmdata\.dat .*cannot run/],
    ['unmade', { what: 'out of memory' }, true, /resource file could not be made .*\(out of memory\)\. Reload/],
    ['made wrong', {}, false, /resource file made by kelm-data\.js and kelm-data\.wasm is not the one .*will not help/],
  ];
  for (const [kind, detail, canReload, says] of cases) {
    const said = loader.failure(kind, 'kelmdata.dat', detail);
    assert.equal(said.canReload, canReload, `${kind} ${JSON.stringify(detail)}`);
    assert.match(said.message, says, `${kind} ${JSON.stringify(detail)}`);
    // A message that offers no reload never tells the player to reload.
    if (!canReload)
      assert.doesNotMatch(said.message, /Reload the page/, kind);
  }
  assert.deepEqual(loader.failure('no WebAssembly').canReload, false);
  assert.match(loader.failure('no WebAssembly').message, /WebAssembly/);
  assert.match(loader.failure('stopped', null, { what: 'RuntimeError: unreachable' }).message,
    /stopped with an error \(RuntimeError: unreachable\)\. Reload/);
});

test("a file passes only with the length and digest built; a short one is cut off, a wrong one damaged", () => {
  const want = { size: 100, sha256: 'ab'.repeat(32) };
  assert.equal(loader.check('kelm.js', 100, want.sha256, want), null);
  // Where the page cannot compute a digest (not a secure page), the length alone.
  assert.equal(loader.check('kelm.js', 100, null, want), null);
  assert.match(loader.check('kelm.js', 99, null, want).message, /cut off \(99 of 100 bytes\)/);
  assert.match(loader.check('kelm.js', 101, want.sha256, want).message, /damaged/);
  assert.match(loader.check('kelm.js', 100, 'cd'.repeat(32), want).message, /damaged/);
});

test('a stall is said of the first unfinished download once nothing came for the stall time', () => {
  const downloads = [{ name: 'kelm.js', done: true }, { name: 'kelm.wasm', done: false }, { name: 'kelmdata.dat', done: false }];
  const at = 1000000;
  assert.equal(loader.stalled(downloads, at, at + loader.STALL_MS - 1), null);
  assert.equal(loader.stalled(downloads, at, at + loader.STALL_MS).name, 'kelm.wasm');
  assert.equal(loader.stalled(downloads.map((d) => ({ ...d, done: true })), at, at + 10 * loader.STALL_MS), null);
  // About 20 s at most, with the loader's look once a second, and long
  // enough that a slow phone's link (bytes every few tens of ms) never trips it.
  assert.ok(loader.STALL_MS >= 8000 && loader.STALL_MS + 1000 <= 20000, `${loader.STALL_MS} ms`);
});

test('one check of WebAssembly, fetch and promises', () => {
  const fine = { WebAssembly: { instantiate() {} }, fetch() {}, Promise };
  assert.equal(loader.capable(fine), true);
  assert.equal(loader.capable({ ...fine, WebAssembly: undefined }), false);
  assert.equal(loader.capable({ ...fine, WebAssembly: {} }), false);
  assert.equal(loader.capable({ ...fine, fetch: undefined }), false);
});

test("the instrument set's index is told from its instruments", () => {
  // A datafile: "slh.ALL.", a count, then objects, each its properties
  // ("prop", type, size, bytes) and its type, size, size again and bytes.
  const bytes = [];
  const word = (n) => bytes.push((n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255);
  const text = (s) => bytes.push(...Buffer.from(s, 'latin1'));
  const object = (name, body) => {
    text('prop'); text('NAME'); word(name.length); text(name);
    text('DATA'); word(body.length); word(body.length); bytes.push(...body);
  };
  text('slh.ALL.'); word(3);
  object('default_cfg', [1, 2, 3]);
  object('piano', [4, 5]);
  object('drum', []);
  const objects = loader.objectsOf(Uint8Array.from(bytes));
  assert.equal(objects.length, 3);
  assert.deepEqual(objects.map((o) => loader.isIndex(o)), [true, false, false]);
  assert.equal(objects[1].length, 12 + 5 + 12 + 2);
});
