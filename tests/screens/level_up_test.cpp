// The level-complete popup over a scene layer: its buttons lead through the chain, and before
// it is shown, or outside its buttons, it changes nothing.

#include <algorithm>

#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/menu.h"
#include "eng/particle_system.h"
#include "eng/platform.h"
#include "eng/scene.h"
#include "eng/sprite.h"
#include "eng/texture_cache.h"
#include "promo/exitMenu.h"
#include "screens/LevelUp.h"
#include "screens_fixture.h"
#include "settings/SettingsKeys.h"
#include "shell/GameSceneRegistry.h"

namespace {

// Every call of openPopup overwrites host_ and sceneMenu_, so after a second popup they belong to
// the newer scene only.
class LevelUpTest : public ScreensTest {
  protected:
    // The popup as a gameplay scene opens it: on its layer at z-order 20, with or without the
    // scene's button menu.
    LevelUp* openPopup(int level, bool withMenu = false) {
        eng::Scene* scene = eng::Scene::create();
        host_ = eng::Layer::create();
        scene->addChild(host_);
        sceneMenu_ = eng::Menu::create();
        host_->addChild(sceneMenu_);
        // The scene runs and one frame passes before the popup is built, so the popup is created
        // over a layer that is already on the running scene.
        run(scene);
        LevelUp* popup = LevelUp::createLevelUp(withMenu ? sceneMenu_ : nullptr, host_, level);
        host_->addChild(popup, 20);
        return popup;
    }
    // Touches count only after showLevel(); the 0.1 s of simulated time gets the popup past its
    // start, after which isTouchReady() holds and its buttons can be tapped.
    void showAndSettle(LevelUp* popup) {
        popup->showLevel();
        stepSeconds(0.1);
    }

    eng::Layer* host_ = nullptr;
    eng::Menu* sceneMenu_ = nullptr;
};

enum class Button { Home, Refresh, Next };

// One tap to try: the level the popup is opened for, the button, and the class name of the first
// screen that must be reported after the tap.
struct ButtonCase {
    int level;
    Button button;
    const char* screenBuilt;
};

class LevelUpButtonTest : public LevelUpTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(LevelUpButtonTest, LeadsToItsScene) {
    const ButtonCase& param = GetParam();
    LevelUp* popup = openPopup(param.level);
    showAndSettle(popup);
    eng::Node* button = param.button == Button::Home      ? popup->homeButton()
                        : param.button == Button::Refresh ? popup->refreshButton()
                                                          : popup->nextButton();
    ASSERT_NE(button, nullptr);
    // Screens reported so far are counted first, so built[builtBefore] is the first one the tap
    // caused: with one name already in the list, that is index 1.
    const size_t builtBefore = screensBuilt().size();
    // The probe has no callbacks. It stands for a listener the popup knows nothing about, to show
    // that leaving removes all of them and not just the popup's own.
    auto* probe = eng::EventListenerTouchOneByOne::create();
    eng::Director::instance().eventDispatcher().addEventListenerWithFixedPriority(probe, 1);

    // No frame is stepped between the tap and the checks, so the listeners must go, the
    // replacement start and the new screen be built during the delivery of the touch itself.
    tap(worldCentre(button));

