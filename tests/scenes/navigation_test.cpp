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

LevelUp* finishClassRoom() {
    auto* room = ScenesTest::runningScreen<GamePlayScenceClassRoom>();
    room->levelCompleteStage();
    ScenesTest::stepSeconds(3.0);
    for (eng::Node* child : room->children()) {
        if (auto* popup = dynamic_cast<LevelUp*>(child)) {
            return popup;
        }
    }
    return nullptr;
}

TEST_F(NavigationTest, TheFirstSceneButtonOfSelectionStartsTheClassRoom) {
    eng::Director::instance().runWithScene(GamePlaySceneSelection::createScene());
    stepSeconds(2.0);
    auto* selection = runningScreen<GamePlaySceneSelection>();
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(selection->sceneButton(0), nullptr);
    tap(selection->sceneButton(0));
    stepSeconds(0.6);
    EXPECT_NE(runningScreen<GamePlayScenceClassRoom>(), nullptr);
}

struct PopupButton {
    const char* name;
    eng::Node* (LevelUp::*button)() const;
    const char* leadsTo;
};

class ClassRoomPopup : public ScenesTest, public ::testing::WithParamInterface<PopupButton> {};

TEST_P(ClassRoomPopup, LeadsToItsScene) {
    start<GamePlayScenceClassRoom>();
    LevelUp* popup = finishClassRoom();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isTouchReady());
    events().clear();
    tap((popup->*GetParam().button)());
    stepSeconds(0.6);
    std::vector<std::string> built;
    for (const eng::Event& event : events().named("screen")) {
        built.push_back(event.text("name"));
    }
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built[0], GetParam().leadsTo);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ClassRoomPopup,
    ::testing::Values(PopupButton{"Refresh", &LevelUp::refreshButton, "GamePlayScenceClassRoom"},
                      PopupButton{"Next", &LevelUp::nextButton, "GamePlayScenceItemMagazine"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
