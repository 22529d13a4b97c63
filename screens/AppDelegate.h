#pragma once
// The game's hooks into the engine's application life: surface attributes, the launch sequence
// and going to and coming back from the background. It holds no state of its own.

#include "eng/director.h"

class AppDelegate {
  public:
    // Asks the director's view for RGBA 8 bits each, depth 24 and stencil 8.
    void initSurfaceAttributes();

    // The launch sequence: the 960 x 640 exact-fit view at 30 frames per second with the
    // game's asset search paths, then the start screen as the first scene, without a
    // transition. Always reports success.
    bool applicationDidFinishLaunching();
    // Only the frame loop stops and restarts: audio is left exactly as it was. The host reports
    // the `lifecycle` events.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
};

// The entry from the host: writes the debug line tagged "main" and creates the process's one
// application delegate. Later calls hand back the same delegate.
AppDelegate& startNativeSide();
