// Keeps the whole site in one cache named after the build, so the game installs to the home screen and
// plays against the computer offline; a new build brings a new name and the old cache is dropped.
"use strict";
const CACHE = "vantora-@BUILD_VERSION@";
const SITE = ["./", "index.html", "manifest.webmanifest", "vantora.js", "vantora.wasm", "vantora.data",
              "icons/vantora-128.png", "icons/vantora-256.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SITE)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The site's own files come from the cache; everything else (the room server, the backend) from the network.
self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
