// The offline copy: every file of the build, cached on install under the
// build's version; the page is served from the cache when the network is
// away, and fresh from the network when it is there. The remote
// configuration and anything not of the build always go to the network.
const VERSION = "tombeck-@TOMBECK_BUILD_ID@";
const FILES = ["./", "index.html", "tombeck.js", "tombeck.wasm", "tombeck.data", "manifest.webmanifest",
               "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(VERSION).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
                      .then((keys) => Promise.all(keys.filter((k) => k !== VERSION).map((k) => caches.delete(k))))
                      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== location.origin) return;
  const path = url.pathname.slice(url.pathname.lastIndexOf("/") + 1) || "./";
  if (!FILES.includes(path)) return;
  event.respondWith(fetch(event.request).then((answer) => {
    if (answer.ok) {
      const copy = answer.clone();
      caches.open(VERSION).then((cache) => cache.put(event.request, copy));
    }
    return answer;
  }).catch(() => caches.match(event.request, {ignoreSearch: true})));
});
