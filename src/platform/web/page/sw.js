// The offline copy: every file of the build, cached whole on install under
// the build's version; the page's files come fresh from the network when it
// is there and from that copy when it is not. The remote configuration and
// anything not of the build, or of another origin, always go to the network.
//
// The copy is only ever written by an install, all files or none: a file
// fetched while playing is not put into it, so the copy never mixes two
// builds (a new tombeck.js beside the old tombeck.wasm after a rebuild). A
// rebuild changes VERSION, so this file changes, the browser installs the
// new copy and the old one is dropped once the new one is complete.
const VERSION = "tombeck-@TOMBECK_BUILD_ID@";
const FILES = ["./", "index.html", "tombeck.js", "tombeck.wasm", "tombeck.data", "manifest.webmanifest",
               "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  // "no-cache": the browser's HTTP cache may still hold an older build's
  // files; each one is checked with the server.
  const requests = FILES.map((f) => new Request(f, {cache: "no-cache"}));
  event.waitUntil(caches.open(VERSION)
                      .then((cache) => cache.addAll(requests))
                      .catch((e) => caches.delete(VERSION).then(() => Promise.reject(e)))
                      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
                      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("tombeck-") && k !== VERSION)
                                                      .map((k) => caches.delete(k))))
                      .then(() => self.clients.claim()));
});

function fromCopy(request) {
  return caches.open(VERSION).then((cache) => cache.match(request, {ignoreSearch: true}));
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== location.origin) return;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return;
  const path = url.pathname.slice(scope.pathname.length) || "./";
  if (!FILES.includes(path)) return;
  event.respondWith(fetch(event.request).then(
      // A server that answers with an error is no better than none; a
      // redirect is the browser's to follow.
      (answer) => answer.ok || answer.type === "opaqueredirect" ? answer
                                                               : fromCopy(event.request).then((copy) => copy || answer),
      (error) => fromCopy(event.request).then((copy) => copy || Promise.reject(error))));
});
