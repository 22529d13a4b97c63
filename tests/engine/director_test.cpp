/*
 * Checks the director's frame clock, its scene changes and fades, its loop and its view. Time
 * moves only when a test steps frames, so outcomes can be stated as exact frame numbers. Most
 * tests put a scene on stage, trigger a change or post some work, step a known number of frames
 * and then look at the director's state or at a log filled by callbacks. The fixture resets the
 * director before and after each test.
 */
#include <string>
#include <thread>
#include <vector>

#include "eng/action.h"
#include "eng/event_dispatcher.h"
#include "eng/event_sink.h"
#include "eng/node.h"
#include "engine_fixture.h"

using namespace eng;

namespace {

// Notes the frame on which each lifecycle hook ran, then passes the call on to Scene so that its
// normal handling still takes place.
class HookScene : public Scene {
  public:
    static HookScene* create() { return eng::create<HookScene>(); }
    void onEnter() override {
        enteredAt = static_cast<int64_t>(Director::instance().frameIndex());
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        finishedAt = static_cast<int64_t>(Director::instance().frameIndex());
        Scene::onEnterTransitionDidFinish();
    }
    void onExit() override {
        exitedAt = static_cast<int64_t>(Director::instance().frameIndex());
        Scene::onExit();
    }
    // Signed, with -1 for "not called yet", because 0 is a real answer: a scene run before the
    // first step finishes entering on frame 0.
    int64_t enteredAt = -1, finishedAt = -1, exitedAt = -1;
};

}  // namespace

class DirectorTest : public EngineTest {};

TEST_F(DirectorTest, FrameIsOneThirtiethOfASecond) {
    EXPECT_DOUBLE_EQ(director().animationInterval(), 1.0 / 30.0);
    director().stepSeconds(1.0);
    EXPECT_EQ(director().frameIndex(), 30u);
    // Only whole frames are stepped: 0.01 s is less than a frame of 0.033 s, yet it advances one,
    // from 30 to 31. The next 0.5 s adds 15, giving 46, and the simulated time is 46 / 30, not the
    // 1.51 s that were asked for.
    director().stepSeconds(0.01);
    EXPECT_EQ(director().frameIndex(), 31u);
    director().stepSeconds(0.5);
    EXPECT_EQ(director().frameIndex(), 46u);
    EXPECT_NEAR(director().simulatedTime(), 46.0 / 30.0, 1e-9);
}

TEST_F(DirectorTest, FadeEntersTheNewSceneAtOnceAndFinishesItWhenItEnds) {
    HookScene* first = HookScene::create();
    director().runWithScene(first);
    // With no fade the scene finishes entering at once, on frame 0.
    EXPECT_EQ(first->finishedAt, 0);
    director().stepFrames(5);
    HookScene* second = HookScene::create();
    director().replaceScene(second, 0.5f);
    // The old scene exits and the new one enters inside replaceScene() itself, on frame 5. Only
    // onEnterTransitionDidFinish() waits for the fade to end.
    EXPECT_EQ(first->exitedAt, 5);
    EXPECT_EQ(second->enteredAt, 5);
    EXPECT_EQ(director().runningScene(), second);
    EXPECT_TRUE(director().isInTransition());
    EXPECT_FLOAT_EQ(director().fadeDarkness(), 0.0f);
    // The fade takes 15 frames, with its middle between the 7th and 8th. The steps of 7, 1 and 6
    // make 14, so it is still running; one more ends it on frame 5 + 15 = 20.
    director().stepFrames(7);
    EXPECT_LT(director().fadeDarkness(), 1.0f);
    director().stepFrame();
    EXPECT_GT(director().fadeDarkness(), 0.9f);
    director().stepFrames(6);
    EXPECT_EQ(second->finishedAt, -1);
    EXPECT_TRUE(director().isInTransition());
    director().stepFrame();
    EXPECT_EQ(second->finishedAt, 20);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_FLOAT_EQ(director().fadeDarkness(), 0.0f);
}

