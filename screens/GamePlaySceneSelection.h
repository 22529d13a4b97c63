#pragma once
// Scene selection: the game world as an animated map with ten scene buttons, all of them always
// open (the unlock keys are not consulted). A scene button starts its scene, home goes back to
// the main menu. Once a scene has been chosen, nothing else on the screen reacts.

#include "shell/ScreenFactory.h"
#include "shell/loadAd.h"

namespace eng {
class Menu;
class MenuItemImage;
class Node;
class ParticleSystem;
class Ref;
class Timeline;
class UiButton;
}  // namespace eng

class GamePlaySceneSelection : public loadAd {
  public:
    static constexpr int kSceneButtonCount = 10;

    static GamePlaySceneSelection* create() { return makeScreen<GamePlaySceneSelection>(); }
    // Decodes the map's pictures while the screen before it plays
    // (eng::Layout::prefetchNextScreen).
    static void prefetchPictures();
    static eng::Scene* createScene() { return makeScreenScene<GamePlaySceneSelection>(); }

    GamePlaySceneSelection() = default;
    ~GamePlaySceneSelection() override = default;
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // The scene button touched last (0 to 9), whether or not it started anything.
    int selectedIndex() const { return selectedIndex_; }
    bool isBusy() const { return busy_; }
    eng::Node* mapLayout() const { return mapLayout_; }
    eng::Timeline* mapTimeline() const { return mapTimeline_; }
    // Null for a button the map does not have.
    eng::UiButton* sceneButton(int index) const { return sceneButtons_[index]; }
    eng::MenuItemImage* homeButton() const { return home_; }
    eng::MenuItemImage* nextButton() const { return next_; }
    eng::Menu* buttonMenu() const { return buttonMenu_; }
    eng::ParticleSystem* touchEmitter() const { return touchEmitter_; }

  private:
    void setUpMapParts();
    void onSceneButton(int index, eng::UiButton* button);
    void menuCallback(eng::Ref* sender);

    eng::Node* mapLayout_ = nullptr;
    eng::Timeline* mapTimeline_ = nullptr;
    eng::UiButton* sceneButtons_[kSceneButtonCount] = {};
    eng::MenuItemImage* home_ = nullptr;
    eng::MenuItemImage* next_ = nullptr;
    eng::Menu* buttonMenu_ = nullptr;
    eng::ParticleSystem* touchEmitter_ = nullptr;
    int selectedIndex_ = 0;
    bool busy_ = false;
};
