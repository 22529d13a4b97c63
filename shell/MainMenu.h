#pragma once
// The main menu, for now a plain one: its layout with a play button that leads to scene
// selection. The full menu (girls, pupils, promotion layer, more-fun) replaces this class in
// place.

#include "shell/ScreenFactory.h"
#include "shell/loadAd.h"

namespace eng {
class Node;
class Touch;
}  // namespace eng

class MainMenu : public loadAd {
  public:
    static MainMenu* create() { return makeScreen<MainMenu>(); }
    static eng::Scene* createScene() { return makeScreenScene<MainMenu, SceneKind::WithPhysics>(); }

    MainMenu() = default;
    ~MainMenu() override = default;
    bool init() override;

    eng::Node* playButton() const { return play_; }

  private:
    bool onTouchBegan(eng::Touch* touch);

    eng::Node* layout_ = nullptr;
    eng::Node* play_ = nullptr;
};
