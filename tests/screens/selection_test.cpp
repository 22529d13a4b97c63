// Scene selection: every scene button starts its scene from the first visit, one choice only,
// nothing while the scene-touch gate is closed; home leads to the main menu.

#include <algorithm>
#include <string>

#include "eng/director.h"
#include "eng/menu.h"
#include "eng/particle_system.h"
#include "eng/timeline.h"
#include "eng/ui_button.h"
#include "promo/exitMenu.h"
#include "scene_doubles.h"
#include "screens/GamePlaySceneSelection.h"
#include "screens/MainMenu.h"
#include "screens_fixture.h"
#include "settings/SettingsKeys.h"
#include "shell/GameSceneRegistry.h"

namespace {

// Fixture for the scene selection screen. The helpers read what the engine recorded while a test
// ran, so a test acts first and then asks about events, log lines and started scenes.
class SelectionTest : public ScreensTest {
  protected:
    // Clears the recorded events once the screen is running, so later counts cover only what the
    // test itself causes. A test that needs the events of the screen's own start must call run()
    // itself.
    GamePlaySceneSelection* openScreen() {
        run(GamePlaySceneSelection::createScene());
        events_.clear();
        return runningScreen<GamePlaySceneSelection>();
    }
    // Counts the recorded animation events that carry exactly this name. The same name can be
    // played on several nodes, so the result may be above one.
    size_t animsNamed(std::string_view name) const {
        const std::vector<TimedEvent> anims = timed("anim");
        return size_t(std::count_if(anims.begin(), anims.end(), [&](const TimedEvent& anim) {
            return anim.event.text("name") == name;
        }));
    }
    // Compares whole lines, so a line that merely contains the text does not count.
    bool logged(std::string_view line) const {
        const std::vector<std::string> lines = logLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// The parameter is the button's index, counted from 0, while button names and scene numbers count
// from 1.
class SelectionButtonTest : public SelectionTest, public ::testing::WithParamInterface<int> {};

// Button "btn" + k starts the k-th scene of the chain.
constexpr const char* kSceneOfButton[GamePlaySceneSelection::kSceneButtonCount] = {
    "GamePlayScenceClassRoom",   "GamePlayScenceItemMagazine", "GamePlayScenceFirstClass",
    "GamePlayScenceHairStyling", "GamePlayScenceSpa",          "GamePlayScenceMakeUp",
    "GamePlayScenceTailorShop",  "GamePlayScenceShoeaMaking",  "GamePlayScenceJewelleryMaking",
    "GamePlayScenceParty"};

TEST_P(SelectionButtonTest, StartsItsSceneOnTheFirstVisit) {
    const int index = GetParam();
    GamePlaySceneSelection* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    eng::UiButton* button = screen->sceneButton(index);
    // The failure message uses the button's own name: index 0 is btn1 and index 9 is btn10.
    ASSERT_NE(button, nullptr) << "btn" << index + 1;

    // A touch that merely begins on the button is enough.
    touch(eng::TouchPhase::Began, worldCentre(button));

    EXPECT_EQ(screen->selectedIndex(), index);
    EXPECT_TRUE(screen->isBusy());
    EXPECT_TRUE(logged("touch is working"));
    // The button's own position, not its world centre: the log line and the particle emitter both
    // have to show this point.
    const eng::Vec2 at = button->position();
    char position[80];
    // The text must equal the screen's log line to the character; %f always writes six decimals,
    // so 12.5 becomes 12.500000.
    std::snprintf(position, sizeof position, "position x = %f, y = %f", at.x, at.y);
    EXPECT_TRUE(logged(position)) << position;
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"sounds/selection.mp3"});
    EXPECT_TRUE(screen->touchEmitter()->isActive());
    EXPECT_EQ(screen->touchEmitter()->position(), at);
    EXPECT_FALSE(screen->buttonMenu()->isEnabled());
    // No frame has been stepped since the touch, so the next scene is built and handed over inside
    // the touch handler itself.
    EXPECT_EQ(sceneReplacements(), 1u);
    EXPECT_EQ(screensBuilt(), std::vector<std::string>{kSceneOfButton[index]});

