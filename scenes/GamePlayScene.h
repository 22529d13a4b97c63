#pragma once
// The skeleton the ten gameplay scenes share: a screen layer in a scene with a physics world, the
// main layout with its timeline, the task book, home / next / sound buttons, three emitters, the
// photo frame, the black top strip, the expression timer, the girls' eye follow, the touch
// prologue and the end of the scene with the level-complete popup.
//
// A scene class gives its row of the settings table and fills in the hooks:
//   loadParts()        -- finds its nodes and runs their timelines (initialisation)
//   startIntro()       -- the fade into the scene has ended
//   onStepTouchBegan() -- after the prologue; onStepTouchMoved() / onStepTouchEnded() likewise
// and writes its script with the step helpers below, so that a step reads like its row:
//   then({{1.0f, [this] { board_->play("ThingComing", false); }}, ...});
//
// Lifecycle: built (all timelines paused at frame 0) -> entered (black strip) -> intro -> steps
// -> tick stage -> level-complete stage. Home and next work from "entered" on and close the
// scene-touch gate, so no touch reaches the scene after them.

#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "eng/math.h"
#include "eng/scene.h"
#include "scenes/GamePlaySceneSettings.h"
#include "shell/ScreenFactory.h"
#include "shell/loadAd.h"

namespace eng {
class Node;
class ParticleSystem;
class PhysicsWorld;
class Sprite;
class Timeline;
class Touch;
}  // namespace eng

class exitMenu;

class GamePlayScene : public loadAd {
  public:
    explicit GamePlayScene(GamePlaySceneId id);
    ~GamePlayScene() override = default;

    // A scene with a physics world and the scene class's layer built on that world as its only
    // child; a layer whose initialisation fails leaves the scene empty.
    template <class SceneClass>
    static eng::Scene* createSceneWithWorld() {
        eng::Scene* scene = eng::Scene::createWithPhysics();
        if (SceneClass* layer = makeScreen<SceneClass>(scene->physicsWorld())) {
            scene->addChild(layer, 0);
        }
        return scene;
    }

    using loadAd::init;
    virtual bool init(eng::PhysicsWorld* world);
    // Keeps the world and adds a node carrying an edge box of the visible size at its centre.
    void setPhyWorld(eng::PhysicsWorld* world);
    // The task book, buttons, emitters and photo frame, then the interstitial overlay.
    void LoadButton();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    void onTouchCancelled(eng::Touch* touch);

    // The last step's callback: "TickAni" on the task book with the tick sound looping.
    void tickStage(bool withExplosion);
    // Silences the scene, shrinks home and next away and opens the level-complete popup.
    void levelCompleteStage();

    const GamePlaySceneSettings& sceneSettings() const { return settings_; }
    eng::PhysicsWorld* physicsWorld() const { return world_; }
    eng::Node* mainLayout() const { return mainLayout_; }
    eng::Timeline* mainTimeline() const { return mainTimeline_; }
    eng::Node* taskBook() const { return taskBook_; }
    eng::Timeline* taskBookTimeline() const { return taskBookTimeline_; }
    eng::Node* openBook() const { return openBook_; }
    eng::Timeline* openBookTimeline() const { return openBookTimeline_; }
    eng::Sprite* homeButton() const { return home_; }
    eng::Sprite* nextButton() const { return next_; }
    eng::Sprite* cameraButton() const { return camera_; }
    eng::Sprite* photoFrame() const { return photoFrame_; }
    eng::Sprite* blackStrip() const { return blackStrip_; }
    exitMenu* exitDialog() const { return exitDialog_; }
    eng::Node* handHint() const { return hand_; }
    eng::ParticleSystem* explosion() const { return explosion_; }
    eng::ParticleSystem* touchBurst() const { return touchBurst_; }
    eng::ParticleSystem* dressBurst() const { return dressBurst_; }
    struct Pupil {
        eng::Node* node;
        eng::Vec2 rest;
        float range;
    };
    const std::vector<Pupil>& pupils() const { return pupils_; }
    bool isLevelComplete() const { return levelComplete_; }

    // Tap targets are hit by their box in their parent's coordinates, which the layouts make
    // coincide with the scene layer's. A box shrunk to nothing (scale 0) is never hit.
    static bool hits(eng::Node* target, eng::Vec2 point);
    // A dragged item meets its target when their boxes intersect.
    static bool overlaps(eng::Node* item, eng::Node* target);

  protected:
    // --- hooks of the scene classes -------------------------------------------------------------
    virtual void loadParts() {}
    virtual void startIntro() {}
    virtual void onStepTouchBegan(eng::Vec2 point) { (void)point; }
    virtual void onStepTouchMoved(eng::Vec2 point) { (void)point; }
    virtual void onStepTouchEnded() {}