TEST_F(DirectorTest, InputIsDroppedWhileAFadeRuns) {
    runNewScene();
    Scene* next = Scene::create();
    Node* target = Node::create();
    next->addChild(target);
    int began = 0, keys = 0;
    auto* touch = EventListenerTouchOneByOne::create();
    // The comma operator counts the call and still returns true, which claims the touch.
    touch->onTouchBegan = [&](Touch*) { return ++began, true; };
    director().eventDispatcher().addEventListenerWithSceneGraphPriority(touch, target);
    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyReleased = [&](int) { ++keys; };
    director().eventDispatcher().addEventListenerWithFixedPriority(keyboard, 3);

    director().replaceScene(next, 0.5f);
    director().stepFrames(10);
    // Queued after 10 of the fade's 15 frames, and handled by the next step while the fade is
    // still running.
    director().eventDispatcher().queueTouch(TouchPhase::Began, 1, {10, 10});
    director().eventDispatcher().queueKey(kKeyBack);
    director().stepFrame();
    EXPECT_EQ(began, 0);
    EXPECT_EQ(keys, 0);
    // Brings the total to 16 frames, past the end of the fade. The counts of 1 below show that the
    // earlier input was thrown away and not held back: kept input would have made them 2.
    director().stepFrames(5);
    director().eventDispatcher().queueTouch(TouchPhase::Began, 2, {10, 10});
    director().eventDispatcher().queueKey(kKeyBack);
    director().stepFrame();
    EXPECT_EQ(began, 1);
    EXPECT_EQ(keys, 1);
}

TEST_F(DirectorTest, SceneChangesAreReported) {
    EventRecorder recorder;
    runNewScene();
    director().replaceScene(Scene::create(), 0.8f);
    auto scenes = recorder.named("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0].text("op"), "run");
    EXPECT_EQ(std::get<double>(*scenes[0].field("fade")), 0.0);
    EXPECT_EQ(scenes[1].text("op"), "replace");
    // The fade is passed as a float, and 0.8f widened to double differs slightly from 0.8, hence
    // the tolerance.
    EXPECT_NEAR(std::get<double>(*scenes[1].field("fade")), 0.8, 1e-6);
}

TEST_F(DirectorTest, ReplacingFromInsideTheOldScenesCallbackIsSafe) {
    Scene* first = runNewScene();
    Scene* second = nullptr;
    // The action belongs to the scene being replaced, so that scene leaves the stage while its own
    // sequence is still executing. The delay is 3 frames and the fade 15, so 40 steps run well
    // past both.
    first->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                          second = Scene::create();
                                          director().replaceScene(second, 0.5f);
                                      })));
    director().stepFrames(40);
    EXPECT_EQ(director().runningScene(), second);
    EXPECT_FALSE(director().isInTransition());
}

TEST_F(DirectorTest, WorkPostedFromAnotherThreadRunsAtTheStartOfTheNextFrame) {
    Scene* scene = runNewScene();
    std::vector<std::string> order;
    scene->schedule([&](float) { order.push_back("scheduler"); }, 0, "tick");
    std::thread worker([&] { director().postToEngineThread([&] { order.push_back("posted"); }); });
    // Joining first makes sure the work is queued before the frame is stepped. The list needs no
    // lock, since posting only stores the function and stepFrame() runs it on this thread.
    worker.join();
    EXPECT_TRUE(order.empty());
    director().stepFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "scheduler"}));
}

TEST_F(DirectorTest, AfterNextDrawRunsOnceAfterTheFramesScheduler) {
    Scene* scene = runNewScene();
    std::vector<std::string> order;
    scene->schedule([&](float) { order.push_back("scheduler"); }, 0, "tick");
    director().afterNextDraw([&] { order.push_back("after draw"); });
    director().stepFrames(2);
    // The interval of 0 fires the scheduler on each frame, while the draw callback is used up by
    // the first. This test installs no renderer, and the callback runs regardless.
    EXPECT_EQ(order, (std::vector<std::string>{"scheduler", "after draw", "scheduler"}));
}

TEST_F(DirectorTest, StoppedFrameLoopCountsFramesButRunsNothing) {
    Scene* scene = runNewScene();
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, 0, "tick");
    director().stopAnimation();
    director().stepFrames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(director().frameIndex(), 3u);
    director().startAnimation();
    director().stepFrame();
    // Skipped ticks are not made up: after three stopped frames and one live one the count is 1,
    // not 4.
    EXPECT_EQ(ticks, 1);
}

