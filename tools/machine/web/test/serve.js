// A static server that compresses as a web host does:
//   node serve.js DIR [--isolated]
// serves DIR on 127.0.0.1 at a port the system picks (printed as its first
// line, "port N"), each file gzipped (level 9, made once) to a client that
// accepts it, with its length; nothing kept by the browser (no-cache). With
// --isolated, also the headers that isolate the page from other sites
// (Cross-Origin-Opener-Policy, Cross-Origin-Embedder-Policy), which a host may
// send and which give the page's clock (performance.now) its finer steps.
// The browser test also starts it in its own process (serveFolder), with a
// hook that may answer a file itself: hold it back, or say it is missing. A
// request a page's worker makes is answered there as any other, where the
// browser's own request interception does not reliably reach it.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png' };

// Serves folder; answer(name, response), if given, may answer a request itself
// (a promise of true) or leave it to the folder (false). Resolves to
// { url, close }.
function serveFolder(folder, answer = async () => false, { isolated = false } = {}) {
  const root = path.resolve(folder);
  const packed = new Map();
  const server = http.createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (await answer(path.basename(name), response))
      return;
    const file = path.join(root, name.endsWith('/') ? `${name}index.html` : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    let body = fs.readFileSync(file);
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache' };
    if (isolated) {
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    }
    if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      if (!packed.has(file))
        packed.set(file, zlib.gzipSync(body, { level: 9 }));
      body = packed.get(file);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => { server.closeAllConnections(); server.close(); },
  })));
}

module.exports = { serveFolder };

if (require.main === module)
  serveFolder(process.argv[2], undefined, { isolated: process.argv.includes('--isolated') })
    .then(({ url }) => console.log(`port ${new URL(url).port}`));
