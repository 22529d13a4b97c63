// Where the shell screens put their parts, and the splash's own clock: the pieces a player sees
// (the black strip over the top edge, the sound button, the scene registry)
// and the steps of the start that the launch timeline does not show.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/menu.h"
#include "eng/particle_system.h"
#include "eng/sprite.h"
#include "eng/texture_cache.h"
#include "eng/ui_button.h"
#include "promo/exitMenu.h"
#include "screens/GamePlaySceneSelection.h"
#include "screens/GamePlaySceneSnapShot.h"
#include "screens/MainMenu.h"
#include "screens/Policy.h"
#include "screens/Splash.h"
#include "screens_fixture.h"
#include "shell/GameSceneRegistry.h"

namespace {

// The sprite of "black.png" among the screen's own children; null when there is none.
eng::Sprite* blackStripOf(eng::Node* screen) {
    for (eng::Node* child : screen->children()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        if (sprite != nullptr && sprite->pictureName() == "black.png") {
            return sprite;
        }
    }
    return nullptr;
}

// The screen name also becomes the suffix of the test's name, so it may hold only letters and
// digits. With withExitDialog false the dialog is not looked for, which is not the same as
// requiring that there is none.
struct StripCase {
    const char* screen;
    std::function<eng::Scene*()> createScene;
    bool withExitDialog;
};

class BlackStripTest : public ScreensTest, public ::testing::WithParamInterface<StripCase> {};

// The strip covers the band above the design area that a banner squeeze uncovers.
TEST_P(BlackStripTest, CoversTheBandAboveTheDesignArea) {
    run(GetParam().createScene());
    // The strip and the dialog are children of the screen and not of the scene, so the search
    // starts at the scene's first child.
    eng::Node* screen = runningScene()->children()[0];
    eng::Sprite* strip = blackStripOf(screen);
    ASSERT_NE(strip, nullptr);
    // With its anchor in the lower left corner and its position at y = 640, the strip starts
    // exactly at the top edge of the design area and grows upwards from there.
    EXPECT_EQ(strip->anchorPoint(), eng::Vec2(0, 0));
    EXPECT_FLOAT_EQ(strip->scaleX(), 9.8f);
    EXPECT_FLOAT_EQ(strip->scaleY(), 10.0f);
    EXPECT_EQ(strip->position(), eng::Vec2(0, 640));
    EXPECT_EQ(strip->localZOrder(), 20);
    // The scale alone does not prove that the strip is wide enough. Starting at x = 0 and scaled
    // by 9.8, the picture itself must be at least 960 / 9.8, about 98 units wide, to reach the
    // right edge.
    const eng::Rect box = strip->boundingBox();
    EXPECT_LE(box.origin.x, 0.0f);
    EXPECT_GE(box.origin.x + box.size.width, 960.0f) << "the strip spans the whole width";
    if (GetParam().withExitDialog) {
        exitMenu* dialog = childOfClass<exitMenu>(screen);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->localZOrder(), 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, BlackStripTest,
    ::testing::Values(StripCase{"Selection", &GamePlaySceneSelection::createScene, true},
                      StripCase{"SnapShot", &GamePlaySceneSnapShot::createScene, true},
                      StripCase{"MainMenu", &MainMenu::createScene, false}),
    [](const ::testing::TestParamInfo<StripCase>& info) { return info.param.screen; });

using ScreenPartsTest = ScreensTest;

TEST_F(ScreenPartsTest, SelectionPutsItsButtonsMapAndEmitterInPlace) {
    run(GamePlaySceneSelection::createScene());
    auto* screen = runningScreen<GamePlaySceneSelection>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->homeButton()->position(), eng::Vec2(780, 60));
    EXPECT_EQ(screen->nextButton()->position(), eng::Vec2(880, 60));
    EXPECT_EQ(screen->buttonMenu()->localZOrder(), 4);
    EXPECT_EQ(screen->buttonMenu()->position(), eng::Vec2(0, 0));
    ASSERT_NE(screen->soundButton(), nullptr);
    EXPECT_EQ(screen->soundButton()->position(), eng::Vec2(900, 60));
    EXPECT_EQ(screen->mapLayout()->localZOrder(), 1);
    EXPECT_EQ(screen->mapLayout()->position(), eng::Vec2(480, 320));
    EXPECT_EQ(screen->mapLayout()->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(screen->touchEmitter()->localZOrder(), 5);
    // An endless duration means the emitter does not run out by itself while the player stays on
    // the map.
    EXPECT_EQ(screen->touchEmitter()->duration(), eng::ParticleSystem::kEndless);
    // Every part a player is asked to touch is on screen.
    for (int index = 0; index < GamePlaySceneSelection::kSceneButtonCount; ++index) {
        // The centre is compared in world coordinates, because a button's own position counts from
        // its parent, which need not start at the screen's corner. The index counts from 0 and the
        // label in the message from 1, so index 0 is reported as btn1.
        const eng::Vec2 centre = worldCentre(screen->sceneButton(index));
        EXPECT_TRUE(eng::Rect(0, 0, 960, 640).containsPoint(centre)) << "btn" << index + 1;
    }
}

TEST_F(ScreenPartsTest, ThePhotoScreensButtonsSitWhereTheyPulse) {
    run(GamePlaySceneSnapShot::createScene());
    auto* screen = runningScreen<GamePlaySceneSnapShot>();
    ASSERT_NE(screen, nullptr);
    // The three buttons share x = 120 and stand 140 apart: 220, 80 and -60. The replay button
    // therefore has its position below the bottom edge of the design area.
    EXPECT_EQ(screen->homeButton()->position(), eng::Vec2(120, 220));
    EXPECT_EQ(screen->saveButton()->position(), eng::Vec2(120, 80));
    EXPECT_EQ(screen->replayButton()->position(), eng::Vec2(120, -60));
    EXPECT_EQ(screen->buttonMenu()->localZOrder(), 5);
    EXPECT_EQ(screen->buttonMenu()->position(), eng::Vec2(0, 0));
    EXPECT_EQ(screen->photo()->localZOrder(), 0);
    EXPECT_EQ(screen->photo()->anchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(screen->homeButton()->normalImage()->pictureName(), "home.png");
    EXPECT_EQ(screen->saveButton()->normalImage()->pictureName(), "save.png");
}

TEST_F(ScreenPartsTest, TheMainMenusSoundButtonSitsBesidePlay) {
    run(MainMenu::createScene());
    auto* screen = runningScreen<MainMenu>();
    ASSERT_NE(screen, nullptr);
    // An empty list here shows that the screen was built without one "missing" event, so the parts
    // checked below are not judged on a half-built screen.
    EXPECT_TRUE(timed("missing").empty());
    ASSERT_NE(screen->soundButton(), nullptr);
    EXPECT_EQ(screen->soundButton()->position(), eng::Vec2(750, 60));
    EXPECT_EQ(screen->touchBurst()->localZOrder(), 6);
    EXPECT_EQ(screen->mainLayout()->localZOrder(), 0);
}

// --- the scene registry
// ---------------------------------------------------------------------

using SceneRegistryTest = ScreensTest;

// Before registerGamePlayScenes() has run, or after a test cleared it, a place builds nothing.
TEST_F(SceneRegistryTest, APlaceWithoutItsSceneClassBuildsNothingAndSaysSo) {
    // SetUp has filled all ten places with doubles, so the registry must be cleared before a place
    // can be empty.
    GameSceneRegistry::clear();
    EXPECT_EQ(GameSceneRegistry::createScene(4), nullptr);
    // A null scene alone would not tell anyone which place was left out, so the log line with its
    // number is part of what is expected.
    const std::vector<std::string> lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "scene registry: no scene class is added for place 4"),
              lines.end());
    EXPECT_EQ(GameSceneRegistry::entry(4), nullptr);
}

TEST_F(SceneRegistryTest, OnlyThePlacesOfTheChainCanBeFilled) {
    GameSceneRegistry::clear();
    // The builders passed here work, so only the place number can be the reason for the refusal.
    // 11 and 0 are the nearest numbers on either side of the chain.
    EXPECT_FALSE(
        GameSceneRegistry::add({11, "GamePlayScenceNowhere"}, [] { return eng::Scene::create(); }));
    EXPECT_FALSE(
        GameSceneRegistry::add({0, "GamePlayScenceNowhere"}, [] { return eng::Scene::create(); }));
    const std::vector<std::string> lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "scene registry: \"GamePlayScenceNowhere\" at place 11 is outside the "
                        "chain of 10"),
              lines.end());
    // A refused add must leave nothing behind, and asking for the same places afterwards must give
    // null and not some neighbouring scene.
    EXPECT_TRUE(GameSceneRegistry::entries().empty());
    EXPECT_EQ(GameSceneRegistry::createScene(0), nullptr);
    EXPECT_EQ(GameSceneRegistry::createScene(11), nullptr);
}