TEST_F(DirectorTest, EndRecordsTheExitStatus) {
    EXPECT_FALSE(director().hasEnded());
    director().end(3);
    EXPECT_TRUE(director().hasEnded());
    EXPECT_EQ(director().exitStatus(), 3);
    Director::reset();
    EXPECT_FALSE(director().hasEnded());
}

TEST_F(DirectorTest, AStandInViewServesUntilOneIsGiven) {
    ASSERT_NE(director().view(), nullptr);
    EXPECT_FALSE(director().hasView());
    EXPECT_EQ(director().view()->frameSize(), Size(960, 640));
    director().setView(std::make_unique<View>("window", Size{480, 320}));
    EXPECT_TRUE(director().hasView());
    EXPECT_EQ(director().view()->name(), "window");
    director().setView(nullptr);
    ASSERT_NE(director().view(), nullptr);
    EXPECT_FALSE(director().hasView());
    director().setView(std::make_unique<View>("window", Size{480, 320}));
    Director::reset();
    EXPECT_FALSE(director().hasView());
}

TEST_F(DirectorTest, ExactFitStretchesTheDesignAreaOntoTheFrame) {
    auto view = std::make_unique<View>("window", Size{1920, 1080});
    view->setDesignResolution({960, 640}, ResolutionPolicy::ExactFit);
    EXPECT_FLOAT_EQ(view->scaleX(), 2.0f);
    EXPECT_FLOAT_EQ(view->scaleY(), 1080.0f / 640.0f);
    // View pixels count down from the top and design units count up from the bottom, so the view's
    // origin is design (0, 640). The scales are 1920 / 960 = 2 and 1080 / 640 = 1.6875, which puts
    // (960, 540) at x = 480 and y = 640 - 540 / 1.6875 = 320.
    Vec2 topLeft = view->viewToDesign({0, 0});
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, 640);
    Vec2 middle = view->viewToDesign({960, 540});
    EXPECT_FLOAT_EQ(middle.x, 480);
    EXPECT_FLOAT_EQ(middle.y, 320);
    Vec2 back = view->designToView(middle);
    EXPECT_FLOAT_EQ(back.x, 960);
    EXPECT_FLOAT_EQ(back.y, 540);
    director().setView(std::move(view));
    // Sizes are reported in design units, not in the frame's 1920 by 1080 pixels.
    EXPECT_EQ(director().winSize(), Size(960, 640));
    EXPECT_EQ(director().visibleSize(), Size(960, 640));
    EXPECT_FLOAT_EQ(director().contentScaleFactor(), 1.0f);
}

TEST_F(DirectorTest, TouchThatReplacesTheSceneEndsItsOwnDispatch) {
    Scene* first = runNewScene();
    Node* front = Node::create();
    Node* back = Node::create();
    first->addChild(back, 0);
    first->addChild(front, 1);
    std::vector<std::string> heard;
    auto* home = EventListenerTouchOneByOne::create();
    home->onTouchBegan = [&](Touch*) {
        heard.push_back("home");
        // Both the listener and its scene are withdrawn while the listener's own callback is
        // running. The dispatch must stop there: the listener below hears nothing, and the claim
        // made by returning true brings no ended call.
        director().eventDispatcher().removeAllEventListeners();
        director().replaceScene(Scene::create(), 0.5f);
        return true;
    };
    home->onTouchEnded = [&](Touch*) { heard.push_back("home ended"); };
    director().eventDispatcher().addEventListenerWithSceneGraphPriority(home, front);
    auto* below = EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&](Touch*) { return heard.push_back("below"), true; };
    director().eventDispatcher().addEventListenerWithSceneGraphPriority(below, back);

    director().eventDispatcher().queueTouch(TouchPhase::Began, 1, {5, 5});
    director().stepFrame();
    director().eventDispatcher().queueTouch(TouchPhase::Ended, 1, {5, 5});
    director().stepFrames(30);
    EXPECT_EQ(heard, std::vector<std::string>{"home"});
    EXPECT_NE(director().runningScene(), first);
}
