// The picture's fit (src/platform/web/page/fit.js): the arithmetic alone, at
// the window sizes and screen scales players have.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const fit = createRequire(import.meta.url)('../../src/platform/web/page/fit.js');

const overlap = (a, b) => a.left < b.left + b.width - 0.01 && b.left < a.left + a.width - 0.01 &&
  a.top < b.top + b.height - 0.01 && b.top < a.top + a.height - 0.01;
const inside = (a, width, height) => a.left >= 0 && a.top >= 0 && a.left + a.width <= width + 0.01 &&
  a.top + a.height <= height + 0.01;

// Desktop windows, phones and tablets in both orientations, at the scales
// screens have.
const WINDOWS = [];
for (const ratio of [1, 1.25, 1.5, 2, 2.625, 3])
  for (const [width, height] of [[800, 600], [1024, 768], [1024, 730], [1280, 800], [1366, 768], [1920, 1080],
    [390, 844], [844, 390], [412, 915], [915, 412], [768, 1024], [320, 480]])
    WINDOWS.push({ width, height, ratio });

test('the picture, the controls and the text never overlap, and all lie in the window', () => {
  for (const textHeight of [0, 120, 400, 2000])
    for (const w of WINDOWS) {
      const name = `${w.width}x${w.height} at ${w.ratio}, text ${textHeight} high`;
      const at = fit.layout(w.width, w.height, w.ratio, () => textHeight);
      assert.ok(inside(at.picture, w.width, w.height), `${name}: the picture ${JSON.stringify(at.picture)}`);
      assert.ok(inside(at.pad, w.width, w.height), `${name}: the controls ${JSON.stringify(at.pad)}`);
      assert.ok(!overlap(at.pad, at.picture), `${name}: the controls on the picture`);
      // The controls' strip holds a 44 px key across.
      assert.ok(Math.min(at.pad.width, at.pad.height) >= 44, `${name}: a strip of ${at.pad.width}x${at.pad.height}`);
      if (at.text.where !== 'over') {
        assert.ok(!overlap(at.text, at.picture), `${name}: the text (${at.text.where}) on the picture`);
        assert.ok(!overlap(at.text, at.pad), `${name}: the text (${at.text.where}) on the controls`);
      }
    }
});

test("the picture is as large as the strip allows, each of the game's pixels whole where one comes close", () => {
  const cases = [
    // window, ratio: the picture's width in screen pixels
    [1920, 1080, 1, 1280], [1920, 1080, 2, 2880], [1366, 768, 1, 960], [1024, 768, 1, 960],
    [1280, 800, 1, 960], [800, 600, 1, 736], [390, 844, 3, 1164],
  ];
  for (const [width, height, ratio, expected] of cases) {
    const at = fit.layout(width, height, ratio, () => 0);
    assert.equal(at.deviceW, expected, `${width}x${height} at ${ratio}`);
    assert.equal(at.deviceH, expected * 3 / 4);
  }
  for (const w of WINDOWS) {
    const at = fit.layout(w.width, w.height, w.ratio, () => 0);
    const largest = Math.max(
      Math.min((w.width - fit.STRIP) * w.ratio / 320, w.height * w.ratio / 240),
      Math.min(w.width * w.ratio / 320, (w.height - fit.STRIP) * w.ratio / 240));
    assert.ok(at.scale <= largest + 1e-9 && at.scale >= largest * 7 / 8 - 1e-9,
      `${w.width}x${w.height} at ${w.ratio}: scale ${at.scale} of ${largest}`);
  }
});

test("every length is one the browser's layout holds exactly", () => {
  for (const w of WINDOWS) {
    const at = fit.layout(w.width, w.height, w.ratio, () => 0);
    for (const length of [at.picture.left, at.picture.top, at.picture.width, at.picture.height])
      assert.ok(fit.exactly(length * w.ratio, w.ratio), `${w.width}x${w.height} at ${w.ratio}: ${length}`);
  }
  // At 1.5 an odd number of the screen's pixels is no whole 64th of a CSS pixel.
  assert.equal(fit.exactly(3, 1.5), true);
  assert.equal(fit.exactly(1, 1.5), false);
  assert.equal(fit.exact(7, 1.5), 6 / 1.5);
});

test('the text stands beside, below, or behind "?"', () => {
  // window, the text's height: where it goes
  const cases = [
    [1920, 1080, 300, 'beside'], [1366, 768, 300, 'beside'], [1024, 768, 100, 'over'],
    [390, 844, 300, 'below'], [390, 844, 800, 'over'], [800, 600, 10, 'below'],
  ];
  for (const [width, height, textHeight, where] of cases)
    assert.equal(fit.layout(width, height, 1, () => textHeight).text.where, where, `${width}x${height}, ${textHeight}`);
});
