// The photo screen on real pixels: the party's picture fills the window, save captures it again
// without the buttons and hands it to the Java side once, home leads to the main menu.

#include <filesystem>
#include <memory>
#include <vector>

#include "bridge/JavaSide.h"
#include "eng/background_work.h"
#include "eng/capture.h"
#include "eng/director.h"
#include "eng/gl_context.h"
#include "eng/menu.h"
#include "eng/renderer.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "promo/exitMenu.h"
#include "screens/GamePlaySceneSnapShot.h"
#include "screens/MainMenu.h"
#include "screens_fixture.h"
#include "support/photo_stage.h"

namespace fs = std::filesystem;

namespace {

constexpr eng::Color4B kPhotoColour{20, 160, 140, 255};
constexpr const char* kSavePhotoMessage = R"({"calling_method_name":"savePhoto"})";

class SnapShotTest : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ASSERT_TRUE(stage_.begin((fs::path(dataDir_) / "gallery").string(), dataDir_))
            << "no headless EGL context or no Java side";

        // What the party captured: half the window, so it has to be stretched to fill it.
        const std::vector<uint8_t> pixels = solid(480, 320, kPhotoColour);
        ASSERT_TRUE(eng::writePng(photoPath(), 480, 320, pixels.data()));
    }
    void TearDown() override {
        ScreensTest::TearDown();
        stage_.end();
    }

    static std::vector<uint8_t> solid(int width, int height, eng::Color4B colour) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < width * height; ++i) {
            rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
        }
        return rgba;
    }
    std::string photoPath() const { return (fs::path(dataDir_) / "GalleryImageName.png").string(); }

    GamePlaySceneSnapShot* openScreen() {
        run(GamePlaySceneSnapShot::createScene());
        return runningScreen<GamePlaySceneSnapShot>();
    }
    // The pixel of the picture file at design point (x, y) (the file is stored top row first).
    eng::Color4B pictureAt(int x, int y) {
        eng::Texture* picture = eng::Texture::createFromPngFile(photoPath());
        EXPECT_NE(picture, nullptr);
        return picture == nullptr ? eng::Color4B{} : picture->pixelAt(x, 639 - y);
    }
    size_t captures() const { return timed("capture").size(); }
    size_t galleryPictures() const {
        const fs::path gallery = fs::path(dataDir_) / "gallery";
        return fs::exists(gallery) ? size_t(std::distance(fs::directory_iterator(gallery),
                                                          fs::directory_iterator()))
                                   : 0;
    }

    testing_support::PhotoStage stage_;
};

TEST_F(SnapShotTest, ThePhotoFillsTheWindowBehindPulsingButtons) {
    GamePlaySceneSnapShot* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(screen->photo()->scaleX(), 2.0f);
    EXPECT_FLOAT_EQ(screen->photo()->scaleY(), 2.0f);
    EXPECT_EQ(screen->photo()->boundingBox(), eng::Rect(0, 0, 960, 640));
    EXPECT_FALSE(screen->replayButton()->isVisible());
    for (eng::MenuItemImage* button :
         {screen->homeButton(), screen->saveButton(), screen->replayButton()}) {
        EXPECT_EQ(button->runningActionCount(), 1u);
    }
    // A pulse is under way 0.45 s in: past the first wait, growing.
    stepSeconds(0.45);
    EXPECT_GT(screen->homeButton()->scaleX(), 1.0f);
}

TEST_F(SnapShotTest, SaveCapturesThePhotoWithoutTheButtonsAndSendsSavePhotoOnce) {
    GamePlaySceneSnapShot* screen = openScreen();
    eng::Director::instance().stepFrame();
    events_.clear();

    tap(worldCentre(screen->saveButton()));
    EXPECT_FALSE(screen->buttonMenu()->isVisible());
    EXPECT_EQ(effectsPlayed(),
              (std::vector<std::string>{"sounds/selection.mp3", "sounds/camera.mp3"}));
    EXPECT_TRUE(bridgeMessagesOut().empty()) << "only once the capture has finished";
    eng::Director::instance().stepFrame();
    EXPECT_TRUE(bridgeMessagesOut().empty()) << "the picture is written after the frame";
    eng::BackgroundWork::settle();

    ASSERT_EQ(captures(), 1u);
    EXPECT_EQ(timed("capture")[0].event.field("ok") != nullptr &&
                  std::get<bool>(*timed("capture")[0].event.field("ok")),
              true);
    EXPECT_EQ(bridgeMessagesOut(), std::vector<std::string>{kSavePhotoMessage});
    EXPECT_TRUE(screen->buttonMenu()->isVisible());
    EXPECT_EQ(galleryPictures(), 1u);
    // Where home and save are on screen, the picture shows the photo.
    for (eng::MenuItemImage* button : {screen->homeButton(), screen->saveButton()}) {
        const eng::Vec2 centre = worldCentre(button);
        EXPECT_EQ(pictureAt(int(centre.x), int(centre.y)), kPhotoColour);
    }
    // The buttons are back on the next frame drawn.
    eng::Director::instance().requestDraw();
    eng::Director::instance().stepFrame();
    uint8_t onScreen[4] = {};
    const eng::Vec2 home = worldCentre(screen->homeButton());
    stage_.renderer().readPixels(int(home.x), int(home.y), 1, 1, onScreen);
    EXPECT_NE((eng::Color4B{onScreen[0], onScreen[1], onScreen[2], onScreen[3]}), kPhotoColour);

    // Save works once per visit.
    events_.clear();
    tap(worldCentre(screen->saveButton()));
    eng::Director::instance().stepFrames(2);
    EXPECT_EQ(captures(), 0u);
    EXPECT_TRUE(bridgeMessagesOut().empty());
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_EQ(galleryPictures(), 1u);
}

