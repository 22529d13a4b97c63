#pragma once
// The skeleton the ten gameplay scenes share: a screen layer in a scene with a physics world, the
// main layout with its timeline, the task book, home / next / sound buttons, three emitters, the
// photo frame, the black top strip, the expression timer, the girls' eye follow, the touch
// prologue and the end of the scene with the level-complete popup.
//
// A scene class gives its row of the settings table and fills in the hooks:
//   loadParts()        -- finds its nodes and runs their timelines (initialisation), and states
//                         its steps in order with setSteps (scenes/Steps.h)
//   startIntro()       -- the fade into the scene has ended; it arms the first step
// The touches after the prologue play the step table; a scene without one fills in
// onStepTouchBegan() / onStepTouchMoved() / onStepTouchEnded() instead. The script is written
// with the step helpers below, so that a step reads like its row:
//   then({{1.0f, [this] { board_->play("ThingComing", false); }}, ...});
// Helpers that only two scenes share and that keep state of their own live beside the frame
// (ItemGrid.h: the make-up and tailor shop item grids).
//
// Lifecycle: built (all timelines paused at frame 0) -> entered (black strip) -> intro -> steps
// -> tick stage -> level-complete stage. Home and next work from "entered" on and close the
// scene-touch gate, so no touch reaches the scene after them.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eng/math.h"
#include "eng/scene.h"
#include "scenes/GamePlaySceneSettings.h"
#include "scenes/HandHints.h"
#include "scenes/HeldItems.h"
#include "scenes/NodeTweens.h"
#include "scenes/Rubbing.h"
#include "scenes/Steps.h"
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
    // A row of one's own, for scenes outside the chain (the tests' scenes); it must outlive the
    // scene.
    explicit GamePlayScene(const GamePlaySceneSettings& settings);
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

    // The photo's result (see capturePhoto). By default a capture that succeeded shows again
    // what it hid, hides the photo frame, makes the camera ready and sends "savePhoto"; one
    // that failed leaves all as the capture set it, with a log line.
    virtual void onScreenShot(bool succeeded, const std::string& path);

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
    // The first hand hint; null in a scene without one.
    eng::Node* handHint() const { return hands_.first(); }
    // The hint of that name; null, with a log line, when there is none.
    eng::Node* handHint(std::string_view name) const { return hands_.find(name); }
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
    // The layout files the build placed, in the order placed: what the scene's row must name
    // (GamePlaySceneSettings::layouts) for their pictures to be decoded ahead.
    std::vector<std::string_view> placedLayouts() const;
    // The one window on the scene's steps (scenes/Steps.h): whether step `name` is armed, its
    // target carried, how many moves its rub has counted, and its gesture and targets, for the
    // tests and the self-playing demo. `known` is false when the scene has no such step.
    StepState step(std::string_view name) const { return steps_.state(name); }
    // The names of the scene's steps, in the order of its table.
    std::vector<std::string_view> stepNames() const;
    // Whether a touch at `worldPoint` (where the touch lands, before a banner's squeeze of the
    // layer) would play step `name` now: it is armed, hit there and the first armed step hit. A
    // step can be armed before a player can touch it (the make-up's categories of a girl whose
    // panel has not come), so the script's `step` waits for this.
    bool answersTouchAt(std::string_view name, eng::Vec2 worldPoint) const;
    // False from a capture (capturePhoto) until its result shows the hidden nodes again.
    bool cameraReady() const { return cameraReady_; }

    // Tap targets are hit by their box in their parent's coordinates, which the layouts make
    // coincide with the scene layer's. A box shrunk to nothing (scale 0) is never hit.
    static bool hits(eng::Node* target, eng::Vec2 point);
    // Hit and shown itself (the make-up and tailor shop buttons that a panel hides).
    static bool hitsShown(eng::Node* target, eng::Vec2 point);
    // A dragged item meets its target when their boxes intersect.
    static bool overlaps(eng::Node* item, eng::Node* target);

  protected:
    // --- hooks of the scene classes -------------------------------------------------------------
    virtual void loadParts() {}
    virtual void startIntro() {}
    // A touch the step hook leaves alone is claimed; declineTouch() leaves it unclaimed. By
    // default they play the scene's step table (setSteps).
    virtual void onStepTouchBegan(eng::Vec2 point) { tapSteps(point); }
    virtual void onStepTouchMoved(eng::Vec2 point) { carrySteps(point); }
    virtual void onStepTouchEnded() { letGoSteps(); }
    // Home's own extra, run after the effects stop and before the fade (the party's music).
    virtual void onLeaveHome() {}

    // --- touches --------------------------------------------------------------------------------
    // From onStepTouchBegan: the touch is not claimed, so its moves and its end do not come to
    // the scene (the make-up and tailor shop category and page buttons).
    void declineTouch() { claimTouch_ = false; }

    // --- layout parts ---------------------------------------------------------------------------
    // "Girl" + 2 -> "Girl2": the names built from a stem and a number.
    static std::string numbered(std::string_view stem, int number);
    // The node at a '/'-separated path of child names below the main layout, or below `root`.
    // A missing one is reported and stood in for by an empty node, so the script carries on.
    eng::Node* part(std::string_view path);
    eng::Node* part(eng::Node* root, std::string_view path);
    // The part as a picture or an emitter, for the steps that change its picture or restart
    // it. A missing one is reported as by part(), one of another kind with a log line; either
    // is stood in for by an empty one of the kind (an emitter that never emits).
    eng::Sprite* spritePart(std::string_view path);
    eng::Sprite* spritePart(eng::Node* root, std::string_view path);
    eng::ParticleSystem* emitterPart(std::string_view path);
    // Runs the timeline of `file` on `node`, paused at frame 0.
    eng::Timeline* runPartTimeline(eng::Node* node, std::string_view file);
    // A part found by path with its own layout's timeline.
    eng::Timeline* loadPart(std::string_view path, std::string_view file);
    eng::Timeline* loadPart(eng::Node* root, std::string_view path, std::string_view file);
    // A node with the timeline run on it.
    struct AnimatedNode {
        eng::Node* node;
        eng::Timeline* timeline;
    };
    // loadPart, handing back the part as well.
    AnimatedNode animatedPart(std::string_view path, std::string_view file);
    AnimatedNode animatedPart(eng::Node* root, std::string_view path, std::string_view file);
    // A girl at `path` with the timeline of the layout she is named after ("GirlBg/Girl2" runs
    // "Girl2.csb").
    AnimatedNode loadGirl(std::string_view path);
    AnimatedNode loadGirl(eng::Node* root, std::string_view path);
    // The main layout's "Girl1", "Girl2", ... loaded as loadGirl does, one for each node slot.
    void loadGirls(std::span<eng::Node*> girls, std::span<eng::Timeline*> timelines);
    // A further layout root on the scene layer (tailor shop B, the party's eating layout, a
    // dress-up panel) with its own timeline paused at frame 0; parts are found below it with
    // part(root, path).
    using LayoutRoot = AnimatedNode;
    static constexpr eng::Vec2 kLayoutCentre{480, 320};
    LayoutRoot addLayout(std::string_view file, eng::Vec2 position, eng::Vec2 anchor, int z);
    // Finds the pupil at `bonePath` below `girl` and keeps its position as its rest position;
    // its range is the next of the scene's eye ranges.
    void addPupil(eng::Node* girl, std::string_view bonePath);

    // --- steps (scenes/Steps.h; GamePlaySceneSteps.cpp) -----------------------------------------
    using Beat = SceneBeat;
    // "then t1 s: ...; t2 s: ..." -- one sequence on the scene layer, each beat counted from
    // the one before it. Home stops it; the scene replacement ends it.
    void then(std::vector<Beat> beats);
    // Stops whatever the timeline plays, jumps to `frame` and pauses there.
    static void stopAt(eng::Timeline* timeline, int frame);
    static void stopAtAndPlay(eng::Timeline* timeline, int frame, std::string_view animation,
                              bool loop);

    // The scene's steps in the order a player meets them (scenes/Steps.h).
    void setSteps(std::vector<Step> steps) { steps_.set(std::move(steps)); }
    // Arms the step from a chain that is not the step's own beats (the intro's, say).
    void arm(std::string_view name);
    // The camera button's row, while the camera is ready: `takePhoto`, and it stays armed. The
    // scene arms it (kPhotoStep) when there is something to photograph.
    static constexpr std::string_view kPhotoStep = "camera";
    Step photoStep(std::function<void()> takePhoto);
    // Disarms it from outside its own tap (a step that arms itself, once its part is over).
    void disarm(std::string_view name);
    // A step's `hit` for a target inside a container (the shoe making's puzzle grids): its box
    // with the origin carried into the container's parent.
    std::function<bool(eng::Vec2 point)> hitInside(eng::Node* container, eng::Node* target);

    // One beat of an idle loop: wait `seconds`, then play `animation` (none when empty).
    struct IdleBeat {
        float seconds;
        std::string_view animation;
    };
    // A girl's idle loop, repeated forever on her node at the given timeline speed.
    void runIdleLoop(eng::Node* girl, eng::Timeline* timeline, float timeSpeed,
                     std::initializer_list<IdleBeat> beats);

    // --- hand hints (scenes/HandHints.h) --------------------------------------------------------
    // The main layout's hint at `path`, known by that path.
    void loadHandHint(std::string_view path, std::string_view file);
    // Any node as a hint, on the timeline already run on it (a second root's, or a hand of the
    // scene's own added with addLayout).
    void addHandHint(std::string_view name, eng::Node* hand, eng::Timeline* timeline) {
        hands_.add(name, hand, timeline);
    }
    void showHandHint(std::string_view name = {}) { hands_.show(name); }
    void hideHandHint(std::string_view name = {}) { hands_.hide(name); }
    void moveHandHint(eng::Vec2 position) { hands_.move({}, position); }
    void moveHandHint(std::string_view name, eng::Vec2 position) { hands_.move(name, position); }
    void hideHandHintAt(eng::Vec2 position) { hands_.hideAt({}, position); }
    void hideHandHintAt(std::string_view name, eng::Vec2 position) {
        hands_.hideAt(name, position);
    }

    // Bursts the explosion emitter again.
    void explode();

    // --- tools at work --------------------------------------------------------------------------
    // A tool tapped on its tray works by itself in a close-up (the showers and the scissors): it
    // leaves the tray while `work` plays "ShowerAni" with `sound` looping...
    void startWorking(eng::Node* tool, eng::Timeline* work, std::string_view sound);
    // ...until its time is up: every effect stops, the explosion bursts and the tool is back.
    void doneWorking(eng::Node* tool);

    // --- rubbing (scenes/Rubbing.h) -------------------------------------------------------------
    // One counted move of a rub with the scene's effect sound; true when the rub is done.
    bool rub(const RubDef& rubbing, int& moveCount);
    bool rub(eng::Node* target, Rub direction, int& moveCount, std::string_view sound);
    // settleRub after stopping every effect, with the counter back at 0.
    void finishRub(const RubDef& rubbing, int& moveCount);

    // --- the camera (GamePlaySceneCamera.cpp) ---------------------------------------------------
    // ----------------------------------------------------- "sounds/camera.mp3"; hides home, next,
    // the camera and `hidden`, shows the photo frame and captures the screen into
    // "GalleryImageName.png"; onScreenShot gets the result. Nothing happens while a capture runs.
    // `keptHidden` is hidden as well and hidden again by the result, so it stays hidden after the
    // photo (an item grid).
    static constexpr const char* kPhotoFile = "GalleryImageName.png";
    void capturePhoto(std::vector<eng::Node*> hidden);
    void capturePhoto(std::vector<eng::Node*> hidden, std::vector<eng::Node*> keptHidden);
    // After the photo: what capturePhoto hid is shown again (but `keptHidden`), the photo frame
    // goes and the camera is ready.
    void showWhatThePhotoHid();

  private:
    struct RootFile {
        eng::Node* root;
        std::string file;
    };
    eng::Node* placeLayout(std::string_view file, eng::Vec2 position, eng::Vec2 anchor, int z);
    // The file a root placed by the frame was made from, for the lookups' diagnostics.
    std::string_view layoutFileOf(eng::Node* root) const;
    template <class Kind, class MakeStandIn>
    Kind* partOfKind(eng::Node* root, std::string_view path, const char* kind,
                     MakeStandIn makeStandIn);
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
    // The step table at work (GamePlaySceneSteps.cpp).
    static bool hitsStep(const Step& step, eng::Vec2 point);
    void tapSteps(eng::Vec2 point);
    void carrySteps(eng::Vec2 point);
    bool carriedStepDone(Steps::Row& row);
    void letGoSteps();
    void finishStep(const Steps::Row& row);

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
    HandHints hands_;
    Steps steps_;
    // Every layout root placed by the frame, for the diagnostics of lookups below it.
    std::vector<RootFile> roots_;
    std::vector<eng::Node*> hiddenForPhoto_;
    std::vector<eng::Node*> keptHiddenForPhoto_;
    bool cameraReady_ = true;
    bool claimTouch_ = true;
    eng::ParticleSystem* explosion_ = nullptr;
    eng::ParticleSystem* touchBurst_ = nullptr;
    eng::ParticleSystem* dressBurst_ = nullptr;
    std::vector<Pupil> pupils_;
    bool levelComplete_ = false;
};

// What every scene class of the table has the same: its screen factory, its scene factory and its
// row of the settings, so that a scene class names itself and its row once:
//   class GamePlayScenceSpa : public GamePlaySceneOf<GamePlayScenceSpa, GamePlaySceneId::Spa>
template <class SceneClass, GamePlaySceneId Id>
class GamePlaySceneOf : public GamePlayScene {
  public:
    static SceneClass* create(eng::PhysicsWorld* world) { return makeScreen<SceneClass>(world); }
    static eng::Scene* createScene() { return createSceneWithWorld<SceneClass>(); }

  protected:
    GamePlaySceneOf() : GamePlayScene(Id) {}
};
