// The page's offline copy: every file the page needs (build-web/files.txt),
// kept in one cache named by a hash of their contents, each file checked
// against its own hash first. build.sh writes the hashes and the list into
// this file. A new version is fetched whole into a cache of its own while
// the old one keeps serving; it takes over only when no page of the old one is
// open (or one whose game has ended is about to load again), and the old cache
// then goes: a page never gets files of two versions.
'use strict';

// The folder's address is in the name: two copies of the game on one site
// keep copies of their own.
const CACHE = `kelm-@KELM_FILES_HASH@ ${self.registration.scope}`;
// [name, its SHA-256 in hex (null for this file, which holds them)].
const KEPT = [@KELM_FILES@];
const FILES = KEPT.map(([name]) => name);

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file of this version: from the browser's HTTP cache when that holds
// exactly this version's bytes (the page has just loaded them: no second
// download), else from the server; any other bytes fail the whole install,
// and the version before stays.
async function fetchExactly(name, hash) {
  for (const mode of ['default', 'reload']) {
    const response = await fetch(new Request(name, { cache: mode }));
    if (!response.ok)
      continue;
    const bytes = await response.arrayBuffer();
    if (hash === null || (await sha256(bytes)) === hash)
      return new Response(bytes, { headers: response.headers });
  }
  throw new Error(`${name}: not this version's file`);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(KEPT.map(([name, hash]) => fetchExactly(name, hash)));
    const cache = await caches.open(CACHE);
    await Promise.all(responses.map((response, i) => cache.put(FILES[i], response)));
  })());
});

// A page whose game has ended asks the new version to take over before it
// loads again: nothing of the old version is in use any more.
self.addEventListener('message', (event) => {
  if (event.data === 'take over')
    self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('kelm-') && name.endsWith(` ${self.registration.scope}`) && name !== CACHE)
      .map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET')
    return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname))
    return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '' && request.mode === 'navigate')
    name = 'index.html';
  if (!FILES.includes(name))
    return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(name)).then((kept) => kept || fetch(request)));
});