    // --- layout parts ---------------------------------------------------------------------------
    // The node at a '/'-separated path of child names below the main layout.
    eng::Node* part(std::string_view path);
    // Runs the timeline of `file` on `node`, paused at frame 0.
    eng::Timeline* runPartTimeline(eng::Node* node, std::string_view file);
    // A part found by path with its own layout's timeline.
    eng::Timeline* loadPart(std::string_view path, std::string_view file);
    // The main hand hint: its timeline taps ("HandAni", looping) from the start; hidden.
    void loadHandHint(std::string_view path, std::string_view file);
    // Finds the pupil at `bonePath` below `girl` and keeps its position as its rest position;
    // its range is the next of the scene's eye ranges.
    void addPupil(eng::Node* girl, std::string_view bonePath);

    // --- steps ----------------------------------------------------------------------------------
    // One beat of a timed chain: wait `seconds`, then run `action`.
    struct Beat {
        float seconds;
        std::function<void()> action;
    };
    // "then t1 s: ...; t2 s: ..." -- one sequence on the scene layer, each beat counted from
    // the one before it. Home stops it; the scene replacement ends it.
    void then(std::initializer_list<Beat> beats);
    // Stops whatever the timeline plays, jumps to `frame` and pauses there.
    static void stopAt(eng::Timeline* timeline, int frame);
    static void stopAtAndPlay(eng::Timeline* timeline, int frame, std::string_view animation,
                              bool loop);

    // One beat of an idle loop: wait `seconds`, then play `animation` (none when empty).
    struct IdleBeat {
        float seconds;
        std::string_view animation;
    };
    // A girl's idle loop, repeated forever on her node at the given timeline speed.
    void runIdleLoop(eng::Node* girl, eng::Timeline* timeline, float timeSpeed,
                     std::initializer_list<IdleBeat> beats);

    void showHandHint();
    void hideHandHint();
    void moveHandHint(eng::Vec2 position);
    void hideHandHintAt(eng::Vec2 position);

    // Bursts the explosion emitter again.
    void explode();

    // Drag items: picking one up stops its way home; dropping it sends it home in 0.3 s and
    // `afterHome` runs when it arrives (0.3 s later).
    static constexpr float kDropBackSeconds = 0.3f;
    static void pickUp(eng::Node* item);
    static void dragTo(eng::Node* item, eng::Vec2 point);
    static void sendHome(eng::Node* item, eng::Vec2 home, std::function<void()> afterHome = {});

    // Rubbing: one move event changes the target's opacity by 1 and counts; the sound plays at
    // every 40th counted event. True when the rub is done: opacity at or below the removal limit
    // (nothing changes then), or at or above the applying limit.
    static constexpr int kRubSoundEvery = 40;
    static constexpr int kRubRemovedOpacity = 20;
    static constexpr int kRubAppliedOpacity = 240;
    enum class Rub { Remove, Apply };
    bool rub(eng::Node* target, Rub direction, int& moveCount, std::string_view sound);

  private:
    void addListeners();
    void loadMainLayout();
    void startExpressionTimer();
    void loadOpenBook();
    void loadTaskBook();
    void addCameraButton();
    void addEmitters();
    void followWithEyes(eng::Vec2 point);
    // Both leave at once: gate closed, effects stopped, listeners gone, fade started.
    void leaveHome();
    void leaveNext();
    eng::Vec2 touchPoint(eng::Touch* touch) const;

    const GamePlaySceneSettings& settings_;
    eng::PhysicsWorld* world_ = nullptr;
    eng::Node* mainLayout_ = nullptr;
    eng::Timeline* mainTimeline_ = nullptr;
    eng::Node* taskBook_ = nullptr;
    eng::Timeline* taskBookTimeline_ = nullptr;
    eng::Node* openBook_ = nullptr;
    eng::Timeline* openBookTimeline_ = nullptr;
    eng::Sprite* home_ = nullptr;
    eng::Sprite* next_ = nullptr;
    eng::Sprite* camera_ = nullptr;
    eng::Sprite* photoFrame_ = nullptr;
    eng::Sprite* blackStrip_ = nullptr;
    exitMenu* exitDialog_ = nullptr;
    eng::Node* hand_ = nullptr;
    eng::ParticleSystem* explosion_ = nullptr;
    eng::ParticleSystem* touchBurst_ = nullptr;
    eng::ParticleSystem* dressBurst_ = nullptr;
    std::vector<Pupil> pupils_;
    bool levelComplete_ = false;
};
