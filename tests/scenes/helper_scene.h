#pragma once
// A small gameplay scene for the frame's step helpers: its own row of settings, the stage of
// tests/scenes/fixtures (a second layout root, three hand hints, rubbing spots, an item grid)
// and step hooks that each test fills in, so that real touches drive the helpers.

#include <functional>

#include "eng/file_utils.h"
#include "eng/node.h"
#include "eng/timeline.h"
#include "scenes/GamePlayScene.h"
#include "scenes/ItemGrid.h"
#include "scenes_fixture.h"

inline constexpr GamePlaySceneSettings kHelperSceneSettings{.className = "HelperScene",
                                                            .mainLayout = "HelperScene.csb",
                                                            .tickImage = "TickBook/1.png",
                                                            .levelNumber = 1,
                                                            .nextScene = 2,
                                                            .home = {40, 580},
                                                            .next = {210, 580},
                                                            .soundButton = {130, 580},
                                                            .camera = CameraButton::Shown,
                                                            .cameraAt = {350, 580},
                                                            .mainLayoutZ = 1};

class HelperScene : public GamePlayScene {
  public:
    static eng::Scene* createScene() { return createSceneWithWorld<HelperScene>(); }
    HelperScene() : GamePlayScene(kHelperSceneSettings) {}
    ~HelperScene() override = default;

    // The party's own hand: a node of its own, turned and above the layouts.
    static constexpr eng::Vec2 kOwnHandAt{446.44f, 664.88f};
    static constexpr float kOwnHandRotation = 120.13f;

    // Filled in by each test after the scene is built.
    std::function<void(eng::Vec2)> began;
    std::function<void(eng::Vec2)> moved;
    std::function<void()> ended;
    std::function<void()> leftHome;
    std::function<void(bool)> photoTaken;
    // Goes up before the moved callback runs, so a callback that reads it finds its own move
    // included: 1 on the first move. It counts with no callback set too, as endsSeen does.
    int movesSeen = 0;
    int endsSeen = 0;

    // Filled by loadParts, like ownHand and grid, so read them only once the scene is built.
    LayoutRoot second{};
    eng::Node* ownHand = nullptr;
    ItemGrid grid;

    eng::Node* stage(const char* path) { return part(path); }

    using GamePlayScene::addHandHint;
    using GamePlayScene::AnimatedNode;
    using GamePlayScene::animatedPart;
    using GamePlayScene::capturePhoto;
    using GamePlayScene::declineTouch;
    using GamePlayScene::emitterPart;
    using GamePlayScene::finishRub;
    using GamePlayScene::hideHandHint;
    using GamePlayScene::hideHandHintAt;
    using GamePlayScene::loadGirl;
    using GamePlayScene::moveHandHint;
    using GamePlayScene::numbered;
    using GamePlayScene::part;
    using GamePlayScene::rub;
    using GamePlayScene::showHandHint;
    using GamePlayScene::spritePart;
    using GamePlayScene::then;

  protected:
    // The order matters: the second layout must exist before its pointer is looked up inside it,
    // and ownHand must be set before it is registered as a hint. The three hints are made in three
    // ways: loaded by name, an existing node given a timeline, and a layout root with the timeline
    // it came with.
    void loadParts() override {
        loadHandHint("Hand", "HelperHand.csb");
        second = addLayout("HelperSecond.csb", kLayoutCentre, {0.5f, 0.5f}, 0);
        eng::Node* pointer = part(second.node, "HandPointer");
        addHandHint("second", pointer, runPartTimeline(pointer, "HelperHand.csb"));
        const LayoutRoot own = addLayout("HelperHand.csb", kOwnHandAt, {0, 0}, 2);
        ownHand = own.node;
        ownHand->setRotation(kOwnHandRotation);
        addHandHint("own", ownHand, own.timeline);
        // The three places form one column, 100 apart.
        grid.build({part("grid"), "Helper/Items", 2, {{{100, 300}, {100, 200}, {100, 100}}}},
                   *this);
    }
    void onStepTouchBegan(eng::Vec2 point) override {
        // Calling an empty std::function throws, so a hook that the test left unset has to be
        // skipped; the other hooks guard in the same way.
        if (began) {
            began(point);
        }
    }
    void onStepTouchMoved(eng::Vec2 point) override {
        ++movesSeen;
        if (moved) {
            moved(point);
        }
    }
    void onStepTouchEnded() override {
        ++endsSeen;
        if (ended) {
            ended();
        }
    }
    void onLeaveHome() override {
        if (leftHome) {
            leftHome();
        }
    }
    void onScreenShot(bool succeeded, const std::string& path) override {
        // The frame handles the photo first, so the test's callback sees the scene as the frame
        // leaves it.
        GamePlayScene::onScreenShot(succeeded, path);
        if (photoTaken) {
            photoTaken(succeeded);
        }
    }
};

// A scene of the same frame with nothing of its own: no hand hint, like the spa.
class BareScene : public GamePlayScene {
  public:
    static eng::Scene* createScene() { return createSceneWithWorld<BareScene>(); }
    // With no loadParts override here, nothing in this class registers a hint, and the helpers
    // opened below run without one.
    BareScene() : GamePlayScene(kHelperSceneSettings) {}
    ~BareScene() override = default;
    std::function<void(eng::Vec2)> began;
    using GamePlayScene::hideHandHint;
    using GamePlayScene::moveHandHint;
    using GamePlayScene::showHandHint;

  protected:
    void onStepTouchBegan(eng::Vec2 point) override {
        if (began) {
            began(point);
        }
    }
};

// The scenes fixture with the helpers' stage on the search paths.
class HelperSceneTest : public ScenesTest {
  public:
    void SetUp() override {
        ScenesTest::SetUp();
        eng::FileUtils::instance().addSearchPath(SCENES_FIXTURE_DIR);
    }
};
