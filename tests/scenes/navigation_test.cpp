// Scene selection's buttons start their scenes, and each scene's level-complete popup leads to the
// same scene again (refresh) and to the next one of the chain.

#include <string>
#include <vector>

#include "eng/ui_button.h"
#include "scenes/GamePlayScenceClassRoom.h"
#include "scenes_fixture.h"
#include "shell/GamePlaySceneSelection.h"
#include "shell/LevelUp.h"
#include "shell/PlaceholderScene.h"

namespace {

using NavigationTest = ScenesTest;

// The running scene's end, with its popup ready for touches.
LevelUp* finishScene() {
    auto* scene = ScenesTest::runningScreen<GamePlayScene>();
    scene->levelCompleteStage();
    ScenesTest::stepSeconds(3.0);
    return ScenesTest::popupOf(scene);
}

// The name of the first screen built from now on.
std::string firstScreenBuilt(eng::EventRecorder& events) {
    const std::vector<eng::Event> built = events.named("screen");
    return built.empty() ? "" : built[0].text("name");
}

struct SelectionButton {
    unsigned index;
    const char* startsScene;
};

class SelectionButtons : public ScenesTest,
                         public ::testing::WithParamInterface<SelectionButton> {};

TEST_P(SelectionButtons, StartTheirScene) {
    eng::Director::instance().runWithScene(GamePlaySceneSelection::createScene());
    stepSeconds(2.0);
    auto* selection = runningScreen<GamePlaySceneSelection>();
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(selection->sceneButton(GetParam().index), nullptr);
    events().clear();
    tap(selection->sceneButton(GetParam().index));
    stepSeconds(0.6);
    EXPECT_EQ(firstScreenBuilt(events()), GetParam().startsScene);
    EXPECT_EQ(runningScreen<PlaceholderScene>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SelectionButtons,
                         ::testing::Values(SelectionButton{0, "GamePlayScenceClassRoom"},
                                           SelectionButton{1, "GamePlayScenceItemMagazine"}),
                         [](const auto& info) { return std::string(info.param.startsScene); });

struct PopupButton {
    const char* name;
    unsigned scene;
    eng::Node* (LevelUp::*button)() const;
    const char* leadsTo;
};

class ScenePopup : public ScenesTest, public ::testing::WithParamInterface<PopupButton> {};

TEST_P(ScenePopup, LeadsToItsScene) {
    eng::Director::instance().runWithScene(GameSceneRegistry::createScene(GetParam().scene));
    LevelUp* popup = finishScene();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isTouchReady());
    events().clear();
    tap((popup->*GetParam().button)());
    stepSeconds(0.6);
    EXPECT_EQ(firstScreenBuilt(events()), GetParam().leadsTo);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ScenePopup,
    ::testing::Values(
        PopupButton{"ClassRoomRefresh", 1, &LevelUp::refreshButton, "GamePlayScenceClassRoom"},
        PopupButton{"ClassRoomNext", 1, &LevelUp::nextButton, "GamePlayScenceItemMagazine"},
        PopupButton{"ItemMagazineRefresh", 2, &LevelUp::refreshButton,
                    "GamePlayScenceItemMagazine"},
        PopupButton{"ItemMagazineNext", 2, &LevelUp::nextButton, "GamePlayScenceFirstClass"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
