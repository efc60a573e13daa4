// The page's service worker: keeps one set of the game's files (zunSet, which
// the build writes before this) so that the page starts with no network, and
// serves the page from that set alone, never a file of another set. A new set
// is fetched whole beside the one in use and takes over once no tab of the
// page is open (a reload keeps the set it has), so no page ever mixes the two.
var ownCaches = 'zungeo ' + self.registration.scope + ' ';
var cacheName = ownCaches + zunSet.version;

self.addEventListener('install', function (event) {
  event.waitUntil(keepSet());
});

// Every file as the server has it now, kept only when all of them came and
// the page is this set's own (a server half way through an update is tried
// again at the next visit).
async function keepSet() {
  await caches.delete(cacheName);  // what an earlier try left
  var responses = await Promise.all(zunSet.files.map(function (name) {
    return fetch(new Request(name, {cache: 'no-cache'}));
  }));
  responses.forEach(function (response, i) {
    if (!response.ok) throw new Error(zunSet.files[i] + ': status ' + response.status);
  });
  var page = await responses[zunSet.files.indexOf('index.html')].clone().text();
  if (page.indexOf('data-version="' + zunSet.version + '"') < 0) {
    throw new Error('index.html is of another set than ' + zunSet.version);
  }
  var cache = await caches.open(cacheName);
  await Promise.all(responses.map(function (response, i) {
    return cache.put(zunSet.files[i], response);
  }));
}

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf(ownCaches) === 0 && name !== cacheName;
    }).map(function (name) { return caches.delete(name); }));
  }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || request.url.indexOf(self.registration.scope) !== 0) return;
  var name = new URL(request.url).pathname.slice(new URL(self.registration.scope).pathname.length);
  if (request.mode === 'navigate' && name === '') name = 'index.html';
  if (zunSet.files.indexOf(name) < 0) return;  // not the set's: the network's as usual
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(name);
  }).then(function (kept) {
    return kept || fetch(request);
  }));
});
