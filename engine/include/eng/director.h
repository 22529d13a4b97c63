#pragma once
// The director owns the running scene and the frame. One frame, in this order:
//   0. what the last frame handed to the worker (eng::BackgroundWork) reports back, still in
//      the last frame's time
//   1. input: queued touches and keys are delivered
//   2. pickup, at one fixed point: when transfers settle (simulated time), the frame first waits
//      until no network transfer is in flight; then the work posted from other threads
//      (postToEngineThread: network completions, downloader callbacks) runs, then the answer
//      pump (the desktop Java side's answers that have come due)
//   3. scheduler: actions, timelines and scheduled callbacks advance by exactly one interval,
//      then the fade
//   4. draw, when a renderer is attached and the frame's pixels are needed
//   5. deferred work registered for "after this frame is drawn" (screen capture)
//   6. the autorelease pool is drained (after a screen change, the heap's free pages are then
//      given back to the system, on the worker)
// Whatever starts during a frame (from input, a completion, an answer, an action's or a
// callback's step, the end of a fade) takes its first step on the next frame, so a delay of D
// seconds fires exactly ceil(D / interval) frames after the frame that started it, whatever its
// source. What starts between frames takes its first step on the coming one.
// In simulated time (tests, scripts, headless) the interval is exactly the frame interval; only
// the window host paces frames to the wall clock.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "eng/math.h"

namespace eng {

class ActionManager;
class AudioEngine;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

enum class ResolutionPolicy { ExactFit };

// The device screen the design area is stretched onto. Hosts (window, headless) own one.
class View {
  public:
    explicit View(std::string name, Size frameSize)
        : name_(std::move(name)), frameSize_(frameSize) {}
    const std::string& name() const { return name_; }
    Size frameSize() const { return frameSize_; }
    void setFrameSize(Size s) { frameSize_ = s; }
    void setDesignResolution(Size design, ResolutionPolicy policy);
    Size designResolution() const { return design_; }
    ResolutionPolicy policy() const { return policy_; }
    // Exact fit: frame size / design size, independently per axis.
    float scaleX() const;
    float scaleY() const;
    // View (device pixels, origin top left, y down) to design units (origin bottom left).
    Vec2 viewToDesign(Vec2 viewPoint) const;
    Vec2 designToView(Vec2 designPoint) const;
    struct SurfaceAttributes {
        int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
    };
    void setSurfaceAttributes(SurfaceAttributes a) { attributes_ = a; }
    SurfaceAttributes surfaceAttributes() const { return attributes_; }

  private:
    std::string name_;
    Size frameSize_;
    Size design_{960, 640};
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    SurfaceAttributes attributes_;
};

class Director {
  public:
    static Director& instance();
    // Drops the scene and every piece of per-run state: the tests' clean slate.
    static void reset();

    // --- scenes -------------------------------------------------------------------------------
    Scene* runningScene() const { return running_; }
    // The first scene: no transition, entered at once.
    void runWithScene(Scene* scene);
    // Replaces the running scene through a fade through black of `fadeSeconds`. The new scene
    // is entered when the fade starts (the old one exits then) and gets
    // onEnterTransitionDidFinish when the fade ends. Input is not delivered while it runs.
    void replaceScene(Scene* scene, float fadeSeconds);
    bool isInTransition() const;
    // The scene a frame shows: through the first half of a fade the outgoing one, darkening;
    // otherwise the running scene.
    Scene* shownScene() const;
    // 0..1 darkness of the fade overlay at this moment (0 when none runs).
    float fadeDarkness() const;

    // --- view ---------------------------------------------------------------------------------
    // Never null: until someone gives the director a view, a headless stand-in of the design
    // size serves, so that engine code can always ask for sizes.
    View* view() const { return view_.get(); }
    // Null puts the stand-in back.
    void setView(std::unique_ptr<View> view);
    // Whether a view was given (by a host or the game) since the start or the last reset.
    bool hasView() const { return viewGiven_; }
    Size winSize() const;      // the design resolution
    Size visibleSize() const;  // exact fit: the whole design area
    Vec2 visibleOrigin() const;
    float contentScaleFactor() const { return 1.0f; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool displayStats() const { return displayStats_; }

    // --- time ---------------------------------------------------------------------------------
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double animationInterval() const { return interval_; }
    // Runs one frame of exactly animationInterval() simulated seconds.
    void stepFrame();
    void stepFrames(int count);
    // Whole frames, rounded up.
    void stepSeconds(double seconds);
    uint64_t frameIndex() const { return frame_; }
    double simulatedTime() const { return time_; }
    // Stopping the frame loop: stepFrame still counts the frame but runs no scheduler or draw.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Ends the main loop; the host terminates with this status after the current frame.
    void end(int status);
    bool hasEnded() const { return ended_; }
    int exitStatus() const { return exitStatus_; }

    // --- services -----------------------------------------------------------------------------
    Scheduler& scheduler();
    ActionManager& actionManager();
    EventDispatcher& eventDispatcher();

    // Safe from any thread; runs on the engine thread at the pickup point of the next frame.
    void postToEngineThread(std::function<void()> work);
    // Simulated time: the pickup point waits for the network transfers in flight to settle, so
    // a run replays to the same frames (every transfer is bounded by its own timeouts). Off by
    // default and after reset: a window keeps the wall's pace.
    void setSettlesTransfers(bool on) { settlesTransfers_ = on; }
    bool settlesTransfers() const { return settlesTransfers_; }
    // Runs once a frame at the pickup point, after the posted work: an outside party that
    // answers in simulated time (the desktop Java side). Null for none; reset clears it.
    void setAnswerPump(std::function<void()> pump);
    // Runs after this frame is drawn (forces the frame to be drawn).
    void afterNextDraw(std::function<void()> work);

    // Attached by the host; null in tests that need no pixels.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* renderer() const { return renderer_; }
    // Draw the coming frame even when nothing asked for its pixels.
    void requestDraw() { drawRequested_ = true; }
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    // Draws the running scene (and the fade) now, if a renderer is attached.
    void drawScene();

  private:
    Director();
    ~Director();
    void advanceFade(double dt);
    // Ends a fade in progress; `notify` gives the new scene onEnterTransitionDidFinish.
    void finishFade(bool notify);
    // `now` frees it at once; otherwise through the pool, for a caller that may run inside it.
    void dropOutgoing(bool now);
    // Step 2 of the frame.
    void pickUp();
    struct Impl;
    std::unique_ptr<Impl> impl_;

    Scene* running_ = nullptr;
    std::unique_ptr<View> view_;
    bool viewGiven_ = false;
    Renderer* renderer_ = nullptr;
    double interval_ = 1.0 / 30.0;
    double time_ = 0.0;
    uint64_t frame_ = 0;
    bool animating_ = true;
    bool ended_ = false;
    int exitStatus_ = 0;
    bool displayStats_ = false;
    bool drawRequested_ = false;
    bool drawEveryFrame_ = false;
    bool settlesTransfers_ = false;
};

}  // namespace eng
