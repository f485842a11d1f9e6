// Keeps the site's files, so that after the first visit the page opens without a network.
// Each release's worker differs in its version (the digest of the site's files): the browser
// installs it beside the old one, it fetches the release's files into a cache of its own,
// takes over, and deletes the caches of the releases before.
const cacheName = 'kuimaru-@KUIMARU_SITE_VERSION@';
const files = [@KUIMARU_SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('kuimaru-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's own parameters (?trace, ?scale=2) do not make another file.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((cached) => cached || fetch(event.request)));
});