// A second add for a place replaces the first; the places stay in chain order.
TEST_F(SceneRegistryTest, PlacesStayInChainOrderAndASecondAddReplaces) {
    GameSceneRegistry::clear();
    auto scene = [] { return eng::Scene::create(); };
    // Added as 7, 2, 7 on purpose: an append-only list would hold three entries in that order,
    // while the registry must hold two, sorted by place as 2 and 7, with the later name at 7.
    ASSERT_TRUE(GameSceneRegistry::add({7, "Seventh"}, scene));
    ASSERT_TRUE(GameSceneRegistry::add({2, "Second"}, scene));
    ASSERT_TRUE(GameSceneRegistry::add({7, "SeventhAgain"}, scene));
    ASSERT_EQ(GameSceneRegistry::entries().size(), 2u);
    EXPECT_EQ(GameSceneRegistry::entries()[0].className, "Second");
    EXPECT_EQ(GameSceneRegistry::entries()[1].className, "SeventhAgain");
    // Lookup goes by place number and not by index: the registry has only two entries, yet place 7
    // finds its builder.
    EXPECT_NE(GameSceneRegistry::createScene(7), nullptr);
}

// --- the start screen and the splash
// ----------------------------------------------------------------

using StartTest = ScreensTest;

TEST_F(StartTest, TheStartScreenEmptiesTheTextureCache) {
    // Something has to be in the cache first, or the check for an empty one would pass without the
    // start screen doing anything.
    ASSERT_NE(eng::TextureCache::instance().add("home.png"), nullptr);
    ASSERT_GT(eng::TextureCache::instance().size(), 0u);
    // The screen is only created and never run, so the cache must already be emptied while it is
    // being created.
    ASSERT_NE(Policy::create(), nullptr);
    EXPECT_EQ(eng::TextureCache::instance().size(), 0u);
}

