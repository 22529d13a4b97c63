// The frame's step helpers, each driven by real touches through the helpers' test scene: touches
// left unclaimed, layout roots, hand hints by name, node tweens in chains, fly-back times, the
// home hook, fades of their own length, rubbing and the item grid.

#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/particle_system.h"
#include "eng/sprite.h"
#include "helper_scene.h"
#include "screens/GamePlaySceneSelection.h"

namespace {

using FrameHelpersTest = HelperSceneTest;

// Keeps the order in which the lines were logged and leaves repeated lines in, so a caller can
// also check how often a message came.
std::vector<std::string> logLines(eng::EventRecorder& events) {
    std::vector<std::string> lines;
    for (const eng::Event& event : events.named("log")) {
        lines.push_back(event.text("text"));
    }
    return lines;
}

// Matches part of a line, so callers need not give whatever the logger puts around their message.
bool logged(eng::EventRecorder& events, std::string_view text) {
    for (const std::string& line : logLines(events)) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The began hook decides the claim: it declines when the press lands on the Decline node. The move
// and the release that follow must then never reach the scene's counters.
TEST_F(FrameHelpersTest, ADeclinedTouchBringsNoMovesAndNoEnd) {
    auto* scene = start<HelperScene>();
    eng::Node* decline = scene->stage("Decline");
    scene->began = [&](eng::Vec2 point) {
        if (GamePlayScene::hits(decline, point)) {
            scene->declineTouch();
        }
    };
    press(centre(decline));
    moveTo(kNothing);
    release(kNothing);
    EXPECT_EQ(scene->movesSeen, 0);
    EXPECT_EQ(scene->endsSeen, 0);

    // The next touch is claimed again.
    press(kNothing);
    // This touch began off the Decline node, so passing over it now changes nothing; the claim is
    // settled at the press.
    moveTo(centre(decline));
    release(centre(decline));
    EXPECT_EQ(scene->movesSeen, 1);
    EXPECT_EQ(scene->endsSeen, 1);
}

TEST_F(FrameHelpersTest, LayoutRootsTakeTheirZOrderAndFindTheirOwnParts) {
    auto* scene = start<HelperScene>();
    EXPECT_EQ(scene->mainLayout()->localZOrder(), 1);
    EXPECT_EQ(scene->second.node->localZOrder(), 0);
    EXPECT_EQ(scene->second.node->position(), eng::Vec2(480, 320));
    eng::Node* dress = scene->part(scene->second.node, "Dress");
    EXPECT_EQ(dress->parent(), scene->second.node);
    EXPECT_EQ(scene->part("Dress")->parent(), scene->mainLayout()) << "a stand-in";

    events().clear();
    scene->part(scene->second.node, "Nowhere");
    const std::vector<eng::Event> missing = events().named("missing");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].text("file"), "HelperSecond.csb");
    EXPECT_EQ(missing[0].text("name"), "Nowhere");
}

// A step that changes a part's picture or restarts its emitter carries on when the layout lacks
// the part or has one of another kind there.
TEST_F(FrameHelpersTest, APictureOrEmitterPartMissingOrOfAnotherKindIsStoodInFor) {
    auto* scene = start<HelperScene>();
    EXPECT_EQ(scene->spritePart("Target"), scene->stage("Target"));

    events().clear();
    eng::Sprite* missing = scene->spritePart("Nowhere");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->parent(), scene->mainLayout());
    missing->setTexture("Helper/item.png");
    const std::vector<eng::Event> reported = events().named("missing");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].text("file"), "HelperScene.csb");
    EXPECT_EQ(reported[0].text("name"), "Nowhere");

    events().clear();
    eng::Sprite* notAPicture = scene->spritePart("grid");
    ASSERT_NE(notAPicture, nullptr);
    // The grid node exists but is no sprite, so the caller gets a different node instead of a
    // wrong cast, and the log says "not a picture" where an absent part gives a "missing" event.
    EXPECT_NE(static_cast<eng::Node*>(notAPicture), scene->stage("grid"));
    EXPECT_TRUE(logged(events(), "HelperScene.csb: \"grid\" is not a picture"));
    eng::ParticleSystem* notAnEmitter = scene->emitterPart("Target");
    ASSERT_NE(notAnEmitter, nullptr);
    EXPECT_TRUE(logged(events(), "HelperScene.csb: \"Target\" is not an emitter"));
    notAnEmitter->resetSystem();
    stepFrames(5);
    EXPECT_EQ(notAnEmitter->emittedCount(), 0u);
}