// A full or read-only data folder must not leave only quitting: home and save come back, with a
// notice and a log line that the photo was not saved, and save may try again.
TEST_F(SnapShotTest, AFailedCaptureGivesTheButtonsBackAndSaysThePhotoWasNotSaved) {
    GamePlaySceneSnapShot* screen = openScreen();
    // The picture cannot be put in place: its name is taken by a folder.
    fs::remove(photoPath());
    fs::create_directory(photoPath());
    events_.clear();

    tap(worldCentre(screen->saveButton()));
    eng::Director::instance().stepFrames(2);

    ASSERT_EQ(captures(), 1u);
    EXPECT_FALSE(std::get<bool>(*timed("capture")[0].event.field("ok")));
    EXPECT_TRUE(bridgeMessagesOut().empty());
    EXPECT_EQ(galleryPictures(), 0u);
    EXPECT_TRUE(screen->buttonMenu()->isVisible());
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    ASSERT_NE(screen->childByName("photoNotSaved"), nullptr);
    bool logged = false;
    for (const TimedEvent& line : timed("log")) {
        logged =
            logged || line.event.text("text").find("the photo was not saved") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    // The back key still reaches the exit dialog, and closes it again.
    exitMenu* dialog = childOfClass<exitMenu>(screen);
    ASSERT_NE(dialog, nullptr);
    eng::Director::instance().eventDispatcher().dispatchKey(eng::kKeyBack, true);
    EXPECT_TRUE(dialog->isOpen());
    eng::Director::instance().eventDispatcher().dispatchKey(eng::kKeyBack, true);
    EXPECT_FALSE(dialog->isOpen());

    // Once there is room again, save keeps the photo.
    fs::remove(photoPath());
    events_.clear();
    tap(worldCentre(screen->saveButton()));
    eng::Director::instance().stepFrame();
    eng::BackgroundWork::settle();
    EXPECT_EQ(bridgeMessagesOut(), std::vector<std::string>{kSavePhotoMessage});
    EXPECT_EQ(galleryPictures(), 1u);

    // Home still leads to the main menu.
    tap(worldCentre(screen->homeButton()));
    EXPECT_EQ(sceneReplacements(), 1u);
}

TEST_F(SnapShotTest, HomeStopsTheEffectsAndFadesToTheMainMenu) {
    GamePlaySceneSnapShot* screen = openScreen();
    events_.clear();
    tap(worldCentre(screen->homeButton()));
    const std::vector<TimedEvent> effects = timed("effect");
    ASSERT_GE(effects.size(), 2u);
    EXPECT_EQ(effects[0].event.text("op"), "stopAll");
    EXPECT_EQ(effects[1].event.text("path"), "sounds/selection.mp3");
    EXPECT_EQ(sceneReplacements(), 1u);
    EXPECT_EQ(screensBuilt(), (std::vector<std::string>{"MainMenu", "mainAd"}));
    stepSeconds(0.6);
    EXPECT_NE(runningScreen<MainMenu>(), nullptr);
}

TEST_F(SnapShotTest, WithoutAPhotoTheScreenStillWorks) {
    fs::remove(photoPath());
    GamePlaySceneSnapShot* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    // Nothing to stretch: the empty photo keeps its scale instead of an infinite one.
    EXPECT_EQ(screen->photo()->scaleX(), 1.0f);
    EXPECT_EQ(screen->photo()->scaleY(), 1.0f);
    events_.clear();
    tap(worldCentre(screen->saveButton()));
    eng::Director::instance().stepFrame();
    eng::BackgroundWork::settle();
    EXPECT_EQ(bridgeMessagesOut(), std::vector<std::string>{kSavePhotoMessage});
    EXPECT_TRUE(fs::is_regular_file(photoPath()));
}

TEST_F(SnapShotTest, ThePhotoIsTheLatestCaptureEvenWhenAnOlderOneWasShown) {
    GamePlaySceneSnapShot* first = openScreen();
    ASSERT_EQ(first->photo()->texture()->pixelAt(0, 0), kPhotoColour);
    const eng::Color4B newer{200, 40, 90, 255};
    const std::vector<uint8_t> pixels = solid(480, 320, newer);
    ASSERT_TRUE(eng::writePng(photoPath(), 480, 320, pixels.data()));
    GamePlaySceneSnapShot* second = GamePlaySceneSnapShot::create();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->photo()->texture()->pixelAt(0, 0), newer);
}

}  // namespace
