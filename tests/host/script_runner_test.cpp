/*
 * Plays short scripts against a live director and scene and checks what reaches the listeners, the
 * hooks and the event log. startScene builds the view, the scene and a recording listener; run
 * parses the text and hands it to ScriptRunner, which advances the director's frames while touches
 * come back into `seen`. Call startScene first, as both run and addBox rely on the scene it makes.
 * The tests count frames, at 30 a second, and not real time. The director is one shared instance,
 * so it is reset before each scene and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app_hooks.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/event_sink.h"
#include "eng/scene.h"
#include "java_message_sink.h"
#include "script.h"
#include "script_runner.h"

namespace {

using app::Script;
using app::ScriptContext;
using app::ScriptRunner;
using eng::TouchPhase;

// `location` is compared in design units, whatever the screen's size. `frame` is the director's
// index when the listener was called, which lets the tests check how many frames lie between
// phases.
struct SeenTouch {
    TouchPhase phase;
    eng::Vec2 location;
    uint64_t frame;
};

// A running scene 960 x 640 in design units on a screen of the given size, with a listener that
// records every touch phase with the frame it arrived on.
class ScriptRunnerTest : public ::testing::Test {
  protected:
    // A test may call this several times, once for each screen shape, so it starts from a reset
    // director. It does not empty `seen`; a test that starts over clears that itself.
    void startScene(float screenWidth, float screenHeight) {
        eng::Director::reset();
        eng::Director& director = eng::Director::instance();
        director.setView(std::make_unique<eng::View>("test", eng::Size{screenWidth, screenHeight}));
        // ExactFit scales each axis by itself: on 1280 x 720 the factors are 1280/960 and 720/640,
        // so the design area stays 960 x 640 on any screen shape.
        director.view()->setDesignResolution({960, 640}, eng::ResolutionPolicy::ExactFit);
        // The frame counts expected below rest on this interval: one second is 30 frames, and a
        // timer of 0.1 seconds is due after about three.
        director.setAnimationInterval(1.0 / 30.0);
        scene = eng::Scene::create();
        auto* listener = eng::EventListenerTouchOneByOne::create();
        auto record = [this](TouchPhase phase, eng::Touch* touch) {
            seen.push_back({phase, touch->location(), eng::Director::instance().frameIndex()});
        };
        listener->onTouchBegan = [record](eng::Touch* t) {
            record(TouchPhase::Began, t);
            return true;
        };
        listener->onTouchMoved = [record](eng::Touch* t) { record(TouchPhase::Moved, t); };
        listener->onTouchEnded = [record](eng::Touch* t) { record(TouchPhase::Ended, t); };
        listener->onTouchCancelled = [record](eng::Touch* t) { record(TouchPhase::Cancelled, t); };
        director.eventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene);
        director.runWithScene(scene);
        // One frame is spent here, before a test reads frameIndex, so the counts taken from then
        // on belong to the script alone.
        director.stepFrame();
    }
    void TearDown() override { eng::Director::reset(); }

    // Text that does not parse fails the test and gives a default outcome, with nothing run.
    // EXPECT and an early return do this because an ASSERT needs a void function.
    app::ScriptOutcome run(std::string_view text, ScriptContext context = {}) {
        app::ScriptError error;
        std::optional<Script> parsed = Script::parse(text, "t.script", &error);
        EXPECT_TRUE(parsed.has_value()) << error.message;
        if (!parsed)
            return {};
        // The member keeps the parsed script after the run, so a test can still ask it to describe
        // the error in the outcome.
        script = *parsed;
        return ScriptRunner(script, std::move(context)).run();
    }

    // The box is 100 x 60 and anchored at its middle, so `centre` is its centre in the parent's
    // own coordinates. Without a parent it goes straight into the scene.
    eng::Node* addBox(const char* name, eng::Vec2 centre, eng::Node* parent = nullptr) {
        eng::Node* box = eng::Node::create();
        box->setName(name);
        box->setContentSize({100, 60});
        box->setAnchorPoint({0.5f, 0.5f});
        box->setPosition(centre);
        (parent != nullptr ? parent : scene)->addChild(box);
        return box;
    }

    eng::Scene* scene = nullptr;
    std::vector<SeenTouch> seen;
    Script script;
};

// The tolerance is for rounding: a point is scaled to the screen and back in floating point, so it
// need not return bit for bit.
void expectNear(eng::Vec2 actual, eng::Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

// Through any screen shape, the exact-fit view gives the listener the design point back.
TEST_F(ScriptRunnerTest, TapArrivesInDesignCoordinatesOnAnyScreen) {
    // One screen is wider than the design, one taller than it is wide, and one matches it exactly,
    // so each axis is stretched by a different factor or not at all.
    for (eng::Size screen : {eng::Size{1280, 720}, eng::Size{800, 1280}, eng::Size{960, 640}}) {
        seen.clear();
        startScene(screen.width, screen.height);
        uint64_t before = eng::Director::instance().frameIndex();
        ASSERT_EQ(run("tap 480 320\ntap 12.5 600\n").status, 0);
        ASSERT_EQ(seen.size(), 4u) << screen.width;
        expectNear(seen[0].location, {480, 320});
        expectNear(seen[1].location, {480, 320});
        expectNear(seen[2].location, {12.5f, 600});
        EXPECT_EQ(seen[0].phase, TouchPhase::Began);
        EXPECT_EQ(seen[1].phase, TouchPhase::Ended);
        // Began on the first frame after the command, ended on the next one.
        EXPECT_EQ(seen[0].frame, before + 1);
        EXPECT_EQ(seen[1].frame, before + 2);
        // Two taps of two frames each, with no spare frame between them or after the last.
        EXPECT_EQ(eng::Director::instance().frameIndex(), before + 4);
    }
}

TEST_F(ScriptRunnerTest, PhasesEachTakeAFrame) {
    startScene(1280, 720);
    ASSERT_EQ(run("press 10 20\nmove 30 40\nrelease 50 60\npress 1 1\ncancel 2 2\n").status, 0);
    ASSERT_EQ(seen.size(), 5u);
    // The second press directly follows a release, so this also shows that a finished touch leaves
    // the next one free to begin, and that a cancel arrives as Cancelled and not as Ended.
    const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended,
                                 TouchPhase::Began, TouchPhase::Cancelled};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].phase, phases[i]);
        if (i > 0) {
            EXPECT_EQ(seen[i].frame, seen[i - 1].frame + 1);
        }
    }
    expectNear(seen[1].location, {30, 40});
}

TEST_F(ScriptRunnerTest, DragMovesEvenlyAndReleasesAtTheEnd) {
    startScene(1280, 720);
    ASSERT_EQ(run("drag 100 100 200 300 4\n").status, 0);
    // One press, four moves and one release. Each move covers a quarter of the way, (25, 50), so
    // the first lands on (125, 150) and the fourth already on the end point; the release repeats
    // that point.
    ASSERT_EQ(seen.size(), 6u);
    expectNear(seen[0].location, {100, 100});
    expectNear(seen[1].location, {125, 150});
    expectNear(seen[4].location, {200, 300});
    EXPECT_EQ(seen[5].phase, TouchPhase::Ended);
    expectNear(seen[5].location, {200, 300});
}

TEST_F(ScriptRunnerTest, NodeCommandsTouchTheWorldCentre) {
    startScene(1280, 720);
    eng::Node* panel = addBox("panel", {300, 200});
    panel->setScale(2.0f);
    // The panel doubles around its centre (300, 200): (80, 40) in it is (360, 220) in the world.
    addBox("ok", {80, 40}, panel);
    addBox("target", {700, 500});
    // `panel/ok` names the node through its parent, while plain `ok` finds the same nested node
    // from the scene.
    ASSERT_EQ(run("tapnode panel/ok\ndragnode ok target 2\nrub ok target 3\n").status, 0);
    // With two moves, dragnode passes the midpoint between (360, 220) and (700, 500), which is
    // (530, 360). rub presses on the first node, moves to the second, then goes 2 units left and
    // right of its centre in turn, three times here, before it lets go at the centre.
    std::vector<eng::Vec2> expected = {{360, 220}, {360, 220},                          // tapnode
                                       {360, 220}, {530, 360}, {700, 500}, {700, 500},  // dragnode
                                       {360, 220}, {700, 500}, {698, 500}, {702, 500},
                                       {698, 500},   // rub ...
                                       {700, 500}};  // ... released on target
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        expectNear(seen[i].location, expected[i]);
    EXPECT_EQ(seen[11].phase, TouchPhase::Ended);
}

TEST_F(ScriptRunnerTest, MissingNodeIsAnErrorNamingItsLine) {
    startScene(960, 640);
    addBox("there", {100, 100});
    app::ScriptOutcome outcome = run("tapnode there\n\n# look for it\ntapnode nowhere\ntap 1 1\n");
    EXPECT_EQ(outcome.status, 2);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->line, 4);
    EXPECT_EQ(script.describe(*outcome.error), "t.script:4: no node matches 'nowhere'");
    EXPECT_EQ(seen.size(), 2u);  // the run stopped there
}

TEST_F(ScriptRunnerTest, WaitRoundsUpToWholeFramesAndQuitStops) {
    startScene(960, 640);
    uint64_t before = eng::Director::instance().frameIndex();
    ASSERT_EQ(run("wait 1\nwait 0.01\nframes 2\nquit\nframes 50\n").status, 0);
    // `wait 1` is 30 frames; `wait 0.01` is 0.3 of a frame and takes a whole one; `frames 2` adds
    // two. `quit` takes none and ends the run with status 0, so the 50 frames after it are not
    // played.
    EXPECT_EQ(eng::Director::instance().frameIndex(), before + 30 + 1 + 2);
}

TEST_F(ScriptRunnerTest, TheGameEndingStopsTheScriptWithItsStatus) {
    startScene(960, 640);
    // The timer comes due after about three of the ten frames. The runner has to notice the end
    // within the `frames` command, hand back the game's own status 3, and not begin the tap.
    scene->scheduleOnce([] { eng::Director::instance().end(3); }, 0.1f, "end");
    EXPECT_EQ(run("frames 10\ntap 1 1\n").status, 3);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ScriptRunnerTest, KeysHooksAndJavaMessages) {
    startScene(960, 640);
    std::vector<int> keys;
    auto* keyboard = eng::EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&keys](int code) { keys.push_back(code); };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(keyboard,
                                                                                       scene);
    // Only the two lifecycle calls are recorded. The start-up ones do nothing here, as the fixture
    // has already set up its view and scene.
    struct Hooks : app::AppHooks {
        std::vector<std::string> calls;
        void initSurfaceAttributes() override {}
        bool didFinishLaunching() override { return true; }
        void didEnterBackground() override { calls.push_back("background"); }
        void willEnterForeground() override { calls.push_back("foreground"); }
    } hooks;
    struct Java : app::JavaMessageSink {
        std::vector<std::string> messages;
        void deliverFromJava(std::string_view text) override { messages.emplace_back(text); }
    } java;

    eng::EventRecorder recorder;
    ScriptContext context;
    // The context holds plain pointers to these locals, so both objects have to live until run
    // returns.
    context.hooks = &hooks;
    context.java = &java;
    ASSERT_EQ(run("key 7\nback\nbackground\nforeground\njava showAd\nraw {bad\n", context).status,
              0);
    // `back` reaches the game as an ordinary key press with code 6, just like `key 6` would.
    EXPECT_EQ(keys, (std::vector<int>{7, 6}));
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"background", "foreground"}));
    auto lifecycle = recorder.named("lifecycle");
    ASSERT_EQ(lifecycle.size(), 2u);
    EXPECT_EQ(lifecycle[0].text("op"), "background");
    EXPECT_EQ(lifecycle[1].text("op"), "foreground");
    EXPECT_EQ(java.messages,
              (std::vector<std::string>{"{\"calling_method_name\":\"showAd\"}", "{bad"}));

    // Without a bridge the message is logged as dropped.
    recorder.clear();
    // This run gets a default context with no Java sink. The message then becomes a log event, and
    // the script goes on and ends with status 0 instead of failing.
    ASSERT_EQ(run("java showAd\n").status, 0);
    auto logs = recorder.named("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].text("text").find("no bridge"), std::string::npos);
}

// Each command is logged as the step it is, and a checkpoint lists what is drawn as visible, one
// node a line with its path, box and opacity; a hidden node and everything under it are left out.
TEST_F(ScriptRunnerTest, StepsAndCheckpointsReachTheEventLog) {
    startScene(960, 640);
    eng::Node* shown = addBox("shown", {100, 100});
    eng::Node* tagged = eng::Node::create();
    // A node with a tag but no name, which the checkpoint's path has to show as #7.
    tagged->setTag(7);
    tagged->setOpacity(128);
    shown->addChild(tagged);
    eng::Node* hidden = addBox("hidden", {300, 300});
    hidden->setVisible(false);
    // Visible by itself, so only its hidden parent can keep it out of the checkpoint.
    addBox("under", {300, 300}, hidden);
    eng::EventRecorder recorder;
    ASSERT_EQ(run("frames 1\n  checkpoint after a frame  \n").status, 0);

    std::vector<std::string> seenEvents;
    // Each event becomes one line: its name, then those of the four fields it has, in this fixed
    // order. A single comparison then covers the events, their order and their contents.
    for (const eng::Event& event : recorder.events()) {
        std::string line = event.name;
        for (const char* key : {"cmd", "label", "path", "box"}) {
            if (event.field(key) != nullptr)
                line += " " + event.text(key);
        }
        // Opacity is an integer and not text. std::get throws if the field holds another type,
        // which fails the test.
        if (event.name == "node")
            line += " " + std::to_string(std::get<int64_t>(*event.field("opacity")));
        seenEvents.push_back(line);
    }
    // A step comes before the events it causes. A box is its lower left corner and its size:
    // centre (100, 100) less half of 100 x 60 gives 50 and 70. The tagged node has no size and
    // sits at its parent's corner, and 128 is its own opacity.
    EXPECT_EQ(seenEvents, (std::vector<std::string>{
                              "step frames 1",
                              "step checkpoint after a frame",
                              "checkpoint after a frame",
                              "node (Scene) 0.0 0.0 960.0 640.0 255",
                              "node (Scene)/shown 50.0 70.0 100.0 60.0 255",
                              "node (Scene)/shown/#7 50.0 70.0 0.0 0.0 128",
                          }));
    ASSERT_FALSE(recorder.named("step").empty());
    EXPECT_EQ(std::get<int64_t>(*recorder.named("step").back().field("line")), 2);
}

// `watch` logs what is on screen at once and then after each frame where it changed, until off.
TEST_F(ScriptRunnerTest, WatchLogsTheViewWhenItChanges) {
    startScene(960, 640);
    eng::Node* box = addBox("box", {100, 100});
    // The box goes at about the second frame, inside the four that are watched. It returns only
    // after about six, when the watch is off, so that change must not be logged.
    scene->scheduleOnce([box] { box->setVisible(false); }, 0.05f, "hide");
    scene->scheduleOnce([box] { box->setVisible(true); }, 0.2f, "show");
    eng::EventRecorder recorder;
    ASSERT_EQ(run("watch\nframes 4\nwatch off\nframes 4\n").status, 0);
    const std::vector<eng::Event> views = recorder.named("view");
    // One view is logged as the watch starts, with the scene and the box, and one when the box
    // disappears, with the scene alone. Frames that change nothing add none.
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(std::get<int64_t>(*views[0].field("nodes")), 2);
    EXPECT_EQ(std::get<int64_t>(*views[1].field("nodes")), 1);
    EXPECT_EQ(views[0].text("digest").size(), 16u);
    EXPECT_NE(views[0].text("digest"), views[1].text("digest"));
}

TEST_F(ScriptRunnerTest, ShotWithoutPixelsIsAnError) {
    startScene(960, 640);
    // The default context offers nothing to take a picture from. A shot then ends the run with
    // status 2 and its own line, so a script cannot seem to succeed without its pictures.
    app::ScriptOutcome outcome = run("frames 1\nshot x.png\n");
    EXPECT_EQ(outcome.status, 2);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->line, 2);
}

}  // namespace