    // Long enough for the transition to end, after which the new scene counts as the running one.
    stepSeconds(0.6);
    SceneDouble* started = runningScreen<SceneDouble>();
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->standsFor().className, kSceneOfButton[index]);
    // Scene numbers start at 1, so index 4 must have started scene 5.
    EXPECT_EQ(started->standsFor().number, unsigned(index) + 1);
}

// Range leaves out its end, so the indices are 0 to 9, one for each entry of kSceneOfButton.
INSTANTIATE_TEST_SUITE_P(EveryButton, SelectionButtonTest, ::testing::Range(0, 10));

TEST_F(SelectionTest, ASecondButtonDuringTheFadeChangesNothing) {
    GamePlaySceneSelection* screen = openScreen();
    tap(worldCentre(screen->sceneButton(2)));
    ASSERT_EQ(sceneReplacements(), 1u);
    // Remembered after the first tap, so the scene that tap built is already included and any
    // growth comes from the later taps.
    const size_t built = screensBuilt().size();

    // Button 2 is tapped again along with two others, so repeating the same choice is covered too.
    // A frame passes after each tap, which spreads the taps over the running transition.
    for (int other : {6, 2, 9}) {
        tap(worldCentre(screen->sceneButton(other)));
        eng::Director::instance().stepFrame();
    }

    EXPECT_EQ(sceneReplacements(), 1u);
    EXPECT_EQ(screensBuilt().size(), built);
    // Once the screen is busy even the index stays put, unlike with a closed gate, where each tap
    // still overwrites it.
    EXPECT_EQ(screen->selectedIndex(), 2);
    stepSeconds(0.6);
    ASSERT_NE(runningScreen<SceneDouble>(), nullptr);
    EXPECT_EQ(runningScreen<SceneDouble>()->standsFor().number, 3u);
}

TEST_F(SelectionTest, WithTheGateClosedAButtonRecordsItsIndexAndStartsNothing) {
    GamePlaySceneSelection* screen = openScreen();
    // The gate closes after the screen was built, so the test passes only if the buttons read the
    // setting at the moment of the tap.
    settings::touchState.write(false);

    tap(worldCentre(screen->sceneButton(4)));
    tap(worldCentre(screen->sceneButton(7)));

    // The later tap wins: 4 is recorded first and then replaced by 7.
    EXPECT_EQ(screen->selectedIndex(), 7);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(sceneReplacements(), 0u);
    EXPECT_FALSE(logged("touch is working"));
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_TRUE(screen->buttonMenu()->isEnabled());

    // Opened again, the same screen still works.
    settings::touchState.write(true);
    tap(worldCentre(screen->sceneButton(4)));
    // Exactly one replacement: the two taps made while the gate was closed were dropped, not kept
    // for later.
    EXPECT_EQ(sceneReplacements(), 1u);
    EXPECT_EQ(screensBuilt().back(), "GamePlayScenceSpa");
}

TEST_F(SelectionTest, WhileTheExitDialogIsOpenAButtonStartsNothing) {
    GamePlaySceneSelection* screen = openScreen();
    // The dialog is a child of the screen before any key is pressed; the back key opens this one
    // instead of creating it.
    exitMenu* dialog = childOfClass<exitMenu>(screen);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->localZOrder(), 100);

    eng::Director::instance().eventDispatcher().dispatchKey(eng::kKeyBack, true);
    ASSERT_TRUE(dialog->isOpen());
    EXPECT_FALSE(screen->buttonMenu()->isEnabled());
    tap(worldCentre(screen->sceneButton(1)));

    // The index is recorded although the button menu is disabled, so the tap does reach the scene
    // button and only the start is held back.
    EXPECT_EQ(screen->selectedIndex(), 1);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(sceneReplacements(), 0u);
}