TEST_F(FrameHelpersTest, HandHintsAreShownHiddenAndMovedByName) {
    auto* scene = start<HelperScene>();
    eng::Node* main = scene->handHint("Hand");
    eng::Node* second = scene->handHint("second");
    eng::Node* own = scene->handHint("own");
    ASSERT_NE(main, nullptr);
    // A call without a name means the main hint, the one called "Hand". The scene's own hint is a
    // child of the scene itself, and its z-order 2 puts it above the main layout at 1.
    EXPECT_EQ(scene->handHint(), main);
    EXPECT_EQ(second->parent(), scene->second.node);
    EXPECT_EQ(own, scene->ownHand);
    EXPECT_EQ(own->parent(), scene);
    EXPECT_EQ(own->localZOrder(), 2);
    EXPECT_EQ(own->position(), HelperScene::kOwnHandAt);
    EXPECT_EQ(own->anchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(own->rotation(), HelperScene::kOwnHandRotation);
    for (eng::Node* hand : {main, second, own}) {
        EXPECT_FALSE(hand->isVisible());
    }
    EXPECT_TRUE(played("Hand:HandAni"));
    EXPECT_TRUE(played("HandPointer:HandAni"));
    EXPECT_TRUE(played("HelperHand:HandAni"));

    // Moving a hint does not show it: "own" gets its new place and stays hidden. Showing the main
    // hint also leaves "second" visible, so hints are switched one by one.
    scene->began = [&](eng::Vec2) {
        scene->showHandHint("second");
        scene->moveHandHint("own", {500, 500});
        scene->showHandHint();
    };
    tap(kNothing);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(own->isVisible());
    EXPECT_EQ(own->position(), eng::Vec2(500, 500));

    scene->began = [&](eng::Vec2) {
        scene->hideHandHintAt("second", {10, 20});
        scene->hideHandHint();
    };
    tap(kNothing);
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(second->position(), eng::Vec2(10, 20));
}

TEST_F(FrameHelpersTest, AHintNameNoHintHasIsLoggedAndChangesNothing) {
    auto* scene = start<HelperScene>();
    scene->began = [&](eng::Vec2) { scene->showHandHint("Hand9"); };
    tap(kNothing);
    EXPECT_TRUE(logged(events(), "HelperScene: no hand hint \"Hand9\""));
    // An unknown name must not fall back to the main hint, so that one has to stay hidden.
    EXPECT_FALSE(scene->handHint()->isVisible());
}

TEST_F(FrameHelpersTest, AScenewithoutHintsCarriesOn) {
    auto* scene = start<BareScene>();
    EXPECT_EQ(scene->handHint(), nullptr);
    // With no hints at all, handHint gives null and each of the three calls logs one line and
    // returns. The expected list therefore holds the same message three times, here without a name
    // in it.
    scene->began = [&](eng::Vec2) {
        scene->showHandHint();
        scene->moveHandHint({1, 2});
        scene->hideHandHint();
    };
    tap(kNothing);
    EXPECT_EQ(runningScreen<BareScene>(), scene);
    std::vector<std::string> hints;
    for (const std::string& line : logLines(events())) {
        if (line.find("hand hint") != std::string::npos) {
            hints.push_back(line);
        }
    }
    EXPECT_EQ(hints, std::vector<std::string>(3, "HelperScene: no hand hint"));
}

TEST_F(FrameHelpersTest, AGirlRunsTheTimelineOfTheLayoutSheIsNamedAfter) {
    auto* scene = start<HelperScene>();
    // The last piece of the path gives both the node's name and the timeline's file,
    // HelperGirl.csb. The girl sits one level below a child of the root, as the path's two pieces
    // say.
    const HelperScene::AnimatedNode girl = scene->loadGirl(scene->second.node, "Stage/HelperGirl");
    EXPECT_EQ(girl.node->name(), "HelperGirl");
    EXPECT_EQ(girl.node->parent()->parent(), scene->second.node);
    EXPECT_EQ(girl.timeline->file(), "HelperGirl.csb");
    EXPECT_TRUE(girl.timeline->hasAnimation("BreathAni"));
    const HelperScene::AnimatedNode part = scene->animatedPart("Hand", "HelperHand.csb");
    EXPECT_EQ(part.node, scene->handHint("Hand"));
    EXPECT_EQ(part.timeline->file(), "HelperHand.csb");
}

TEST_F(FrameHelpersTest, NumberedNamesJoinStemAndNumber) {
    EXPECT_EQ(HelperScene::numbered("Girl", 2), "Girl2");
    EXPECT_EQ(HelperScene::numbered("makebtn", 10), "makebtn10");
}

// --- navigation ----------------------------------------------------------------------------

TEST_F(FrameHelpersTest, HomeRunsTheScenesHookAfterTheEffectsStopAndBeforeTheFade) {
    auto* scene = start<HelperScene>();
    size_t stopsBefore = 0;
    // Both values start out wrong on purpose: if the hook is never run, stopsBefore stays 0 and
    // replacementsBefore stays 1, and both checks below fail.
    size_t replacementsBefore = 1;
    scene->leftHome = [&] {
        stopsBefore = events().named("effect").size();
        replacementsBefore = replacements();
        scene->playbackGroundMusic("sounds/bg.mp3");
    };
    events().clear();
    tap(scene->homeButton());
    EXPECT_GT(stopsBefore, 0u);
    EXPECT_EQ(replacementsBefore, 0u);
    EXPECT_EQ(replacements(), 1u);
    std::vector<std::string> played;
    for (const eng::Event& event : events().named("music")) {
        if (event.text("op") == "play") {
            played.push_back(event.text("path"));
        }
    }
    EXPECT_EQ(played, std::vector<std::string>{"sounds/bg.mp3"});
}

TEST_F(FrameHelpersTest, AFadeOfItsOwnLengthTakesExactlyItsFrames) {
    auto* scene = start<HelperScene>();
    scene->began = [&](eng::Vec2) { scene->runScene(GamePlaySceneSelection::createScene(), 0.8f); };
    press(kNothing);
    const std::vector<eng::Event> fades = events().named("scene");
    ASSERT_FALSE(fades.empty());
    // The fade is given as a float and recorded as a double. 0.8f widened is not exactly 0.8, so
    // the expected value is widened in the same way.
    EXPECT_DOUBLE_EQ(std::get<double>(*fades.back().field("fade")), double(0.8f));
    eng::Director& director = eng::Director::instance();
    // At 30 frames a second 0.8 seconds is 24 frames: after 23 the transition still runs, and the
    // 24th ends it.
    stepFrames(23);
    EXPECT_TRUE(director.isInTransition());
    stepFrames(1);
    EXPECT_FALSE(director.isInTransition());
    EXPECT_NE(runningScreen<GamePlaySceneSelection>(), nullptr);
}

}  // namespace
