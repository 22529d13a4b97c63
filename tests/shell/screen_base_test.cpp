/*
 * Pins down what a screen does when it is constructed, how the factories treat a failed init, and
 * how scenes replace one another. Two small loadAd subclasses serve as probes: one notes the touch
 * gate at the moment init runs, the other fails on demand and counts its destruction. The tests
 * read results from the settings store, the scene tree and the recorded events, clearing the
 * events just before the step under test so that set-up noise stays out.
 */
#include <string>
#include <vector>

#include "eng/scene.h"
#include "settings/SettingsKeys.h"
#include "shell/PixelCollision.h"
#include "shell/ScreenFactory.h"
#include "shell/loadAd.h"
#include "shell_test_support.h"

namespace {

class SampleScreen : public loadAd {
  public:
    static SampleScreen* create() { return makeScreen<SampleScreen>(); }
    static eng::Scene* createScene() { return makeScreenScene<SampleScreen>(); }
    static eng::Scene* createPhysicsScene() {
        return makeScreenScene<SampleScreen, SceneKind::WithPhysics>();
    }

    bool init() override {
        // Read ahead of the base init, so the flag shows what construction alone left in the gate.
        gateSeenByInit = isSceneTouchEnable();
        return loadAd::init();
    }

    bool gateSeenByInit = false;
    using Animations::pixelCollision;
};

// A code other than 0 makes init fail. The counters are static because the object is already gone
// when a test looks at them, and they carry over between tests, so a test that uses them resets
// them first.
class FailingScreen : public loadAd {
  public:
    static FailingScreen* create(int code) { return makeScreen<FailingScreen>(code); }
    static eng::Scene* createScene(int code) { return makeScreenScene<FailingScreen>(code); }
    bool init(int code) {
        ++initCalls;
        // A failing code short-circuits, so the base init does not run at all.
        return code == 0 && loadAd::init();
    }
    ~FailingScreen() override { ++destroyed; }

    static inline int initCalls = 0;
    static inline int destroyed = 0;
};

using ScreenBaseTest = ShellTest;

TEST_F(ScreenBaseTest, AScreenBuiltWithTheGateClosedOpensIt) {
    // The stored gate is closed beforehand, so an open gate inside init can only come from the
    // construction.
    settings::touchState.write(false);
    SampleScreen* screen = SampleScreen::create();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->gateSeenByInit);
    EXPECT_TRUE(screen->isSceneTouchEnable());
}

// Gate first, then both sound services apply the music switch, all before the screen's init.
TEST_F(ScreenBaseTest, ConstructionSideEffectsComeInOrderBeforeInit) {
    settings::soundState.write(false);
    // Cleared after the switch is written, or that write would head the list of events compared
    // below.
    events().clear();
    SampleScreen* screen = SampleScreen::create();
    ASSERT_NE(screen, nullptr);

    // Events of other kinds are dropped, so the comparison fixes the relative order of these three
    // and tolerates anything else in between.
    std::vector<std::string> order;
    for (const eng::Event& event : events().events()) {
        if (event.name == "set") {
            order.push_back("set " + event.text("key") + "=" + valueText(event));
        } else if (event.name == "music") {
            order.push_back("music " + event.text("op") + " " + valueText(event));
        } else if (event.name == "screen") {
            order.push_back("screen " + event.text("name"));
        }
    }
    // soundState is false, so both services set volume 0, one line each. The screen line follows
    // construction.
    const std::vector<std::string> expected = {"set touchState=true", "music volume 0",
                                               "music volume 0", "screen SampleScreen"};
    EXPECT_EQ(order, expected);
    EXPECT_FLOAT_EQ(eng::AudioEngine::instance().backgroundMusicVolume(), 0.0f);
    EXPECT_EQ(screen->pixelCollision(), PixelCollision::getInstance());
}

TEST_F(ScreenBaseTest, TheSceneFactoryPutsTheScreenAloneAtZOrderZero) {
    eng::Scene* plain = SampleScreen::createScene();
    ASSERT_EQ(plain->childCount(), 1u);
    EXPECT_NE(dynamic_cast<SampleScreen*>(plain->children()[0]), nullptr);
    EXPECT_EQ(plain->children()[0]->localZOrder(), 0);
    EXPECT_EQ(plain->physicsWorld(), nullptr);

    eng::Scene* physics = SampleScreen::createPhysicsScene();
    ASSERT_EQ(physics->childCount(), 1u);
    EXPECT_NE(physics->physicsWorld(), nullptr);
}