TEST_F(SelectionTest, AnAddedSceneClassIsStartedByItsButton) {
    // Static storage lets the builder below use the counter without capturing it.
    static int partyBuilds = 0;
    // A static keeps its value when the tests are repeated within one process, so it is set back
    // to zero here.
    partyBuilds = 0;
    // Number 10 belongs to the button with index 9. The class has to be registered before the tap,
    // because the tap is what looks up and builds the scene.
    GameSceneRegistry::add({10, "GamePlayScenceParty"}, [] {
        ++partyBuilds;
        return eng::Scene::create();
    });
    GamePlaySceneSelection* screen = openScreen();
    tap(worldCentre(screen->sceneButton(9)));
    EXPECT_EQ(partyBuilds, 1);
    EXPECT_EQ(sceneReplacements(), 1u);
}

TEST_F(SelectionTest, HomeLeadsToTheMainMenu) {
    GamePlaySceneSelection* screen = openScreen();
    tap(worldCentre(screen->homeButton()));

    EXPECT_FALSE(screen->homeButton()->isEnabled());
    // The order matters: everything is silenced first and the selection sound starts afterwards,
    // or it would be cut off as well.
    const std::vector<TimedEvent> effects = timed("effect");
    ASSERT_GE(effects.size(), 2u);
    EXPECT_EQ(effects[0].event.text("op"), "stopAll");
    EXPECT_EQ(effects[1].event.text("path"), "sounds/selection.mp3");
    EXPECT_EQ(screen->runningActionCount(), 0u) << "the intro stops with home";
    EXPECT_EQ(sceneReplacements(), 1u);
    // Building the main menu brings mainAd with it, in this order, yet only one scene replacement
    // takes place.
    EXPECT_EQ(screensBuilt(), (std::vector<std::string>{"MainMenu", "mainAd"}));
    stepSeconds(0.6);
    EXPECT_NE(runningScreen<MainMenu>(), nullptr);
}

TEST_F(SelectionTest, TheMapComesAliveAndNextIsNeverShown) {
    // openScreen() is avoided here because it would throw away the animation events recorded while
    // the screen starts.
    run(GamePlaySceneSelection::createScene());
    GamePlaySceneSelection* screen = runningScreen<GamePlaySceneSelection>();
    ASSERT_NE(screen, nullptr);
    for (int index = 0; index < GamePlaySceneSelection::kSceneButtonCount; ++index) {
        EXPECT_NE(screen->sceneButton(index), nullptr) << "btn" << index + 1;
    }
    EXPECT_EQ(animsNamed("HandAni"), 1u);
    EXPECT_EQ(animsNamed("MoveShip"), 2u);
    EXPECT_EQ(animsNamed("TreeAnimation"), 5u);
    EXPECT_EQ(animsNamed("TreeAni"), 5u);
    EXPECT_EQ(animsNamed("Thing1"), 7u);
    EXPECT_TRUE(timed("missing").empty());
    EXPECT_FALSE(screen->touchEmitter()->isActive());
    EXPECT_FALSE(screen->mapTimeline()->isPlaying());

    // The intro: 1 s, then the badges come in; 3.2 s later the glows pulse for good.
    const double built = eng::Director::instance().simulatedTime();
    // Both moments lie inside this span: the badges at 1.0 s and the glows at 1.0 + 3.2 = 4.2 s.
    stepSeconds(4.5);
    const TimedEvent* coming = find("anim", "name", "Nocoming");
    const TimedEvent* glow = find("anim", "name", "NoGlow");
    ASSERT_NE(coming, nullptr);
    ASSERT_NE(glow, nullptr);
    EXPECT_NEAR(coming->time - built, 1.0, 0.07);
    // Measured from the badges, not from the start, so a small delay of the first event does not
    // add to the second.
    EXPECT_NEAR(glow->time - coming->time, 3.2, 0.07);
    EXPECT_TRUE(std::get<bool>(*glow->event.field("loop")));
    EXPECT_FALSE(screen->nextButton()->isVisible());
}

}  // namespace
