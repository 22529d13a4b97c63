#pragma once
// The game's front screen: three girls whose pupils follow the finger, the animated title, the
// play button (to scene selection) and the more-fun button (the publisher's page in the store).
// It starts the background music, puts the promotion layer over itself and keeps the banner
// hidden. Every arrival builds a new one, on a scene with a physics world.
//
// Play is the way out: it closes the scene-touch gate, removes every listener of the event
// dispatcher, asks for the banner and fades to scene selection, so after it no touch does
// anything here.

#include <array>

#include "eng/math.h"
#include "shell/ScreenFactory.h"
#include "shell/loadAd.h"

namespace eng {
class Node;
class ParticleSystem;
class Timeline;
class Touch;
}  // namespace eng

class MainMenu : public loadAd {
  public:
    static constexpr int kGirlCount = 3;

    static MainMenu* create() { return makeScreen<MainMenu>(); }
    // Decodes the menu's pictures while the screen before it plays
    // (eng::Layout::prefetchNextScreen).
    static void prefetchPictures();
    static eng::Scene* createScene() { return makeScreenScene<MainMenu, SceneKind::WithPhysics>(); }

    MainMenu() = default;
    ~MainMenu() override = default;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    // Ended and cancelled alike.
    void onTouchEnded(eng::Touch* touch);

    // --- what the screen is showing, for tests and the automation --------------------------------
    eng::Node* mainLayout() const { return mainLayout_; }
    eng::Timeline* mainTimeline() const { return mainTimeline_; }
    eng::Node* moreFunButton() const { return moreFun_; }
    eng::Node* playButton() const { return play_; }
    eng::Node* title() const { return title_; }
    // Girls and pupils are numbered 0 to 2 here (the layouts' "Girl1" to "Girl3").
    eng::Node* girl(int index) const { return girls_[size_t(index)]; }
    eng::Timeline* girlTimeline(int index) const { return girlTimelines_[size_t(index)]; }
    eng::Node* pupil(int index) const { return pupils_[size_t(index)]; }
    eng::Vec2 restPosition(int index) const { return restPositions_[size_t(index)]; }
    static float eyeRange(int index) { return kEyeRanges[size_t(index)]; }
    eng::ParticleSystem* touchBurst() const { return touchBurst_; }

  private:
    static constexpr std::array<float, kGirlCount> kEyeRanges = {3, 5, 5};

    void addEdgeBox();
    void listenToAccelerometer();
    void listenToTouches();
    void loadMainLayout();
    void startIdleLoops();
    void followFinger(eng::Vec2 point);
    void onMoreFun();
    void onPlay();
    // What play does last: nothing of this screen runs on into the fade.
    void stopEverything();

    eng::Node* mainLayout_ = nullptr;
    eng::Timeline* mainTimeline_ = nullptr;
    eng::Node* moreFun_ = nullptr;
    eng::Node* title_ = nullptr;
    eng::Timeline* titleTimeline_ = nullptr;
    eng::Node* play_ = nullptr;
    eng::Timeline* playTimeline_ = nullptr;
    std::array<eng::Node*, kGirlCount> girls_ = {};
    std::array<eng::Timeline*, kGirlCount> girlTimelines_ = {};
    std::array<eng::Node*, kGirlCount> pupils_ = {};
    std::array<eng::Vec2, kGirlCount> restPositions_ = {};
    eng::ParticleSystem* touchBurst_ = nullptr;
};