TEST_F(StartTest, TheSplashBurstsWithItsSoundOneSecondAfterTheLogoStarts) {
    run(Splash::createScene());
    auto* splash = runningScreen<Splash>();
    ASSERT_NE(splash, nullptr);
    eng::ParticleSystem* podium = splash->podiumEmitter();
    EXPECT_EQ(podium->position(), eng::Vec2(480, 270));
    EXPECT_EQ(podium->localZOrder(), 6);
    EXPECT_EQ(splash->logoLayout()->position(), eng::Vec2(480, 320));
    EXPECT_EQ(splash->logoLayout()->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(splash->logoLayout()->localZOrder(), 0);
    EXPECT_NE(find("anim", "name", "timeLineSN"), nullptr);
    EXPECT_FALSE(podium->isActive()) << "nothing is emitted before the burst";
    EXPECT_TRUE(effectsPlayed().empty());

    // The two steps stand on either side of the one second mark: at 0.9 s nothing may have
    // happened, and by 1.1 s the burst and its sound must both be there.
    stepSeconds(0.9);
    EXPECT_FALSE(podium->isActive());
    stepSeconds(0.2);
    EXPECT_TRUE(podium->isActive());
    // Comparing the whole list also shows that the sound was played once and that no other effect
    // came before it.
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"allPubSounds/tavvik.mp3"});
}

TEST_F(StartTest, LoadNextSceneLeavesOnceAndTakesEveryListenerAlong) {
    run(Splash::createScene());
    auto* splash = runningScreen<Splash>();
    ASSERT_NE(splash, nullptr);
    // The second call comes while the splash is already leaving and must be ignored. The log line,
    // written once for the two calls, is the evidence.
    splash->loadNextScene();
    splash->loadNextScene();
    EXPECT_TRUE(splash->isLeaving());
    const std::vector<std::string> lines = logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "load next scene crash"), 1);

    // Held by the test too: the dispatcher frees the listener when the splash removes it.
    auto* probe = eng::EventListenerTouchOneByOne::create();
    probe->retain();
    eng::Director::instance().eventDispatcher().addEventListenerWithFixedPriority(probe, 1);
    // Leaving is delayed by about a second. At 0.9 s the scene and the listeners are still in
    // place; by 1.1 s the scene is being replaced and the probe is gone from the dispatcher.
    stepSeconds(0.9);
    EXPECT_EQ(sceneReplacements(), 0u);
    EXPECT_TRUE(probe->isRegistered());
    stepSeconds(0.2);
    EXPECT_EQ(sceneReplacements(), 1u);
    EXPECT_FALSE(probe->isRegistered());
    // Balances the retain above and has to come after the last look at the probe.
    probe->release();

    // The splash's own 5 s timer comes later and changes nothing.
    stepSeconds(5.0);
    EXPECT_EQ(sceneReplacements(), 1u);
    const std::vector<std::string> later = logLines();
    EXPECT_EQ(std::count(later.begin(), later.end(), "load next scene crash"), 1);
}

}  // namespace