    EXPECT_FALSE(probe->isRegistered()) << "every listener goes before the fade";
    EXPECT_EQ(sceneReplacements(), 1u);
    const std::vector<std::string> built = screensBuilt();
    ASSERT_GT(built.size(), builtBefore);
    EXPECT_EQ(built[builtBefore], param.screenBuilt);
    ASSERT_FALSE(effectsPlayed().empty());
    EXPECT_EQ(effectsPlayed().back(), "selection.mp3");
}

// Refresh builds the popup's own level again and Next builds the one after it. The same scene
// therefore appears twice: Next from 9 gives place 9 + 1 = 10, and Refresh on 10 gives place 10.
// Home leaves the chain for the selection screen.
INSTANTIATE_TEST_SUITE_P(
    Chain, LevelUpButtonTest,
    ::testing::Values(ButtonCase{3, Button::Refresh, "GamePlayScenceFirstClass"},
                      ButtonCase{3, Button::Next, "GamePlayScenceHairStyling"},
                      ButtonCase{9, Button::Next, "GamePlayScenceParty"},
                      ButtonCase{1, Button::Next, "GamePlayScenceItemMagazine"},
                      ButtonCase{10, Button::Refresh, "GamePlayScenceParty"},
                      ButtonCase{5, Button::Home, "GamePlaySceneSelection"}));

// The next place's pictures (here the loading overlay's, which every scene shows as it starts)
// are decoded while the popup plays; whichever way the popup leaves, the change of scene leaves
// none of them held.
TEST_P(LevelUpButtonTest, TheNextPlacesPicturesAreDecodedAheadAndNoneOutliveTheChangeOfScene) {
    const ButtonCase& param = GetParam();
    eng::TextureCache& cache = eng::TextureCache::instance();
    LevelUp* popup = openPopup(param.level);
    showAndSettle(popup);
    // Without this wait the two counts below would depend on how far the decoding had got by now.
    cache.waitForPrefetching();
    // Level 10 has no next place, so nothing is required of the counts for it here; the checks for
    // zero at the end still run for every case.
    if (param.level < 10) {
        EXPECT_GT(cache.prefetchedCount(), 0u);
        EXPECT_GT(eng::TextureCache::bytesDecodedAhead(), 0u);
    }
    eng::Node* button = param.button == Button::Home      ? popup->homeButton()
                        : param.button == Button::Refresh ? popup->refreshButton()
                                                          : popup->nextButton();
    tap(worldCentre(button));
    EXPECT_EQ(sceneReplacements(), 1u);
    EXPECT_EQ(cache.prefetchedCount(), 0u);
    EXPECT_EQ(eng::TextureCache::bytesDecodedAhead(), 0u);
}

// The class added last for a place is the one its buttons build.
int g_classRoomBuilds = 0;
// Returns a bare scene without a screen; the call is visible only through the counter, which is
// global because the builder takes no arguments.
eng::Scene* buildClassRoom() {
    ++g_classRoomBuilds;
    return eng::Scene::create();
}

TEST_F(LevelUpTest, TheSceneClassAddedLastIsTheOneBuilt) {
    g_classRoomBuilds = 0;
    // SetUp has already put a double at place 1, so this second add has something to replace.
    // Refresh on level 1 then has to reach this builder and not the double.
    ASSERT_TRUE(GameSceneRegistry::add({1, "GamePlayScenceClassRoom"}, &buildClassRoom));
    LevelUp* popup = openPopup(1);
    showAndSettle(popup);
    tap(worldCentre(popup->refreshButton()));
    EXPECT_EQ(g_classRoomBuilds, 1);
    EXPECT_EQ(sceneReplacements(), 1u);
}

TEST_F(LevelUpTest, RunSceneNumberOutsideTheChainDoesNothing) {
    LevelUp* popup = openPopup(4);
    // 0 and 11 lie just outside the chain of ten. 4000000000 does not fit a signed 32-bit int,
    // where it would become -294967296 and slip past a check that looks only for numbers above 10.
    for (unsigned number : {0u, 11u, 12u, 4000000000u}) {
        popup->runSceneNumber(number);
    }
    EXPECT_EQ(sceneReplacements(), 0u);
    // The argument is the place itself and not a step from the popup's level 4: 5 builds the fifth
    // scene. Using the same popup also shows that the refused numbers left it able to leave.
    popup->runSceneNumber(5);
    EXPECT_EQ(sceneReplacements(), 1u);
    EXPECT_EQ(screensBuilt().back(), "GamePlayScenceSpa");
}

TEST_F(LevelUpTest, AfterTheLastLevelNextIsShrunkToNothingAndLeadsNowhere) {
    LevelUp* popup = openPopup(10);
    ASSERT_NE(popup->nextButton(), nullptr);
    // The size is checked before showLevel() and again after it, because the popup's timeline
    // plays in between and could bring the button back to a visible scale.
    EXPECT_EQ(popup->nextButton()->scaleX(), 0.0f);
    EXPECT_EQ(popup->nextButton()->scaleY(), 0.0f);
    EXPECT_EQ(popup->nextButton()->boundingBox().size, eng::Size(0, 0));
    showAndSettle(popup);
    EXPECT_EQ(popup->nextButton()->scaleX(), 0.0f) << "the timeline must leave next alone";
    // The very point it shrank to: there is no level 11, so the popup keeps its listeners and
    // its other buttons still work.
    const size_t listeners = eng::Director::instance().eventDispatcher().listenerCount();
    tap(worldCentre(popup->nextButton()));
    EXPECT_EQ(sceneReplacements(), 0u);
    EXPECT_EQ(eng::Director::instance().eventDispatcher().listenerCount(), listeners);
    // Showing the popup has played sounds of its own, so the list need not be empty; what matters
    // is that the button sound is not the latest.
    EXPECT_TRUE(effectsPlayed().empty() || effectsPlayed().back() != "selection.mp3");
    tap(worldCentre(popup->homeButton()));
    EXPECT_EQ(sceneReplacements(), 1u);
}

TEST_F(LevelUpTest, ALevelNumberOutsideTheChainLeavesThePopupWorking) {
    // From level 12, Refresh would ask for place 12 and Next for 13, both past the end of the
    // chain, while Home does not depend on the level number.
    LevelUp* popup = openPopup(12);
    showAndSettle(popup);
    tap(worldCentre(popup->refreshButton()));
    tap(worldCentre(popup->nextButton()));
    EXPECT_EQ(sceneReplacements(), 0u);
    tap(worldCentre(popup->homeButton()));
    EXPECT_EQ(sceneReplacements(), 1u);
}

TEST_F(LevelUpTest, OtherLevelsKeepNext) {
    // 9 is the highest level that still has a next one, so this is the border case opposite level
    // 10.
    LevelUp* popup = openPopup(9);
    EXPECT_EQ(popup->nextButton()->scaleX(), 1.0f);
}

TEST_F(LevelUpTest, ATouchBeforeShowLevelDoesNothing) {
    LevelUp* popup = openPopup(3);
    // The popup is never shown in this test. An equal count after the taps shows that no button
    // started to leave, since leaving would have removed the listeners.
    const size_t listeners = eng::Director::instance().eventDispatcher().listenerCount();
    for (eng::Node* button : {popup->homeButton(), popup->refreshButton(), popup->nextButton()}) {
        tap(worldCentre(button));
    }
    EXPECT_FALSE(popup->isTouchReady());
    EXPECT_EQ(sceneReplacements(), 0u);
    EXPECT_EQ(eng::Director::instance().eventDispatcher().listenerCount(), listeners);
}

TEST_F(LevelUpTest, ATouchOutsideTheButtonsDoesNothingAndReachesTheSceneBelow) {
    LevelUp* popup = openPopup(3);
    int heardBelow = 0;
    auto* below = eng::EventListenerTouchOneByOne::create();
    // Returning false leaves the touch unclaimed, so this listener only counts. Hearing it at all
    // shows that the popup did not swallow the touch.
    below->onTouchBegan = [&](eng::Touch*) {
        ++heardBelow;
        return false;
    };
    eng::Director::instance().eventDispatcher().addEventListenerWithFixedPriority(below, 1);
    showAndSettle(popup);
    const size_t listeners = eng::Director::instance().eventDispatcher().listenerCount();

    // Two opposite corners and the middle of the 960 x 640 screen, all clear of the buttons. Each
    // tap sends one Began, hence the count of 3.
    for (eng::Vec2 point : {eng::Vec2(20, 20), eng::Vec2(480, 320), eng::Vec2(940, 620)}) {
        tap(point);
    }

    EXPECT_EQ(heardBelow, 3);
    EXPECT_EQ(sceneReplacements(), 0u);
    EXPECT_EQ(eng::Director::instance().eventDispatcher().listenerCount(), listeners);
}

// The exit dialog open over the popup closes the scene-touch gate: the popup's buttons, seen
// through it, take no touch until the dialog has closed and the gate opened again.
TEST_F(LevelUpTest, WithTheExitDialogOpenThePopupsButtonsDoNothing) {
    LevelUp* popup = openPopup(3);
    showAndSettle(popup);
    exitMenu* dialog = exitMenu::createExitMenu(nullptr, host_);
    host_->addChild(dialog, 100);
    stepSeconds(0.1);
    // The key is only queued here; stepping the director delivers it and gives the dialog time to
    // open. The two assertions after it make sure the gate is really closed before the buttons are
    // tried.
    eng::Director::instance().eventDispatcher().queueKey(eng::kKeyBack);
    stepSeconds(1);
    ASSERT_TRUE(dialog->isOpen());
    ASSERT_FALSE(settings::touchState.read());
    for (eng::Node* button : {popup->homeButton(), popup->refreshButton(), popup->nextButton()}) {
        tap(worldCentre(button));
    }
    EXPECT_EQ(sceneReplacements(), 0u);

    // A second Back closes the dialog and opens the gate. The Home tap that follows proves that
    // the buttons were only held back and that the earlier taps did miss for that reason.
    eng::Director::instance().eventDispatcher().queueKey(eng::kKeyBack);
    stepSeconds(1);
    ASSERT_FALSE(dialog->isOpen());
    ASSERT_TRUE(settings::touchState.read());
    tap(worldCentre(popup->homeButton()));
    EXPECT_EQ(sceneReplacements(), 1u);
}

TEST_F(LevelUpTest, ShowsTheLevelNumberAndHidesTheScenesMenu) {
    LevelUp* popup = openPopup(7, true);
    EXPECT_FALSE(sceneMenu_->isEnabled());
    EXPECT_FALSE(sceneMenu_->isVisible());
    auto* number = dynamic_cast<eng::Sprite*>(popup->background()->childByName("levelNo"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->pictureName(), "levelupNumebrs/7.png");
    EXPECT_GT(number->contentSize().width, 0.0f);
    EXPECT_EQ(popup->popupLayout()->globalZOrder(), 10.0f);
    EXPECT_EQ(popup->popupLayout()->localZOrder(), 15);
    // The emitters exist from creation but stay idle, since showLevel() has not been called here.
    for (int i = 0; i < LevelUp::kStarEmitterCount; ++i) {
        ASSERT_NE(popup->starEmitter(i), nullptr);
        EXPECT_FALSE(popup->starEmitter(i)->isActive()) << i;
    }
}

TEST_F(LevelUpTest, ShowLevelDrawsOneOrTwoStarsWithTheirBurstsAndSounds) {
    // Indexed by the number of stars drawn, so slot 0 stays unused.
    int seen[3] = {};
    // The number of stars is random. Fixed seeds make each run repeatable, and the twelve rounds
    // together must give both one star and two.
    for (long seed = 1; seed <= 12; ++seed) {
        eng::seedRandom(seed);
        // Drops the events of the round before, so the sounds and animations found below belong to
        // this popup alone.
        events_.clear();
        LevelUp* popup = openPopup(2);
        showAndSettle(popup);
        ASSERT_TRUE(popup->isTouchReady());
        const int stars = popup->starCount();
        ASSERT_TRUE(stars == 1 || stars == 2) << stars;
        ++seen[stars];
        EXPECT_TRUE(popup->starEmitter(0)->isActive());
        // Emitter i bursts when more than i stars are drawn: one star starts emitter 0, two stars
        // start 0 and 1, and emitter 2 stays idle in both cases.
        EXPECT_EQ(popup->starEmitter(1)->isActive(), stars == 2);
        EXPECT_FALSE(popup->starEmitter(2)->isActive());
        // The congratulation comes first and then one sound for each star, so two stars make three
        // sounds. The comparison checks their order as well.
        std::vector<std::string> expected = {"congratulation2.mp3", "category_0.mp3"};
        if (stars == 2) {
            expected.push_back("category_1.mp3");
        }
        EXPECT_EQ(effectsPlayed(), expected);
        const TimedEvent* star = find("anim", "name", stars == 1 ? "star1" : "star2");
        ASSERT_NE(star, nullptr);
        EXPECT_NE(find("anim", "name", "enter"), nullptr);
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
}

TEST_F(LevelUpTest, CompletingALevelWritesNoSetting) {
    LevelUp* popup = openPopup(3);
    showAndSettle(popup);
    // Writes made by the launch defaults and by opening the popup come before this mark, so the
    // loop below looks only at what the tap and the following second wrote.
    const size_t writesBefore = timed("set").size();
    tap(worldCentre(popup->nextButton()));
    stepSeconds(1.0);
    // Only the next screen's construction opens the gate again.
    std::vector<TimedEvent> writes = timed("set");
    for (size_t i = writesBefore; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].event.text("key"), "touchState");
    }
}

}  // namespace
