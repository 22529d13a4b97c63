#pragma once
// Runs a parsed script between frames of the director. Touches take the path of real ones:
// design coordinates -> view pixels (the view's exact-fit scale) -> EventDispatcher::queueTouch,
// delivered at the start of the next frame. Commands that advance time do it through the
// context's frame step, so the host can pump its window and present frames in between.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "checkpoint.h"
#include "eng/event_dispatcher.h"
#include "eng/math.h"
#include "script.h"

class GamePlayScene;

namespace app {

class AppHooks;
class JavaMessageSink;

struct ScriptContext {
    // One frame of the director; when not given, Director::stepFrame in simulated time (the
    // director set to let network transfers settle).
    std::function<void()> stepFrame;
    // The application delegate for `background` and `foreground`; they do nothing without one.
    AppHooks* hooks = nullptr;
    // Null until a bridge exists: `java` and `raw` then log that nothing received them.
    JavaMessageSink* java = nullptr;
    // Writes the current frame as PNG; null when the run has no pixels.
    std::function<bool(const std::string& file, std::string* error)> shot;
};

struct ScriptOutcome {
    int status = 0;  // 0 at the end or on `quit`, 2 on a script error, else the game's own
    std::optional<ScriptError> error;
};

class ScriptRunner {
  public:
    // The touch id every scripted touch uses, like the window's single finger.
    static constexpr int kTouchId = 0;
    // How long `step` waits for its step to be armed, and how many moves a rub it plays may take.
    static constexpr double kStepWaitSeconds = 60.0;
    static constexpr int kMostRubMoves = 2000;

    ScriptRunner(const Script& script, ScriptContext context);

    // Runs to the end, a `quit`, a script error or the game ending its main loop.
    ScriptOutcome run();

  private:
    enum class Flow { Continue, Stop };

    // Returns Stop with `error_` set on a script error.
    Flow execute(const ScriptCommand& command);
    void step();
    // With `watch` on: a `view` event when what is on screen differs from the last one logged.
    void logViewChange();
    void touch(eng::TouchPhase phase, eng::Vec2 designPoint);
    void key(int code);
    // Resolves the node's centre in world coordinates; sets error_ when nothing matches.
    std::optional<eng::Vec2> nodeCentre(const ScriptCommand& command, size_t pathIndex);
    Flow fail(const ScriptCommand& command, std::string message);
    // `await NAME`: frames until the running gameplay scene's step is armed and a touch on its
    // target would play it; the scene then, null after a script error or with the game ended.
    const GamePlayScene* awaitStep(const ScriptCommand& command);
    // `step NAME`: awaitStep, then the step's gesture on its target; `letgo N NAME`: a rub's
    // first N moves only, then the finger lifts.
    Flow playStep(const ScriptCommand& command);
    // Moves over the spots until the step is done or `mostMoves` have been made; whether it is
    // done.
    bool rubMoves(const GamePlayScene& scene, const std::string& name,
                  const std::vector<eng::Node*>& spots, int mostMoves);

    const Script& script_;
    ScriptContext context_;
    std::optional<ScriptError> error_;
    bool watching_ = false;
    std::optional<ViewDigest> lastView_;
};

}  // namespace app
