// Linked into every program of a sanitizer build. LeakSanitizer finds live memory by scanning
// the data of the loaded libraries; a library that is unloaded (SDL unloads the X11 drivers
// when its window closes) takes the only pointers to what it keeps with it, and that memory is
// then reported as leaked, from frames that can no longer be named. So nothing is unloaded.

extern "C" int dlclose(void* /*library*/) {
    return 0;
}
