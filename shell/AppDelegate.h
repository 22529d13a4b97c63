#pragma once
// The game's hooks into the engine's application life: surface attributes, the launch sequence
// and going to and coming back from the background. It holds no state of its own.

#include "eng/director.h"

class AppDelegate {
  public:
    // What the drawing surface is asked for: RGBA 8 bits each, depth 24, stencil 8.
    static eng::View::SurfaceAttributes surfaceAttributes();

    // The launch sequence: the 960 x 640 exact-fit view at 30 frames per second with the
    // game's asset search paths, then the start screen as the first scene, without a
    // transition. Always reports success.
    bool applicationDidFinishLaunching();
    // Only the frame loop stops and restarts: audio is left exactly as it was.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
};

// The entry from the host: writes the debug line tagged "main" and creates the process's one
// application delegate. Later calls hand back the same delegate.
AppDelegate& startNativeSide();
