// Keeps the page and every file it loads for offline play, under a cache named after this build
// (the page's build writes VERSION and FILES). A new build's worker fills its own cache, then
// takes over and drops the caches of the builds before it; a page already open plays on with
// the files it loaded.
const VERSION = "@VERSION@";
const FILES = "@FILES@";
const CACHE = "quillmarr-" + VERSION;
const PAGE = "quillmarr.html";

self.addEventListener("install", event => {
    event.waitUntil(caches.open(CACHE)
                        .then(cache => cache.addAll(FILES.map(name => new Request(name, {cache: "no-cache"}))))
                        .then(() => self.skipWaiting()));
});

self.addEventListener("activate", event => {
    event.waitUntil(caches.keys()
                        .then(names => Promise.all(names.filter(name => name.startsWith("quillmarr-") && name !== CACHE)
                                                       .map(name => caches.delete(name))))
                        .then(() => self.clients.claim()));
});

// The build's own files come from the cache, the page whatever its query (the query is the
// game's command line); anything else (a script for a run, a promotion server on this origin)
// goes to the network as it would without a worker.
self.addEventListener("fetch", event => {
    const request = event.request;
    if (request.method !== "GET") return;
    const url = new URL(request.url);
    if (url.origin !== self.location.origin) return;
    const scope = new URL(self.registration.scope);
    if (!url.pathname.startsWith(scope.pathname)) return;
    let name = url.pathname.slice(scope.pathname.length);
    if (name === "") name = PAGE;
    if (!FILES.includes(name)) return;
    event.respondWith(caches.open(CACHE).then(cache => cache.match(name)).then(cached => cached || fetch(request)));
});
