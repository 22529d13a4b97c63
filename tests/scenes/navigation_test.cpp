// The classroom is reached from scene selection and from its own level-complete popup, and the
// popup's next leads on to the item magazine.

#include <string>
#include <vector>

#include "eng/ui_button.h"
#include "scenes/GamePlayScenceClassRoom.h"
#include "scenes_fixture.h"
#include "screens/GamePlaySceneSelection.h"
#include "screens/LevelUp.h"

namespace {

using NavigationTest = ScenesTest;

// Checks which scene follows a button, first from scene selection and then from the classroom's
// popup. The popup is opened by calling the classroom's completion directly, so that screen has to
// be running already, and is handed back once it takes touches. The button tests note the frame
// between press and release and expect the 0.5-second fade to end 15 frames after it.
LevelUp* finishClassRoom() {
    auto* room = ScenesTest::runningScreen<GamePlayScenceClassRoom>();
    room->levelCompleteStage();
    LevelUp* popup = ScenesTest::popupOf(room);
    const int64_t opened = ScenesTest::frame();
    // Its stars, and its touch, come on the frame after it opens.
    ScenesTest::expectOnFrame(opened, 1, [&] { return popup != nullptr && popup->isTouchReady(); });
    return popup;
}

TEST_F(NavigationTest, TheFirstSceneButtonOfSelectionStartsTheClassRoom) {
    eng::Director::instance().runWithScene(GamePlaySceneSelection::createScene());
    stepFrame();
    auto* selection = runningScreen<GamePlaySceneSelection>();
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(selection->sceneButton(0), nullptr);
    press(centre(selection->sceneButton(0)));
    const int64_t pressed = frame();
    release(centre(selection->sceneButton(0)));
    expectOnFrame(pressed, framesOf(0.5),
                  [] { return !eng::Director::instance().isInTransition(); });
    EXPECT_NE(runningScreen<GamePlayScenceClassRoom>(), nullptr);
}

struct PopupButton {
    const char* name;
    // A pointer to the getter lets one test body serve both buttons; it is called on the popup
    // that the test itself opened.
    eng::Node* (LevelUp::*button)() const;
    const char* leadsTo;
};

class ClassRoomPopup : public ScenesTest, public ::testing::WithParamInterface<PopupButton> {};

TEST_P(ClassRoomPopup, LeadsToItsScene) {
    start<GamePlayScenceClassRoom>();
    LevelUp* popup = finishClassRoom();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isTouchReady());
    // Building the classroom may have left its own events, so they are dropped here and built[0]
    // below is the first screen the button led to.
    events().clear();
    press(centre((popup->*GetParam().button)()));
    const int64_t pressed = frame();
    release(centre((popup->*GetParam().button)()));
    expectOnFrame(pressed, framesOf(0.5),
                  [] { return !eng::Director::instance().isInTransition(); });
    std::vector<std::string> built;
    for (const eng::Event& event : events().named("screen")) {
        built.push_back(event.text("name"));
    }
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built[0], GetParam().leadsTo);
}

// The name becomes the end of the test's name, as in LeadsToItsScene/Refresh, so it has to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ClassRoomPopup,
    ::testing::Values(PopupButton{"Refresh", &LevelUp::refreshButton, "GamePlayScenceClassRoom"},
                      PopupButton{"Next", &LevelUp::nextButton, "GamePlayScenceItemMagazine"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
