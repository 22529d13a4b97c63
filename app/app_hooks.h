#pragma once
// The application delegate as the host sees it: the hooks a game implements for start-up and
// for going to and coming back from the background. The host calls them in this order:
//   initSurfaceAttributes   -- before the drawing surface exists (the view does)
//   didFinishLaunching      -- once; builds and runs the first scene
//   didEnterBackground / willEnterForeground -- in pairs, any number of times
// The host reports each background and foreground call as a `lifecycle` event, so
// implementations do not.

namespace app {

class AppHooks {
  public:
    virtual ~AppHooks() = default;

    // Sets the drawing-surface attributes on the director's view.
    virtual void initSurfaceAttributes() = 0;
    // False ends the run with status 1 before the first frame.
    virtual bool didFinishLaunching() = 0;
    virtual void didEnterBackground() = 0;
    virtual void willEnterForeground() = 0;
};

// Reports the `lifecycle` event, then calls the hook.
void sendToBackground(AppHooks& hooks);
void bringToForeground(AppHooks& hooks);

}  // namespace app
