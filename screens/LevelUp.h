#pragma once
// The level-complete popup a gameplay scene adds over itself when its script is done: the
// number of the level, one or two stars (even odds) with a burst and a sound each, and home
// (scene selection), refresh (the same scene again) and next (the following scene). It stores
// nothing: finishing a scene unlocks nothing.
//
//   LevelUp* popup = LevelUp::createLevelUp(nullptr, sceneLayer, 3);
//   sceneLayer->addChild(popup, 20);
//   popup->showLevel();
//
// Its touch handler never claims a touch, so the scene below hears every touch as well.

#include "shell/ScreenFactory.h"
#include "shell/loadAd.h"

namespace eng {
class Layer;
class Menu;
class Node;
class ParticleSystem;
class Sprite;
class Timeline;
class Touch;
}  // namespace eng

class LevelUp : public loadAd {
  public:
    static constexpr int kStarEmitterCount = 3;

    // `menu` (may be null) is disabled and hidden while the popup is up.
    static LevelUp* createLevelUp(eng::Menu* menu, eng::Layer* hostLayer, int levelNumber) {
        return create(menu, hostLayer, levelNumber);
    }
    static LevelUp* create(eng::Menu* menu, eng::Layer* hostLayer, int levelNumber) {
        return makeScreen<LevelUp>(menu, hostLayer, levelNumber);
    }

    LevelUp() = default;
    ~LevelUp() override = default;
    using loadAd::init;
    virtual bool init(eng::Menu* menu, eng::Layer* hostLayer, int levelNumber);

    // The show sequence: "enter" with the congratulation, then the stars; touches count from
    // then on.
    void showLevel();
    // Starts the scene at that place of the chain (1 to 10) through the 0.5 s fade; any other
    // number does nothing.
    void runSceneNumber(unsigned levelNumber);

    int levelNumber() const { return levelNumber_; }
    bool isTouchReady() const { return touchReady_; }
    // 1 or 2 once the stars have been drawn, 0 before.
    int starCount() const { return starCount_; }
    eng::Node* popupLayout() const { return popupLayout_; }
    eng::Node* background() const { return background_; }
    eng::Node* homeButton() const { return home_; }
    eng::Node* nextButton() const { return next_; }
    eng::Node* refreshButton() const { return refresh_; }
    eng::ParticleSystem* starEmitter(int index) const { return starEmitters_[index]; }

  private:
    bool onTouchBegan(eng::Touch* touch);
    void revealStars();
    // All listeners go first, so nothing else reacts during the fade.
    void leave();
    // Leaves for the scene at that place of the chain; nothing at all when there is none.
    void leaveFor(unsigned levelNumber);

    int levelNumber_ = 0;
    eng::Layer* openedBy_ = nullptr;  // the scene layer that opened the popup; not retained
    eng::Node* popupLayout_ = nullptr;
    eng::Timeline* popupTimeline_ = nullptr;
    eng::Node* background_ = nullptr;
    eng::Node* home_ = nullptr;
    eng::Node* next_ = nullptr;
    eng::Node* refresh_ = nullptr;
    eng::Sprite* levelPicture_ = nullptr;
    eng::ParticleSystem* starEmitters_[kStarEmitterCount] = {};
    bool touchReady_ = false;
    int starCount_ = 0;
};
