// A static server for the measurements that compresses as a web host does:
//   node serve.js DIR
// serves DIR on 127.0.0.1 at a port the system picks (printed as its first
// line, "port N"), each file gzipped (level 9, made once) to a client that
// accepts it, with its length; nothing kept by the browser (no-cache).
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const root = path.resolve(process.argv[2]);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
const packed = new Map();

http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  let file = path.join(root, name.endsWith('/') ? `${name}index.html` : name);
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('not found');
    return;
  }
  let body = fs.readFileSync(file);
  const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
  if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
    if (!packed.has(file))
      packed.set(file, zlib.gzipSync(body, { level: 9 }));
    body = packed.get(file);
    headers['Content-Encoding'] = 'gzip';
  }
  headers['Content-Length'] = body.length;
  response.writeHead(200, headers);
  response.end(body);
}).listen(0, '127.0.0.1', function () {
  console.log(`port ${this.address().port}`);
});
