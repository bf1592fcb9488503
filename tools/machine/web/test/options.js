'use strict';

// What every browser test is handed: its command line's values and the
// numbers the game and its resource file share, read from their headers.

const fs = require('fs');

function argument(name) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length)
    throw new Error(`missing ${name}`);
  return process.argv[at + 1];
}

// A reader of one header's `constexpr int NAME = N;` lines.
function headerNumbers(file, what) {
  const text = fs.readFileSync(file, 'utf8');
  const number = (name) => {
    const found = text.match(new RegExp(`constexpr int ${name} = (\\d+);`));
    if (!found)
      throw new Error(`no ${name} in ${what}`);
    return Number(found[1]);
  };
  number.text = text;
  return number;
}

module.exports = { argument, headerNumbers };
