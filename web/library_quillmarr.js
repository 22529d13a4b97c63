// The writable folder lives in memory and is carried into IndexedDB (IDBFS, one transaction for
// the whole folder). A file that is synced asks for that and returns; the folder is stored once
// the game hands the thread back, after the settings store's rename of its new file onto the
// old one, so IndexedDB holds either the old store or the new one, never half of one. Waiting
// for IndexedDB here would suspend the game inside whatever called it, which the page's Java
// side cannot allow.
mergeInto(LibraryManager.library, {
    fd_sync__deps: ["$SYSCALLS"],
    fd_sync__sig: "ii",
    fd_sync: function (fd) {
        SYSCALLS.getStreamFromFD(fd);
        if (Module.persistSoon) Module.persistSoon();
        return 0;
    },
});
