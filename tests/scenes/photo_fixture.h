#pragma once
// Gameplay scenes with a camera, on real pixels and with the desktop Java side, so that a photo
// lands in a gallery folder of the test's own.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "eng/event_dispatcher.h"
#include "eng/texture.h"
#include "scenes_fixture.h"
#include "support/photo_stage.h"

class PhotoScenesTest : public ScenesTest {
  public:
    void SetUp() override {
        ScenesTest::SetUp();
        ASSERT_TRUE(stage_.begin(galleryFolder(), dataDir_))
            << "no headless EGL context or no Java side";
    }
    void TearDown() override {
        ScenesTest::TearDown();
        stage_.end();
    }

    std::string galleryFolder() const { return (std::filesystem::path(dataDir_) / "gallery"); }
    std::string photoPath() const {
        return std::filesystem::path(dataDir_) / "GalleryImageName.png";
    }
    std::vector<std::filesystem::path> galleryPictures() const {
        std::vector<std::filesystem::path> pictures;
        if (std::filesystem::exists(galleryFolder())) {
            for (const auto& entry : std::filesystem::directory_iterator(galleryFolder())) {
                pictures.push_back(entry.path());
            }
        }
        return pictures;
    }
    // The pixel of a picture file at design point (x, y); the file is stored top row first.
    static eng::Color4B pictureAt(const std::string& path, eng::Vec2 point) {
        eng::Texture* picture = eng::Texture::createFromPngFile(path);
        EXPECT_NE(picture, nullptr) << path;
        return picture == nullptr ? eng::Color4B{}
                                  : picture->pixelAt(int(point.x), 639 - int(point.y));
    }
    size_t captures() const { return recorder_->named("capture").size(); }
    std::vector<std::string> bridgeMessagesOut() const {
        std::vector<std::string> texts;
        for (const eng::Event& event : recorder_->named("bridge")) {
            if (event.text("dir") == "out") {
                texts.push_back(event.text("json"));
            }
        }
        return texts;
    }
    size_t savePhotoMessages() const {
        const std::vector<std::string> out = bridgeMessagesOut();
        return size_t(std::count(out.begin(), out.end(), R"({"calling_method_name":"savePhoto"})"));
    }
    // Counts the touches that reach a listener below the scene; the count lives as long as the
    // test.
    int& listenBelow() {
        auto* below = eng::EventListenerTouchOneByOne::create();
        below->onTouchBegan = [this](eng::Touch*) {
            ++heardBelow_;
            return false;
        };
        eng::Director::instance().eventDispatcher().addEventListenerWithFixedPriority(below, 1);
        return heardBelow_;
    }
    // One tap of a table: what it taps, where (found when its turn comes, after the taps before
    // it) and how often the listener below the scene hears it.
    struct TapBelow {
        const char* what;
        std::function<eng::Vec2()> where;
        int heard;
    };
    // Taps each place in turn, checking what reaches a listener below the scene.
    void expectHeardBelow(std::initializer_list<TapBelow> taps) {
        int& heardBelow = listenBelow();
        for (const TapBelow& row : taps) {
            SCOPED_TRACE(row.what);
            heardBelow = 0;
            tap(row.where());
            EXPECT_EQ(heardBelow, row.heard);
        }
    }
    // A folder where the picture should go makes every capture fail.
    void spoilCaptures() const { std::filesystem::create_directory(photoPath()); }

  private:
    testing_support::PhotoStage stage_;
    int heardBelow_ = 0;
};
