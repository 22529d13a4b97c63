// Scene selection's buttons and the chain reach the scenes built so far (the item magazine, the
// hair styling scene, ...), and their level-complete popups lead on to the scene after each.

#include <string>
#include <vector>

#include "eng/ui_button.h"
#include "scenes/GamePlayScene.h"
#include "scenes_fixture.h"
#include "screens/GamePlaySceneSelection.h"
#include "screens/LevelUp.h"

namespace {

// Checks the way from scene selection into a gameplay scene and on through its level-complete
// popup, once for each row of a table. A row gives the button to tap, the class that should open
// and the class that should follow. Both taps are judged by the first "screen" event recorded
// after them, so the event log is emptied before each tap.
struct Place {
    const char* name;
    int button;  // scene selection's button index, 0 for the first
    const char* className;
    const char* nextClassName;
};

class SalonSpaNavigation : public ScenesTest, public ::testing::WithParamInterface<Place> {
  protected:
    // Gives the names in the order they were recorded since the last clear, so the first entry is
    // the first screen built after a tap.
    std::vector<std::string> screensBuilt() const {
        std::vector<std::string> built;
        for (const eng::Event& event : recorder_->named("screen")) {
            built.push_back(event.text("name"));
        }
        return built;
    }
};

TEST_P(SalonSpaNavigation, SelectionReachesTheSceneWhosePopupLeadsOn) {
    eng::Director::instance().runWithScene(GamePlaySceneSelection::createScene());
    stepFrame();
    auto* selection = runningScreen<GamePlaySceneSelection>();
    ASSERT_NE(selection, nullptr);
    // Drops what starting the selection recorded; otherwise the first entry could be a screen from
    // before the tap.
    events().clear();
    const int64_t chosen = tapAt(selection->sceneButton(GetParam().button));
    expectOnFrame(chosen, framesOf(0.5),
                  [] { return !eng::Director::instance().isInTransition(); });
    // Stops the test here when nothing was built, since reading entry 0 of an empty list is
    // undefined.
    ASSERT_FALSE(screensBuilt().empty());
    EXPECT_EQ(screensBuilt()[0], GetParam().className);
    auto* scene = runningScreen<GamePlayScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->sceneSettings().className, GetParam().className);

    // Completes the level directly, so the row needs none of the scene's own play.
    scene->levelCompleteStage();
    const int64_t opened = frame();
    LevelUp* popup = popupOf(scene);
    ASSERT_NE(popup, nullptr);
    // The popup takes touches one frame after opening, and the tap on its next button has to wait
    // for that.
    ASSERT_TRUE(expectOnFrame(opened, 1, [&] { return popup->isTouchReady(); }));
    // Without this second clear, entry 0 would still be the scene opened from the selection.
    events().clear();
    const int64_t next = tapAt(popup->nextButton());
    expectOnFrame(next, framesOf(0.5), [] { return !eng::Director::instance().isInTransition(); });
    ASSERT_FALSE(screensBuilt().empty());
    EXPECT_EQ(screensBuilt()[0], GetParam().nextClassName);
}

// The rows form a chain: each next class is the class of the row below, as ItemMagazine leads to
// GamePlayScenceFirstClass, which button 2 opens. The name also becomes part of the test's name,
// so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Scenes, SalonSpaNavigation,
    ::testing::Values(
        Place{"ItemMagazine", 1, "GamePlayScenceItemMagazine", "GamePlayScenceFirstClass"},
        Place{"FirstClass", 2, "GamePlayScenceFirstClass", "GamePlayScenceHairStyling"},
        Place{"HairStyling", 3, "GamePlayScenceHairStyling", "GamePlayScenceSpa"},
        Place{"Spa", 4, "GamePlayScenceSpa", "GamePlayScenceMakeUp"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
