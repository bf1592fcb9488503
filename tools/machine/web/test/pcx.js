// Reads the 8-bit PCX pictures the game and kelm-sim write (the library's
// save_pcx): run-length rows, then a 256-colour palette of 8-bit components.
'use strict';

const fs = require('fs');

function readPcx(path) {
  const d = fs.readFileSync(path);
  if (d.length < 128 + 769 || d[0] !== 10 || d[2] !== 1 || d[3] !== 8 || d[65] !== 1)
    throw new Error(`${path}: not an 8-bit, one-plane, run-length PCX`);
  const width = d.readUInt16LE(8) - d.readUInt16LE(4) + 1;
  const height = d.readUInt16LE(10) - d.readUInt16LE(6) + 1;
  const bytesPerLine = d.readUInt16LE(66);
  const pixels = new Uint8Array(width * height);
  let at = 128;
  for (let y = 0; y < height; y++) {
    let x = 0;
    while (x < bytesPerLine) {
      let value = d[at++];
      let count = 1;
      if (value >= 0xc0) {
        count = value & 0x3f;
        value = d[at++];
      }
      for (; count > 0; count--, x++)
        if (x < width)
          pixels[y * width + x] = value;
    }
  }
  const paletteAt = d.length - 769;
  if (d[paletteAt] !== 12)
    throw new Error(`${path}: no 256-colour palette at its end`);
  const palette = [];
  for (let i = 0; i < 256; i++)
    palette.push([d[paletteAt + 1 + 3 * i], d[paletteAt + 2 + 3 * i], d[paletteAt + 3 + 3 * i]]);
  return { width, height, pixels, palette };
}

// The picture's colours, [r, g, b] a pixel, row by row.
function colours(picture) {
  const rgb = new Uint8Array(picture.width * picture.height * 3);
  picture.pixels.forEach((index, i) => rgb.set(picture.palette[index], 3 * i));
  return rgb;
}

module.exports = { readPcx, colours };
