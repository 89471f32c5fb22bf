// The site's service worker: keeps the site's own files so that the viewer
// opens and works with no network after one visit. Generated with the site:
// the version and the file list change whenever any file of the site does,
// which makes the browser install the new worker. The new worker fetches the
// new files, takes over at once and drops the old version's cache; a page
// already open keeps the program it has compiled and the next load uses the
// new files. Nothing else is stored: a package file never goes through here.
'use strict';

const CACHE = 'rizaverur-@KIBU_SITE_VERSION@';
const FILES = [@KIBU_SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('rizaverur-') && name !== CACHE).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The page is kept as the site's folder, the address a visit starts from.
  const scope = new URL(self.registration.scope);
  const key = url.pathname === `${scope.pathname}index.html` ? scope.href : url.href;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(key, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
