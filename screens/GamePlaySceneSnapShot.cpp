#include "screens/GamePlaySceneSnapShot.h"

#include "bridge/NDKHelper.h"
#include "eng/capture.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/file_utils.h"
#include "eng/menu.h"
#include "eng/sprite.h"
#include "eng/texture_cache.h"
#include "screens/MainMenu.h"
#include "screens/ScreenDecor.h"

namespace {

constexpr eng::Vec2 kHomePosition{120, 220};
constexpr eng::Vec2 kSavePosition{120, 80};
constexpr eng::Vec2 kReplayPosition{120, -60};
constexpr int kButtonMenuZOrder = 5;
// The pulse: wait, grow, wait, back, each this long.
constexpr float kPulseSeconds = 0.3f;
constexpr float kPulseScale = 1.1f;

}  // namespace

bool GamePlaySceneSnapShot::init() {
    if (!loadAd::init()) {
        return false;
    }
    home_ = makeButton("home.png", kHomePosition);
    save_ = makeButton("save.png", kSavePosition);
    replay_ = makeButton("replay.png", kReplayPosition);
    replay_->setVisible(false);
    buttonMenu_ = eng::Menu::create(home_, replay_, save_);
    buttonMenu_->setPosition(0, 0);
    addChild(buttonMenu_, kButtonMenuZOrder);

    // The party has just captured a new picture under the same name: the cached one is stale.
    const std::string photoPath = eng::FileUtils::instance().writablePath() + kPhotoFile;
    eng::TextureCache::instance().remove(photoPath);
    photo_ = eng::Sprite::create(photoPath);
    photo_->setPosition(0, 0);
    photo_->setAnchorPoint({0, 0});
    addChild(photo_, 0);
    // Filling the window; a photo that could not be read has no size to stretch.
    const eng::Rect box = photo_->boundingBox();
    const eng::Size window = eng::Director::instance().winSize();
    const float contentScale = eng::Director::instance().contentScaleFactor();
    if (box.size.width > 0 && box.size.height > 0) {
        photo_->setScale(window.width * contentScale / box.size.width,
                         window.height * contentScale / box.size.height);
    }
    eng::TextureCache::instance().removeUnused();

    addExitDialog(this, buttonMenu_);
    addBlackStrip(this);
    return true;
}

eng::MenuItemImage* GamePlaySceneSnapShot::makeButton(const char* picture, eng::Vec2 position) {
    eng::MenuItemImage* button = eng::MenuItemImage::create(
        picture, picture, [this](eng::Ref* sender) { menuCallback(sender); });
    button->setPosition(position);
    scaleUpDown(button, kPulseSeconds, kPulseScale, 1.0f);
    return button;
}

void GamePlaySceneSnapShot::menuCallback(eng::Ref* sender) {
    stopAllEffect();
    playEffect("sounds/selection.mp3", false);
    if (sender == home_) {
        home_->setEnabled(false);
        eng::Director::instance().eventDispatcher().removeAllEventListeners();
        runScene(MainMenu::createScene());
    } else if (sender == save_) {
        save();
    }
}

void GamePlaySceneSnapShot::save() {
    // Once per visit: after a photo saved the button stays disabled, still pulsing.
    save_->setEnabled(false);
    // The buttons must not be in the picture.
    buttonMenu_->setVisible(false);
    playEffect("sounds/camera.mp3", false);
    eng::WeakRef<GamePlaySceneSnapShot> self(this);
    eng::captureScreen(
        [self](bool succeeded, const std::string& path) {
            if (GamePlaySceneSnapShot* screen = self.get()) {
                screen->onScreenShot(succeeded, path);
            }
        },
        kPhotoFile);
}

void GamePlaySceneSnapShot::onScreenShot(bool succeeded, const std::string&) {
    buttonMenu_->setVisible(true);
    if (!succeeded) {
        // Nothing was kept (a full or read-only folder): home leads on and save may try again.
        save_->setEnabled(true);
        showPhotoNotSaved(this);
        return;
    }
    // The Java side takes the picture from the writable folder by its fixed name.
    SendMessageWithParams("savePhoto");
}
