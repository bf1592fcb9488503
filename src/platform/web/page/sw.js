// The page's offline copy: every file the page needs (build-web/files.txt),
// kept in one cache named by the version (a hash of their contents), each
// file checked against its own hash first. build.sh writes the version, the
// hashes and the list into this file.
//
// An open page keeps the version it started with until it is reloaded or
// closed, its first visit included:
// - a new version is fetched whole into a cache of its own while the old one
//   keeps serving, and takes over only when no page of the old one is open
//   (or when the one page left, its game over, is about to load again); the
//   old cache goes only then;
// - on a first visit the page is no worker's yet: it tells the worker its
//   version (offline.js), and the worker takes the site's open pages under
//   its wing only when every one of them is of its own version. A page of
//   another version stays with the network.
'use strict';

const VERSION = '@KELM_VERSION@';
// [name, its SHA-256 in hex (null for this file, which holds them)].
const KEPT = /*@KELM_FILES@*/ [];

// The folder's address is in the name: two copies of the game on one site
// keep copies of their own.
function cacheName(version, scope) {
  return `kelm-${version} ${scope}`;
}

// The caches of this folder's other versions.
function staleCaches(names, current, scope) {
  return names.filter((name) => name.startsWith('kelm-') && name.endsWith(` ${scope}`) && name !== current);
}

// Whether a worker of this version may take the pages no worker has: each
// one's version as it answered (null: no answer), the page that asked among
// them. Only when all are of this version.
function mayClaim(version, answers) {
  return answers.length > 0 && answers.every((answer) => answer === version);
}

// Whether the waiting version may take over at the asking page's request:
// only when it is the one page of the old version open.
function mayTakeOver(asking, openPages) {
  return openPages.every((id) => id === asking);
}

// The kept file a request asks for, or null: a file of this folder that the
// copy holds (the folder's own address is the page).
function keptName(url, scope, navigate, files) {
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname))
    return null;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '' && navigate)
    name = 'index.html';
  return files.includes(name) ? name : null;
}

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

// The versions pages have told, by page, and those waited for.
const told = new Map();
const waiting = new Map();

function versionOf(client, patience) {
  if (told.has(client.id))
    return Promise.resolve(told.get(client.id));
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      waiting.delete(client.id);
      resolve(null);
    }, patience);
    waiting.set(client.id, (version) => {
      clearTimeout(timer);
      resolve(version);
    });
    client.postMessage({ kind: 'version?' });
  });
}

// The game's pages open in this folder, whichever worker has them, or none.
async function gamePages() {
  const all = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  return all.filter((c) => c.url.startsWith(self.registration.scope));
}

async function claimIfAllMine() {
  const mine = new Set((await self.clients.matchAll({ type: 'window' })).map((c) => c.id));
  const strays = (await gamePages()).filter((c) => !mine.has(c.id));
  if (strays.length === 0)
    return;
  const answers = await Promise.all(strays.map((c) => versionOf(c, 3000)));
  // (Only the active version may: for another, the claim is refused.)
  if (mayClaim(VERSION, answers))
    await self.clients.claim().catch(() => {});
}

function serve() {
  const FILES = KEPT.map(([name]) => name);
  const CACHE = cacheName(VERSION, self.registration.scope);

  self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
      const responses = await Promise.all(KEPT.map(([name, hash]) => fetchExactly(name, hash)));
      const cache = await caches.open(CACHE);
      await Promise.all(responses.map((response, i) => cache.put(FILES[i], response)));
    })());
  });

  self.addEventListener('message', (event) => {
    const data = event.data;
    const source = event.source;
    if (data === 'take over') {
      // A page whose game has ended asks before it loads again.
      event.waitUntil(gamePages().then((open) => {
        if (mayTakeOver(source && source.id, open.map((c) => c.id)))
          return self.skipWaiting();
        return undefined;
      }));
    } else if (data && data.kind === 'version' && source) {
      told.set(source.id, data.version);
      const answer = waiting.get(source.id);
      if (answer) {
        waiting.delete(source.id);
        answer(data.version);
      }
      if (data.version === VERSION && data.ask)
        event.waitUntil(claimIfAllMine());
    }
  });

  self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys().then((names) =>
      Promise.all(staleCaches(names, CACHE, self.registration.scope).map((name) => caches.delete(name)))));
  });

  self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET')
      return;
    const name = keptName(new URL(request.url), new URL(self.registration.scope), request.mode === 'navigate', FILES);
    if (name === null)
      return;
    event.respondWith(caches.open(CACHE).then((cache) => cache.match(name)).then((kept) => kept || fetch(request)));
  });
}

if (typeof module === 'object' && module.exports)
  module.exports = { cacheName, staleCaches, mayClaim, mayTakeOver, keptName };
else
  serve();
