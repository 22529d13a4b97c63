// The shared frame built for every row of the settings table: which buttons and books a scene
// gets and where, before any scene's own parts are loaded.

#include <string>

#include "eng/menu.h"
#include "eng/sprite.h"
#include "scenes/GamePlayScene.h"
#include "scenes_fixture.h"

namespace {

// A scene with the frame alone.
class VariantScene : public GamePlayScene {
  public:
    // The base class needs an id, but the constructor takes no argument, so the id comes through
    // this static. It is read once, while the scene is being constructed; changing it afterwards
    // has no effect on a scene already built.
    static GamePlaySceneId next;
    VariantScene() : GamePlayScene(next) {}
    static eng::Scene* createScene() { return createSceneWithWorld<VariantScene>(); }
};
GamePlaySceneId VariantScene::next = GamePlaySceneId::ClassRoom;

// What one scene is expected to have. `cameraAt` is compared only when `camera` is not None, so
// rows without a camera button leave it empty.
struct Variant {
    const char* name;
    GamePlaySceneId id;
    bool taskBook;
    bool nextButton;
    CameraButton camera;
    eng::Vec2 cameraAt;
    eng::Vec2 home;
    eng::Vec2 soundButton;
};

class ButtonVariants : public ScenesTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(ButtonVariants, TheSceneGetsItsButtonsAndBook) {
    const Variant& variant = GetParam();
    // Must come before `start`, or the scene would be built with the id left by the row before.
    VariantScene::next = variant.id;
    auto* scene = start<VariantScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->taskBook() != nullptr, variant.taskBook);
    EXPECT_EQ(scene->nextButton() != nullptr, variant.nextButton);
    EXPECT_EQ(scene->homeButton()->position(), variant.home);
    // The sound button sits two levels below the scene, so its own position is relative to its
    // parent. Once this check holds, adding the two positions gives the place the table lists.
    EXPECT_EQ(scene->soundButton()->parent()->parent(), scene);
    EXPECT_EQ(scene->soundButton()->position() + scene->soundButton()->parent()->position(),
              variant.soundButton);
    if (variant.camera == CameraButton::None) {
        EXPECT_EQ(scene->cameraButton(), nullptr);
    } else {
        // Asserted, because the two lines after it go through the pointer.
        ASSERT_NE(scene->cameraButton(), nullptr);
        EXPECT_EQ(scene->cameraButton()->position(), variant.cameraAt);
        // A hidden camera button must still exist and stand in its place; only its visibility
        // differs from a shown one.
        EXPECT_EQ(scene->cameraButton()->isVisible(), variant.camera == CameraButton::Shown);
    }
}

// The lambda makes each row's name the end of its test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Scenes, ButtonVariants,
    ::testing::Values(
        Variant{"ClassRoom",
                GamePlaySceneId::ClassRoom,
                true,
                true,
                CameraButton::None,
                {},
                {40, 580},
                {130, 580}},
        Variant{
            "Spa", GamePlaySceneId::Spa, true, true, CameraButton::None, {}, {580, 40}, {40, 510}},
        Variant{"MakeUp",
                GamePlaySceneId::MakeUp,
                false,
                true,
                CameraButton::Shown,
                {350, 580},
                {220, 580},
                {290, 580}},
        Variant{"TailorShop",
                GamePlaySceneId::TailorShop,
                true,
                true,
                CameraButton::Hidden,
                {175.57f, 543.49f},
                {40, 60},
                {120, 60}},
        Variant{"Party",
                GamePlaySceneId::Party,
                false,
                false,
                CameraButton::Hidden,
                {180, 580},
                {60, 580},
                {110, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

// Next leads along the chain; the last scene has nowhere to go.
TEST(GamePlaySceneSettingsTable, NextLeadsAlongTheChain) {
    for (int place = 1; place <= 10; ++place) {
        // Places count from 1 and ids from 0: place 3 reads the row of id 2 and expects 4 as its
        // next scene, while place 10 reads id 9 and expects 0.
        const GamePlaySceneSettings& row = gamePlaySceneSettings(GamePlaySceneId(place - 1));
        EXPECT_EQ(row.nextScene, place == 10 ? 0u : unsigned(place + 1)) << row.className;
        const bool hasPopup = row.hasTaskBook();
        // A row with a task book carries its own place as level number; one without carries 0.
        EXPECT_EQ(row.levelNumber, hasPopup ? place : 0) << row.className;
    }
}

}  // namespace
