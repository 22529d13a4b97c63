/*
 * Gets the X11 id from SDL's window-manager query, which fails unless info.version is set first.
 */
#include "x11_window.h"

#include <SDL_syswm.h>

unsigned long x11WindowId(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}
