// Keeps this build's files, so that the game opens and plays without the network once it has been
// loaded. The cache is named after the build (the build writes its id in below): a new build installs
// beside the old one and takes over at the next visit, and the old cache is then dropped.
//
// The files are cached by their plain names. The server may send them brotli- or gzip-compressed
// (index.html.br, ...); the browser hands over the bytes decoded, so what is kept is the file itself,
// and a visit answered from here never asks for the compressed names. The page's address options
// (?level=4, ...) do not make another page: any address of the page is answered with the one kept.
"use strict";
var BUILD = /*@BUILD_ID@*/"development";
var CACHE = "emberfrost-" + BUILD;
var FILES = ["index.html", "emberfrost.js", "emberfrost.wasm", "emberfrost.data", "manifest.webmanifest",
             "icon-192.png", "icon-512.png"];

self.addEventListener("install", function(event) {
  // The page registers this worker only after it has its own three big files, so these requests are
  // mostly answered by the browser's HTTP cache.
  event.waitUntil(caches.open(CACHE).then(function(cache) { return cache.addAll(FILES); }).then(function() {
    return self.skipWaiting();
  }));
});

self.addEventListener("activate", function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) { return name.indexOf("emberfrost-") === 0 && name !== CACHE; })
      .map(function(name) { return caches.delete(name); }));
  }).then(function() { return self.clients.claim(); }));
});

self.addEventListener("fetch", function(event) {
  var request = event.request;
  if (request.method !== "GET") return;
  var url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  var scope = new URL(self.registration.scope);
  var name = url.pathname.indexOf(scope.pathname) === 0 ? url.pathname.slice(scope.pathname.length) : "";
  if (name === "" && request.mode === "navigate") name = "index.html";
  if (FILES.indexOf(name) < 0) return;   // anything else goes to the network as usual
  event.respondWith(caches.open(CACHE).then(function(cache) {
    return cache.match(name).then(function(kept) { return kept || fetch(request); });
  }));
});
