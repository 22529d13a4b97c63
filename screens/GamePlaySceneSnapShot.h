#pragma once
// The photo screen at the end of the chain: the party's capture ("GalleryImageName.png" in the
// writable folder) filling the window, with pulsing home and save buttons. Save captures the
// screen again without the buttons and asks the Java side to put the picture into the gallery;
// it works once per visit (a failed capture gives it back). Home leads to the main menu.

#include <string>

#include "shell/ScreenFactory.h"
#include "shell/loadAd.h"

namespace eng {
class Menu;
class MenuItemImage;
class Ref;
class Sprite;
}  // namespace eng

class GamePlaySceneSnapShot : public loadAd {
  public:
    // Relative to the writable folder, where the capture of the party and of save goes.
    static constexpr const char* kPhotoFile = "GalleryImageName.png";

    static GamePlaySceneSnapShot* create() { return makeScreen<GamePlaySceneSnapShot>(); }
    static eng::Scene* createScene() { return makeScreenScene<GamePlaySceneSnapShot>(); }

    GamePlaySceneSnapShot() = default;
    ~GamePlaySceneSnapShot() override = default;
    bool init() override;

    // The capture's completion. After a failed one the buttons come back, save enabled, with a
    // notice that the photo was not saved.
    void onScreenShot(bool succeeded, const std::string& path);

    eng::MenuItemImage* homeButton() const { return home_; }
    eng::MenuItemImage* saveButton() const { return save_; }
    eng::MenuItemImage* replayButton() const { return replay_; }
    eng::Menu* buttonMenu() const { return buttonMenu_; }
    eng::Sprite* photo() const { return photo_; }

  private:
    eng::MenuItemImage* makeButton(const char* picture, eng::Vec2 position);
    void menuCallback(eng::Ref* sender);
    void save();

    eng::MenuItemImage* home_ = nullptr;
    eng::MenuItemImage* save_ = nullptr;
    eng::MenuItemImage* replay_ = nullptr;
    eng::Menu* buttonMenu_ = nullptr;
    eng::Sprite* photo_ = nullptr;
};
