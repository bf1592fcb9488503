// A web server for the page's failures, in the test's own process: build-web/
// served under a first path element that says what goes wrong.
//   /ok/FILE            the file as it is
//   /kelm               index.html at a folder's address without its final slash;
//                       /kelm/FILE the files
//   /missing-NAME/FILE  NAME answers 404 Not Found
//   /cut-NAME/FILE      NAME's download stops halfway (its full length announced)
//   /damaged-NAME/FILE  NAME has bytes changed in its middle (its length kept)
//   /stall-NAME/FILE    NAME's download stops halfway, its connection kept open
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.data': 'application/octet-stream',
};

function start(folder) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const parts = url.pathname.split('/').filter((p) => p !== '');
    let mode = parts.shift() || '';
    let name = parts.join('/');
    if (mode === 'kelm' && name === '' && !url.pathname.endsWith('/'))
      name = 'index.html';
    if (name === '')
      name = 'index.html';
    const file = path.join(folder, path.normalize(name));
    const [kind, target] = mode.includes('-') ? [mode.slice(0, mode.indexOf('-')), mode.slice(mode.indexOf('-') + 1)]
      : [mode, null];
    const known = ['ok', 'kelm', 'missing', 'cut', 'damaged', 'stall'].includes(kind);
    if (!known || !file.startsWith(folder) || !fs.existsSync(file) || (kind === 'missing' && name === target)) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('Not Found');
      return;
    }
    let body = fs.readFileSync(file);
    if (kind === 'damaged' && name === target) {
      body = Buffer.from(body);
      for (let i = Math.min(4096, body.length >> 2); i < Math.min(4096, body.length >> 2) + 64; i++)
        body[i] ^= 0x5a;
    }
    response.writeHead(200, {
      'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream',
      'Content-Length': body.length, 'Cache-Control': 'no-cache',
    });
    if (kind === 'cut' && name === target) {
      response.write(body.subarray(0, body.length >> 1), () => setTimeout(() => request.socket.destroy(), 50));
      return;
    }
    if (kind === 'stall' && name === target) {
      response.write(body.subarray(0, body.length >> 1));
      return;
    }
    response.end(body);
  });
  // A stalled download's connection stays open until the server closes.
  const close = server.close.bind(server);
  server.close = (done) => {
    server.closeAllConnections();
    return close(done);
  };
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ server, url: `http://127.0.0.1:${server.address().port}/` })));
}

module.exports = { start };
