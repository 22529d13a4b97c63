/*
 * Starts the application delegate against the engine's shared singletons and reads the outcome
 * back from them: the view, frame timing, search paths, running scene, stored settings and audio.
 * The tests prepare the Director, the settings or the audio first, then call the delegate, because
 * launch has to respect a view that exists and make one when there is none. Going to the
 * background and coming back is checked on an application that has been launched. The last test
 * goes through the native entry instead of a delegate of its own.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "eng/scene.h"
#include "screens/AppDelegate.h"
#include "screens/Policy.h"
#include "settings/SettingsKeys.h"
#include "shell_test_support.h"

namespace {

using AppDelegateTest = ShellTest;

// The design size, frame interval and statistics flag start out different from the values expected
// later, so each check proves that launch really changed them.
TEST_F(AppDelegateTest, LaunchSetsUpTheViewTimingAndSearchPaths) {
    eng::Director& director = eng::Director::instance();
    director.setView(std::make_unique<eng::View>("window", eng::Size(960, 640)));
    director.view()->setDesignResolution(eng::Size(480, 320), eng::ResolutionPolicy::ExactFit);
    director.setAnimationInterval(1.0 / 60.0);
    director.setDisplayStats(true);

    AppDelegate delegate;
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());

    EXPECT_EQ(director.view()->designResolution(), eng::Size(960, 640));
    EXPECT_EQ(director.view()->policy(), eng::ResolutionPolicy::ExactFit);
    EXPECT_DOUBLE_EQ(director.animationInterval(), 1.0 / 30.0);
    EXPECT_FALSE(director.displayStats());

    // Only the end of the list is compared, so paths that were registered earlier may stand in
    // front. Each entry is matched by its ending because it may carry a prefix.
    const std::vector<std::string> paths = eng::FileUtils::instance().searchPaths();
    const std::vector<std::string> expectedTail = {"Armatures/", "misc/", "scenes/", "sounds/",
                                                   "starsPop/"};
    // Needed before the loop: the sizes are unsigned, and with fewer than five paths the
    // subtraction below would wrap round to a huge index.
    ASSERT_GE(paths.size(), expectedTail.size());
    for (size_t i = 0; i < expectedTail.size(); ++i) {
        // With eight paths, for example, the first one compared is at 8 - 5 + 0 = 3 and the last
        // at 7.
        const std::string& path = paths[paths.size() - expectedTail.size() + i];
        EXPECT_TRUE(path.ends_with(expectedTail[i])) << path;
    }
}

TEST_F(AppDelegateTest, LaunchWithoutAViewMakesOneNamedThisGame) {
    AppDelegate delegate;
    delegate.initSurfaceAttributes();
    // The attributes are requested before there is a view, so they have to be kept until launch
    // creates one; the stencil and depth checks below prove that they arrive.
    ASSERT_FALSE(eng::Director::instance().hasView());
    delegate.applicationDidFinishLaunching();
    eng::View* view = eng::Director::instance().view();
    EXPECT_EQ(view->name(), "thisGame");
    EXPECT_EQ(view->frameSize(), eng::Size(960, 640));
    EXPECT_EQ(view->surfaceAttributes().stencil, 8);
    EXPECT_EQ(view->surfaceAttributes().depth, 24);
}

TEST_F(AppDelegateTest, LaunchKeepsAViewTheHostAlreadyGave) {
    eng::Director::instance().setView(std::make_unique<eng::View>("window", eng::Size(1280, 720)));
    eng::Director::instance().view()->setDesignResolution(eng::Size(1280, 720),
                                                          eng::ResolutionPolicy::ExactFit);
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    eng::View* view = eng::Director::instance().view();
    EXPECT_EQ(view->name(), "window");
    // The window keeps its own size; launch changes only the design resolution, to 960 x 640.
    EXPECT_EQ(view->frameSize(), eng::Size(1280, 720));
    // Exact fit: stretched independently along each axis.
    EXPECT_FLOAT_EQ(view->scaleX(), 1280.0f / 960.0f);
    // The axes differ: 1280 / 960 is about 1.333 across and 720 / 640 is 1.125 down.
    EXPECT_FLOAT_EQ(view->scaleY(), 720.0f / 640.0f);
}

TEST_F(AppDelegateTest, TheStartScreenRunsAtOnceWithoutAFade) {
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    eng::Scene* running = eng::Director::instance().runningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->childCount(), 1u);
    EXPECT_NE(dynamic_cast<Policy*>(running->children()[0]), nullptr);
    EXPECT_FALSE(eng::Director::instance().isInTransition());
    // One scene event in all, and it is a plain run: the start screen does not replace an earlier
    // scene.
    const std::vector<eng::Event> scenes = events().named("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].text("op"), "run");
}

TEST_F(AppDelegateTest, SurfaceAttributesAreRgba8Depth24Stencil8) {
    // None of the six starting values equals the one expected below, so an attribute that was left
    // alone would show up.
    eng::Director::instance().view()->setSurfaceAttributes({5, 6, 5, 0, 16, 0});
    AppDelegate delegate;
    delegate.initSurfaceAttributes();
    const eng::View::SurfaceAttributes attributes =
        eng::Director::instance().view()->surfaceAttributes();
    EXPECT_EQ(attributes.red, 8);
    EXPECT_EQ(attributes.green, 8);
    EXPECT_EQ(attributes.blue, 8);
    EXPECT_EQ(attributes.alpha, 8);
    EXPECT_EQ(attributes.depth, 24);
    EXPECT_EQ(attributes.stencil, 8);
}

// A closed gate left behind by an earlier run is opened again by the start.
TEST_F(AppDelegateTest, AGateClosedInAnEarlierRunIsOpenAfterStart) {
    settings::touchState.write(false);
    // Reading the store again from disk makes the closed gate come from saved data, as it would in
    // a new process.
    eng::SettingsStore::instance().reloadFromDisk();
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(settings::touchState.read(true));
}

TEST_F(AppDelegateTest, BackgroundAndForegroundOnlyStopAndRestartTheFrameLoop) {
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    eng::AudioEngine::instance().playBackgroundMusic("sounds/menu.mp3", true);
    const unsigned effect = eng::AudioEngine::instance().playEffect("sounds/tap.mp3");
    // Music and an effect are already playing here. Dropping the records of their start means that
    // whatever is found later was caused by the two lifecycle calls.
    audio().clearCalls();
    events().clear();

    delegate.applicationDidEnterBackground();
    EXPECT_FALSE(eng::Director::instance().isAnimating());
    delegate.applicationWillEnterForeground();
    EXPECT_TRUE(eng::Director::instance().isAnimating());

    // Nothing at all reached the audio side, neither a pause nor a resume, so both sounds simply
    // play on.
    EXPECT_TRUE(audio().calls().empty());
    EXPECT_TRUE(events().named("music").empty());
    EXPECT_TRUE(events().named("effect").empty());
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_TRUE(audio().isEffectPlaying(effect));
}

TEST_F(AppDelegateTest, TheNativeEntryLogsUnderMainAndKeepsOneDelegate) {
    ::testing::internal::CaptureStderr();
    // Both calls fall inside the captured stretch of stderr, so a second log line from the
    // repeated start would be seen.
    AppDelegate& first = startNativeSide();
    AppDelegate& second = startNativeSide();
    const std::string written = ::testing::internal::GetCapturedStderr();
    // The same address both times: the second call returns the existing delegate.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(events().named("log").size(), 1u);
    EXPECT_TRUE(written.starts_with("main: ")) << written;
    // One newline means exactly one line was written for the two calls.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
}

}  // namespace
