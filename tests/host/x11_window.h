#pragma once
// The X11 id of an SDL window, from a file of its own: the X11 headers that SDL_syswm.h brings
// in define macros (None, Bool) that clash with GoogleTest's names.

#include <SDL.h>

// 0 when the window is not an X11 one.
unsigned long x11WindowId(SDL_Window* window);