TEST_F(ScreenBaseTest, AFailedInitDestroysTheScreenAndYieldsNone) {
    FailingScreen::initCalls = 0;
    FailingScreen::destroyed = 0;
    EXPECT_EQ(FailingScreen::create(1), nullptr);
    EXPECT_EQ(FailingScreen::initCalls, 1);
    // Checked without draining the autorelease pool: the failed screen has to be destroyed by the
    // time create returns, not at some later drain.
    EXPECT_EQ(FailingScreen::destroyed, 1);

    events().clear();
    eng::Scene* scene = FailingScreen::createScene(1);
    // The screen was constructed, so it is reported, even though its init then failed.
    ASSERT_EQ(events().named("screen").size(), 1u);
    EXPECT_EQ(events().named("screen")[0].text("name"), "FailingScreen");
    // The caller still gets a scene, just without a child, so a non-null scene does not prove that
    // its screen was built.
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->childCount(), 0u);
    EXPECT_NE(FailingScreen::create(0), nullptr);
}

TEST_F(ScreenBaseTest, GateOperationsWriteTheStore) {
    SampleScreen* screen = SampleScreen::create();
    screen->disableSceneTouch();
    // The fallback is the opposite of the expected value. Reading false with a fallback of true
    // proves that the key was really stored; the read after enabling is turned round in the same
    // way.
    EXPECT_FALSE(settings::touchState.read(true));
    EXPECT_FALSE(screen->isSceneTouchEnable());
    screen->enableSceneTouch();
    EXPECT_TRUE(settings::touchState.read(false));
}

TEST_F(ScreenBaseTest, AnAbsentGateReadsOpen) {
    SampleScreen* screen = SampleScreen::create();
    // The screen's constructor has already written the gate, so the store is pointed at a folder
    // without saved settings and reloaded. Doing this before create would bring the key back.
    eng::FileUtils::instance().setWritablePath(dataDir_ + "/elsewhere");
    eng::SettingsStore::instance().reloadFromDisk();
    ASSERT_FALSE(eng::SettingsStore::instance().has("touchState"));
    EXPECT_TRUE(screen->isSceneTouchEnable());
}

// The method is held as a pointer to member, so the same test body runs against both names.
struct FadeCase {
    const char* name;
    void (Animations::*replace)(eng::Scene*);
};

class SceneReplacementTest : public ShellTest, public ::testing::WithParamInterface<FadeCase> {};

// Both names give one 0.5 s fade through black, and neither asks for an interstitial.
TEST_P(SceneReplacementTest, OneHalfSecondFadeAndNoInterstitial) {
    eng::Director& director = eng::Director::instance();
    // At 30 frames a second the 0.5 s fade takes exactly 15 frames: still running after 14, about
    // 0.467 s, and finished after one more.
    director.setAnimationInterval(1.0 / 30.0);
    director.runWithScene(SampleScreen::createScene());
    auto* screen = static_cast<SampleScreen*>(director.runningScene()->children()[0]);
    eng::Scene* next = SampleScreen::createScene();
    events().clear();

    (screen->*GetParam().replace)(next);
    director.stepFrames(14);
    EXPECT_TRUE(director.isInTransition());
    director.stepFrame();  // 15 frames of 1/30 s
    EXPECT_FALSE(director.isInTransition());
    EXPECT_EQ(director.runningScene(), next);

    const std::vector<eng::Event> scenes = events().named("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].text("op"), "replace");
    const eng::FieldValue* fade = scenes[0].field("fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(std::get<double>(*fade), 0.5);
    EXPECT_TRUE(events().named("bridge").empty());
}

INSTANTIATE_TEST_SUITE_P(BothNames, SceneReplacementTest,
                         ::testing::Values(FadeCase{"runScene", &Animations::runScene},
                                           FadeCase{"runWithInterScene",
                                                    &Animations::runWithInterScene}),
                         kCaseName);

}  // namespace
