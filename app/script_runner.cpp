/*
 * Plays the commands of a parsed script one by one against the running game. Touches and keys are
 * queued and followed at once by a frame that delivers them, so each input costs one frame.
 * Commands that name a node turn it into a point first, and those that name a gameplay step run
 * frames until that step would answer a touch. A script error is kept in `error_` and ends the
 * loop, while the game ending is no error: helpers then return without one and the loop notices by
 * itself. Each frame passes through step(), which is also where a changed view is logged.
 */
#include "script_runner.h"

#include <cmath>
#include <string>
#include <utility>

#include "app_hooks.h"
#include "eng/background_work.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/event_sink.h"
#include "eng/scene.h"
#include "java_message_sink.h"
#include "node_path.h"
#include "node_tree_dump.h"
#include "scenes/GamePlayScene.h"

namespace app {

namespace {

// How far a rub swings to each side of its target, in design units.
constexpr float kRubSwing = 2.0f;

eng::Vec2 lerp(eng::Vec2 from, eng::Vec2 to, float t) {
    return from + (to - from) * t;
}

// Gameplay is looked for in the first child of the running scene, not in the scene itself. Null
// when there is no such child or it is of another type.
const GamePlayScene* runningGamePlayScene() {
    eng::Scene* scene = eng::Director::instance().runningScene();
    if (scene == nullptr || scene->childCount() == 0)
        return nullptr;
    return dynamic_cast<const GamePlayScene*>(scene->children()[0]);
}

}  // namespace

// The script is kept by reference and must outlive the runner; the context is taken over.
ScriptRunner::ScriptRunner(const Script& script, ScriptContext context)
    : script_(script), context_(std::move(context)) {
    // A host that brings its own frame step keeps the director's transfer setting as it was.
    if (!context_.stepFrame) {
        eng::Director::instance().setSettlesTransfers(true);
        context_.stepFrame = [] { eng::Director::instance().stepFrame(); };
    }
}

ScriptOutcome ScriptRunner::run() {
    eng::Director& director = eng::Director::instance();
    for (const ScriptCommand& command : script_.commands()) {
        // Asked before each command, because the one before it may have ended the game.
        if (director.hasEnded())
            break;
        // A command acts on the game as the last frame left it, reports included.
        eng::BackgroundWork::settle();
        if (execute(command) == Flow::Stop)
            break;
    }
    // The last command's work has to report back too before the outcome is read.
    eng::BackgroundWork::settle();
    ScriptOutcome outcome;
    // A script error outranks the exit status of a game that has also ended. After `quit` neither
    // applies and the status stays 0.
    if (error_) {
        outcome.status = 2;
        outcome.error = error_;
    } else if (director.hasEnded()) {
        outcome.status = director.exitStatus();
    }
    return outcome;
}

// Does nothing once the game has ended, so the two touches of a tap or the moves of a drag need no
// check between them.
void ScriptRunner::step() {
    if (eng::Director::instance().hasEnded())
        return;
    context_.stepFrame();
    logViewChange();
}

void ScriptRunner::logViewChange() {
    if (!watching_)
        return;
    // The frame as it ended, with what its work handed over has reported back.
    eng::BackgroundWork::settle();
    ViewDigest view = viewDigest(eng::Director::instance().runningScene());
    // Right after `watch` the last view is empty and equals no digest, so the first view is logged
    // whatever it shows.
    if (view == lastView_)
        return;
    eng::EventSink::emit("view", {{"digest", view.hash}, {"nodes", view.nodes}});
    // Moved only after the event has read its fields.
    lastView_ = std::move(view);
}

void ScriptRunner::touch(eng::TouchPhase phase, eng::Vec2 designPoint) {
    eng::Director& director = eng::Director::instance();
    // Without a view there is no scale to apply, and the design point goes in as it is.
    eng::Vec2 viewPoint =
        director.view() != nullptr ? director.view()->designToView(designPoint) : designPoint;
    director.eventDispatcher().queueTouch(phase, kTouchId, viewPoint);
    step();
}

void ScriptRunner::key(int code) {
    eng::Director::instance().eventDispatcher().queueKey(code);
    step();
}

// Returns Stop so that a command can record its error and leave in one statement; helpers with
// another result type ignore it and return their own empty value.
ScriptRunner::Flow ScriptRunner::fail(const ScriptCommand& command, std::string message) {
    error_ = ScriptError{command.line, std::move(message)};
    return Flow::Stop;
}

// The centre is the one at the time of the call: if the node moves in a later frame, the point
// does not follow. The parser has stored as many paths as the command's cases ask for.
std::optional<eng::Vec2> ScriptRunner::nodeCentre(const ScriptCommand& command, size_t pathIndex) {
    const std::string& path = command.paths[pathIndex];
    eng::Node* node = findNodeByPath(eng::Director::instance().runningScene(), path);
    if (node == nullptr) {
        fail(command, "no node matches '" + path + "'");
        return std::nullopt;
    }
    return worldCentre(node);
}

const GamePlayScene* ScriptRunner::awaitStep(const ScriptCommand& command) {
    const std::string& name = command.text;
    eng::Director& director = eng::Director::instance();
    // 60 s at 30 frames a second make 1800 frames.
    const auto mostFrames = static_cast<long>(std::ceil(kStepWaitSeconds * 30.0));
    // The state is checked before the first frame, so a step that is already armed costs no time.
    // `waited` counts the frames run so far.
    for (long waited = 0;; ++waited) {
        // Fetched again on each pass, since a frame may have replaced the scene.
        const GamePlayScene* scene = runningGamePlayScene();
        if (scene == nullptr) {
            fail(command, "no gameplay scene is running: no step '" + name + "'");
            return nullptr;
        }
        const StepState state = scene->step(name);
        // An unknown name or a missing target fails at once instead of using up the wait.
        if (!state.known) {
            fail(command, "the running scene has no step '" + name + "'");
            return nullptr;
        }
        if (state.target == nullptr) {
            fail(command, "step '" + name + "' has no target to touch");
            return nullptr;
        }
        // Armed alone is not enough: a touch at the target's centre must also reach this very
        // step.
        if (state.armed && scene->answersTouchAt(name, worldCentre(state.target)))
            return scene;
        // Tested after the state, so what the last of the 1800 frames brought is still looked at.
        if (waited == mostFrames) {
            fail(command, "step '" + name + "' does not answer a touch on its target within 60 s");
            return nullptr;
        }
        step();
        // Null without an error; callers tell this case from a failure by `error_`.
        if (director.hasEnded())
            return nullptr;
    }
}

ScriptRunner::Flow ScriptRunner::playStep(const ScriptCommand& command) {
    const GamePlayScene* scene = awaitStep(command);
    // No scene and no error means the game has ended; Continue lets run() see that and report the
    // game's own status.
    if (scene == nullptr)
        return error_ ? Flow::Stop : Flow::Continue;
    const std::string& name = command.text;
    const StepState state = scene->step(name);
    // Refused before the first touch, so no finger is left down.
    if (command.op == ScriptOp::LetGo && state.gesture != Gesture::Rub)
        return fail(command, "step '" + name + "' is not a rub: nothing to let go half way");
    const eng::Vec2 target = worldCentre(state.target);
    touch(eng::TouchPhase::Began, target);
    if (state.gesture == Gesture::Tap) {
        touch(eng::TouchPhase::Ended, target);
        return Flow::Continue;
    }
    // Every gesture but a tap needs at least one spot in `over`, as its first and last are used
    // without a check.
    touch(eng::TouchPhase::Moved, worldCentre(state.over.front()));
    const int mostMoves = command.op == ScriptOp::LetGo ? command.count : kMostRubMoves;
    // A gesture that is neither tap nor rub is this single move to the first spot and a lift on
    // the last, and counts as done.
    const bool done =
        state.gesture != Gesture::Rub || rubMoves(*scene, name, state.over, mostMoves);
    // The finger lifts whether or not the rub got done, so no touch stays open for the next
    // command.
    touch(eng::TouchPhase::Ended, worldCentre(state.over.back()));
    // Only `step` insists on a finished rub; `letgo` may stop half way.
    if (!done && command.op == ScriptOp::Step)
        return fail(command, "step '" + name + "' is not done after " +
                                 std::to_string(kMostRubMoves) + " moves");
    return Flow::Continue;
}

// Moves alternating left and right of each spot in turn, as `rub` does: on to the next spot once
// a move counts nothing (the spot is at its limit), on the last one while the step stays armed.
bool ScriptRunner::rubMoves(const GamePlayScene& scene, const std::string& name,
                            const std::vector<eng::Node*>& spots, int mostMoves) {
    size_t spot = 0;
    eng::Vec2 over = worldCentre(spots.front());
    for (int move = 0; move < mostMoves; ++move) {
        // Taken before the move, to tell afterwards whether the move counted.
        const StepState before = scene.step(name);
        if (!before.armed)
            return true;
        // Even moves go left, odd ones right: around x = 100 the finger visits 98, 102, 98 and so
        // on.
        const float side = move % 2 == 0 ? -kRubSwing : kRubSwing;
        touch(eng::TouchPhase::Moved, {over.x + side, over.y});
        // The last spot is never left, however little its moves count. Going over to the next spot
        // costs a frame but is not charged to `mostMoves`.
        if (spot + 1 < spots.size() && scene.step(name).moves == before.moves) {
            over = worldCentre(spots[++spot]);
            touch(eng::TouchPhase::Moved, over);
        }
    }
    // The final move may have completed the step, which the check at the head of the loop no
    // longer sees.
    return !scene.step(name).armed;
}

ScriptRunner::Flow ScriptRunner::execute(const ScriptCommand& command) {
    using eng::TouchPhase;
    eng::Director& director = eng::Director::instance();
    // Names the command that led to whatever follows, for a reader of the log.
    eng::EventSink::emit("step", {{"line", command.line}, {"cmd", command.source}});
    // The parser has stored two numbers for a point and four for a drag, so the fixed indices
    // below are valid.
    const std::vector<float>& n = command.numbers;
    switch (command.op) {
        case ScriptOp::Wait: {
            // Whole frames, rounded up; the tiny slack keeps 1.0 s at 30 frames, not 31.
            double frames = command.seconds / director.animationInterval();
            // For example, 0.05 s at 30 frames a second is 1.5 frames and runs 2; a wait of 0 runs
            // none.
            auto count = static_cast<long>(std::ceil(frames - 1e-9));
            for (long i = 0; i < count && !director.hasEnded(); ++i)
                step();
            return Flow::Continue;
        }
        case ScriptOp::Frames:
            for (int i = 0; i < command.count && !director.hasEnded(); ++i)
                step();
            return Flow::Continue;
        case ScriptOp::Tap:
            // Press and lift each take a frame, so a tap lasts two.
            touch(TouchPhase::Began, {n[0], n[1]});
            touch(TouchPhase::Ended, {n[0], n[1]});
            return Flow::Continue;
        case ScriptOp::Press:
            // The finger stays down until a later command lifts or cancels it.
            touch(TouchPhase::Began, {n[0], n[1]});
            return Flow::Continue;
        case ScriptOp::Move:
            touch(TouchPhase::Moved, {n[0], n[1]});
            return Flow::Continue;
        case ScriptOp::Release:
            touch(TouchPhase::Ended, {n[0], n[1]});
            return Flow::Continue;
        case ScriptOp::Cancel:
            touch(TouchPhase::Cancelled, {n[0], n[1]});
            return Flow::Continue;
        case ScriptOp::Drag: {
            eng::Vec2 from{n[0], n[1]};
            eng::Vec2 to{n[2], n[3]};
            touch(TouchPhase::Began, from);
            // Counting from 1 to N puts the last move exactly on the end point: from x = 0 to 100
            // with N = 4 the moves are at 25, 50, 75 and 100. With N = 0 there is no move and no
            // division.
            for (int i = 1; i <= command.count; ++i) {
                touch(TouchPhase::Moved, lerp(from, to, static_cast<float>(i) / command.count));
            }
            touch(TouchPhase::Ended, to);
            return Flow::Continue;
        }
        case ScriptOp::TapNode:
        case ScriptOp::PressNode:
        case ScriptOp::MoveNode:
        case ScriptOp::ReleaseNode: {
            // Looked up once: `tapnode` lifts where it pressed, even if the node moved in the
            // frame between.
            std::optional<eng::Vec2> centre = nodeCentre(command, 0);
            if (!centre)
                return Flow::Stop;
            if (command.op == ScriptOp::TapNode || command.op == ScriptOp::PressNode) {
                touch(TouchPhase::Began, *centre);
            }
            if (command.op == ScriptOp::MoveNode)
                touch(TouchPhase::Moved, *centre);
            if (command.op == ScriptOp::TapNode || command.op == ScriptOp::ReleaseNode) {
                touch(TouchPhase::Ended, *centre);
            }
            return Flow::Continue;
        }
        case ScriptOp::DragNode:
        case ScriptOp::Rub: {
            std::optional<eng::Vec2> from = nodeCentre(command, 0);
            if (!from)
                return Flow::Stop;
            // Both ends are resolved before the touch begins, so a wrong second path fails with no
            // finger down.
            std::optional<eng::Vec2> to = nodeCentre(command, 1);
            if (!to)
                return Flow::Stop;
            touch(TouchPhase::Began, *from);
            if (command.op == ScriptOp::DragNode) {
                for (int i = 1; i <= command.count; ++i) {
                    touch(TouchPhase::Moved,
                          lerp(*from, *to, static_cast<float>(i) / command.count));
                }
            } else {
                // One jump to the target, then N swings about it. Unlike the rub that `step`
                // plays, the number is fixed and does not depend on whether anything is still
                // armed.
                touch(TouchPhase::Moved, *to);
                for (int i = 0; i < command.count; ++i) {
                    float side = i % 2 == 0 ? -kRubSwing : kRubSwing;
                    touch(TouchPhase::Moved, {to->x + side, to->y});
                }
            }
            touch(TouchPhase::Ended, *to);
            return Flow::Continue;
        }
        case ScriptOp::Step:
        case ScriptOp::LetGo:
            return playStep(command);
        case ScriptOp::Await:
            // Stops only on a script error; a game that ended while waiting is left to run().
            return awaitStep(command) != nullptr || !error_ ? Flow::Continue : Flow::Stop;
        case ScriptOp::Key:
            key(command.count);
            return Flow::Continue;
        case ScriptOp::Back:
            key(eng::kKeyBack);
            return Flow::Continue;
        case ScriptOp::Background:
            if (context_.hooks != nullptr)
                sendToBackground(*context_.hooks);
            return Flow::Continue;
        case ScriptOp::Foreground:
            if (context_.hooks != nullptr)
                bringToForeground(*context_.hooks);
            return Flow::Continue;
        case ScriptOp::Java:
        case ScriptOp::Raw:
            // Both kinds are ready-made text by now: `java` was built while parsing and `raw` is
            // sent as written.
            deliverJavaMessage(context_.java, command.text);
            return Flow::Continue;
        case ScriptOp::Shot: {
            // Asking for a picture in a run without pixels is a script error, not a command to
            // skip.
            if (!context_.shot)
                return fail(command, "this run draws no pixels: no shot");
            std::string problem;
            if (!context_.shot(command.text, &problem))
                return fail(command, problem);
            return Flow::Continue;
        }
        case ScriptOp::Tree: {
            std::string problem;
            if (!writeNodeTree(director.runningScene(), command.text, &problem)) {
                return fail(command, problem);
            }
            return Flow::Continue;
        }
        case ScriptOp::Checkpoint:
            emitCheckpoint(director.runningScene(), command.text);
            return Flow::Continue;
        case ScriptOp::Watch:
            watching_ = command.count == 1;
            // Forgetting the last view makes each `watch` log the current one at once, even when
            // watching was already on. After `watch off` the call below returns without logging.
            lastView_.reset();
            logViewChange();
            return Flow::Continue;
        case ScriptOp::Quit:
            // Stop without `error_` set is what tells a plain end from a failure.
            return Flow::Stop;
    }
    return Flow::Continue;
}

}  // namespace app
