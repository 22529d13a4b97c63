// The page's own bindings for the game: the writable folder's storage, the browser's turn
// between frames and the end of a frame.
mergeInto(LibraryManager.library, {
    // The writable folder lives in memory and is carried into IndexedDB (IDBFS, one transaction
    // for the whole folder). A file that is synced asks for that and returns; the folder is
    // stored once the game hands the thread back, after the settings store's rename of its new
    // file onto the old one, so IndexedDB holds either the old store or the new one, never half
    // of one. Waiting for IndexedDB here would suspend the game inside whatever called it, which
    // the page's Java side cannot allow.
    fd_sync__deps: ["$SYSCALLS"],
    fd_sync__sig: "ii",
    fd_sync: function (fd) {
        SYSCALLS.getStreamFromFD(fd);
        if (Module.persistSoon) Module.persistSoon();
        return 0;
    },

    // The browser's turn, as soon as it can give one: a message to the page comes back after
    // the tasks already waiting (input, network, a due paint) and is not held back the 4 ms
    // that a chain of zero timeouts is.
    qm_browser_turn__deps: ["$Asyncify"],
    qm_browser_turn__sig: "v",
    qm_browser_turn: function () {
        Asyncify.handleSleep(function (wakeUp) {
            if (!Module.quillmarrTurn) {
                const channel = new MessageChannel();
                Module.quillmarrTurn = {channel: channel, wakeUp: null};
                channel.port1.onmessage = function () {
                    const wake = Module.quillmarrTurn.wakeUp;
                    Module.quillmarrTurn.wakeUp = null;
                    if (wake) wake();
                };
            }
            Module.quillmarrTurn.wakeUp = wakeUp;
            Module.quillmarrTurn.channel.port2.postMessage(0);
        });
    },

    // The browser's next frame: the game goes on when the browser is ready to show another
    // one, so it never builds frames faster than they can be drawn and shown (the browser holds
    // its frames back while the GPU is behind), and a hidden page, which the browser does not
    // draw, waits.
    qm_next_frame__deps: ["$Asyncify"],
    qm_next_frame__sig: "v",
    qm_next_frame: function () {
        Asyncify.handleSleep(function (wakeUp) {
            requestAnimationFrame(function () { wakeUp(); });
        });
    },

    // A finished frame needs nothing more from WebGL: the browser takes the canvas's drawing to
    // the screen when the page gives it its turn, and reading pixels waits for the drawing by
    // itself. Waiting for the GPU here would stop the game's thread every frame while the
    // rasteriser works, rather than let the two run side by side.
    glFinish: function () {},
});
