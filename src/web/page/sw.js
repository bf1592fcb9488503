// The page's offline copy: every file the page needs (build-web/files.txt),
// kept in one cache named by a hash of their contents. build.sh writes both
// into this file. A new version is fetched whole into a cache of its own while
// the old one keeps serving; it takes over only when no page of the old one is
// open (or one whose game has ended is about to load again), and the old cache
// then goes: a page never gets files of two versions.
'use strict';

// The folder's address is in the name: two copies of the game on one site
// keep copies of their own.
const CACHE = `kelm-@KELM_FILES_HASH@ ${self.registration.scope}`;
const FILES = [@KELM_FILES@];

self.addEventListener('install', (event) => {
  // The server's copies, not the browser's HTTP cache, which may hold a mix.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((name) => new Request(name, { cache: 'reload' })))));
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
