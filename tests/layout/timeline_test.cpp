/*
 * Loads timelines from layout files, plays, stops and pauses them by name or frame, and reads back
 * the node values and recorded events they cause. Each fixture puts a layout in a running scene
 * and then runs the timeline as an action on the layout's root, because the tracks find their
 * nodes by name beneath the node the timeline runs on. Time passes only when a test steps the
 * Director, so frame counts convert exactly: one step is two timeline frames. The first fixture
 * covers playback, interpolation and reporting; the second covers parts that share one timeline
 * but must not disturb each other.
 */
#include <gtest/gtest.h>

#include "eng/event_dispatcher.h"
#include "eng/node.h"
#include "eng/scene.h"
#include "eng/sprite.h"
#include "eng/timeline.h"
#include "layout_fixture.h"

using eng::Director;
using eng::Layout;
using eng::Node;
using eng::Timeline;

namespace {

// Anim.csb: "Move" 10..70 moves Box from x 0 to 600; "Loop" 0..60; "Late" 70..100. Opacity
// 0 → 240 over 0..60, scale 1 → 2 (quad in) over 0..30 and back by 60, Flag visible from 40 to 80,
// Flag's picture switches at 50. At 30 frames a second of game time a timeline moves 2 frames a
// frame.
class TimelineTest : public LayoutTest {
  protected:
    // A failed assertion here makes gtest skip the test body, so tests use the pointers without
    // checking them again. The events are cleared last, so counts in the tests start after loading
    // and after the timeline was attached.
    void SetUp() override {
        LayoutTest::SetUp();
        scene = eng::Scene::create();
        Director::instance().runWithScene(scene);
        layout = Layout::createNode("Anim.csb");
        ASSERT_NE(layout, nullptr);
        scene->addChild(layout);
        box = layout->childByName("Box");
        flag = layout->childByName("Flag");
        timeline = Timeline::create("Anim.csb");
        layout->runAction(timeline);
        events.clear();
    }

    // Plain pointers without a reference of their own: a test that detaches one of these objects
    // has to retain it first.
    eng::Scene* scene = nullptr;
    Node* layout = nullptr;
    Node* box = nullptr;
    Node* flag = nullptr;
    Timeline* timeline = nullptr;
};

TEST_F(TimelineTest, AnimationFromTenToSeventyTakesOneSecond) {
    timeline->play("Move", false);
    EXPECT_FLOAT_EQ(timeline->currentFrame(), 10);
    // After 29 steps the timeline is at 10 + 58 = 68, where x is 600 * 58 / 60 = 580. The
    // thirtieth step lands exactly on 70.
    Director::instance().stepFrames(29);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_LT(box->position().x, 600);
    Director::instance().stepFrames(1);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FLOAT_EQ(timeline->currentFrame(), 70);
    EXPECT_FLOAT_EQ(box->position().x, 600);
}

// Played while a frame runs (from a touch, a callback), an animation takes its first step on the
// next frame, like anything else started then: "Move" (one second) ends 30 frames later.
TEST_F(TimelineTest, AnAnimationPlayedDuringAFrameStartsOnTheNext) {
    auto* listener = eng::EventListenerTouchOneByOne::create();
    // The callback ignores the touch's position, so the point queued below need not lie on Box.
    // The touch is only queued, and its callback runs inside the next stepFrame, which puts the
    // play in the middle of a frame.
    listener->onTouchBegan = [this](eng::Touch*) {
        timeline->play("Move", false);
        return true;
    };
    Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener, box);
    Director::instance().eventDispatcher().queueTouch(eng::TouchPhase::Began, 1, {1, 1});
    Director::instance().stepFrame();
    EXPECT_FLOAT_EQ(timeline->currentFrame(), 10) << "not stepped in the touch's frame";
    Director::instance().stepFrames(29);
    EXPECT_TRUE(timeline->isPlaying());
    Director::instance().stepFrames(1);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FLOAT_EQ(box->position().x, 600);

    // From work picked up before the actions step (a network completion, a Java-side answer).
    Director::instance().postToEngineThread([this] { timeline->play("Move", false); });
    // The timeline was resting at 70, so reading 10 proves that the posted play ran in this frame
    // and also that the frame did not advance it. The full 30 steps are still needed afterwards.
    Director::instance().stepFrame();
    EXPECT_FLOAT_EQ(timeline->currentFrame(), 10);
    Director::instance().stepFrames(30);
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(TimelineTest, OneShotHoldsItsLastFrame) {
    timeline->play("Move", false);
    // Twice the animation's length: without the stop at its end the timeline would have run on
    // past 70.
    Director::instance().stepFrames(60);
    EXPECT_FLOAT_EQ(timeline->currentFrame(), 70);
    EXPECT_FLOAT_EQ(box->position().x, 600);
    // The timeline stays on its node, ready for the next play.
    EXPECT_EQ(layout->runningActionCount(), 1u);
    timeline->play("Loop", true);
    EXPECT_TRUE(timeline->isPlaying());
}

TEST_F(TimelineTest, LoopsWrapKeepingTheLeftoverTime) {
    timeline->play("Loop", true);
    Director::instance().stepFrames(45);  // 90 frames: once round and 30 further
    EXPECT_TRUE(timeline->isPlaying());
    // 90 - 60 leaves 30. Restarting at 0 on each wrap would drop the leftover, and the loop would
    // drift whenever a step overshoots its end. Opacity at 30 is 240 * 30 / 60 = 120.
    EXPECT_NEAR(timeline->currentFrame(), 30, 1e-3);
    EXPECT_NEAR(box->opacity(), 120, 1);
}

TEST_F(TimelineTest, StopAtFramePausesThere) {
    timeline->play("Loop", true);
    // The loop is at frame 10 when the jump comes. If it still played afterwards, the ten steps
    // below would carry it from 40 to 60. Landing exactly on 40 also applies the key that shows
    // Flag.
    Director::instance().stepFrames(5);
    timeline->gotoFrameAndPause(40);
    EXPECT_FALSE(timeline->isPlaying());
    Director::instance().stepFrames(10);
    EXPECT_FLOAT_EQ(timeline->currentFrame(), 40);
    EXPECT_TRUE(flag->isVisible());
    // A following play starts the named animation from its own start.
    timeline->play("Move", false);
    EXPECT_FLOAT_EQ(timeline->currentFrame(), 10);
}

TEST_F(TimelineTest, WhatTheCodeSetsHoldsUntilTheTracksNextKey) {
    timeline->play("Move",
                   false);  // Flag's visibility keys: hidden at 0, shown at 40, hidden at 80
    // Playing applies the start frame at once: at 10 the latest visibility key is the one at 0,
    // which hides Flag. From then on the track writes only when a step reaches another key, so a
    // value set by code survives in between.
    EXPECT_FALSE(flag->isVisible());
    flag->setVisible(true);
    Director::instance().stepFrames(5);  // frame 20: no key of Flag's track reached
    EXPECT_TRUE(flag->isVisible());
    flag->setVisible(false);
    Director::instance().stepFrames(10);  // frame 40: the key shows it
    EXPECT_TRUE(flag->isVisible());
    flag->setVisible(false);
    Director::instance().stepFrames(15);  // to the end at 70, short of the key at 80
    EXPECT_FALSE(flag->isVisible());
    // Box's position track tweens on every step until its last key, then lets go.
    box->setPosition(5, 5);
    timeline->play("Late", false);  // 70..100, after the position track's last key (70)
    // Starting "Late" writes the value of frame 70 over the 5 set just before. Only a position set
    // after the play survives the steps, because no position key lies ahead.
    EXPECT_FLOAT_EQ(box->position().x, 600);
    box->setPosition(5, 5);
    Director::instance().stepFrames(5);
    EXPECT_EQ(box->position(), eng::Vec2(5, 5));
}

TEST_F(TimelineTest, HalfSpeedDoublesTheTime) {
    // At half speed a step is one timeline frame, so the 60 frames of "Move" need 60 steps and
    // step 59 stops at 69. The speed is set before the play and must not be reset by it.
    timeline->setTimeSpeed(0.5f);
    timeline->play("Move", false);
    Director::instance().stepFrames(59);
    EXPECT_TRUE(timeline->isPlaying());
    Director::instance().stepFrames(1);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FLOAT_EQ(box->position().x, 600);
}

TEST_F(TimelineTest, PauseAndResume) {
    timeline->play("Move", false);
    Director::instance().stepFrames(5);
    timeline->pause();
    Director::instance().stepFrames(5);
    // Five steps took it from 10 to 20, and the five while paused added nothing. Resuming goes on
    // from 20 to 30 without catching up the paused time.
    EXPECT_FLOAT_EQ(timeline->currentFrame(), 20);
    timeline->resume();
    Director::instance().stepFrames(5);
    EXPECT_FLOAT_EQ(timeline->currentFrame(), 30);
}

TEST_F(TimelineTest, TracksInterpolateAndSwitches) {
    struct Case {
        int frame;
        float x, scale, rotation;
        int opacity;
        eng::Color3B color;
        bool flagVisible;
        const char* flagPicture;
    };
    // Each row is the full state at one frame, so a jump must set every track regardless of the
    // frame before. At 15, x is 600 * 5 / 60 = 50 and opacity 240 * 15 / 60 = 60. Frames 79 and 80
    // lie on either side of the key that hides Flag.
    const Case cases[] = {
        {0, 0, 1, 0, 0, {0, 0, 0}, false, "Flag.png"},
        {15, 50, 1.25f, 15, 60, {64, 32, 0}, false, "Flag.png"},       // quad in: 1 + 0.5²
        {40, 300, 5 / 3.0f, 40, 160, {170, 85, 0}, true, "Flag.png"},  // linear from 30: 2 → 1
        {50, 400, 4 / 3.0f, 50, 200, {213, 107, 0}, true, "Flag2.png"},
        {79, 600, 1, 79, 240, {255, 128, 0}, true, "Flag2.png"},
        {80, 600, 1, 80, 240, {255, 128, 0}, false, "Flag2.png"},
    };
    for (const Case& c : cases) {
        timeline->gotoFrameAndPause(c.frame);
        SCOPED_TRACE(c.frame);
        EXPECT_NEAR(box->position().x, c.x, 1e-3);
        EXPECT_NEAR(box->scaleX(), c.scale, 1e-4);
        EXPECT_NEAR(box->rotation(), c.rotation, 1e-3);
        // Opacity and colour are whole numbers, so a tolerance of 1 allows for rounding: red at 15
        // is 255 * 15 / 60 = 63.75.
        EXPECT_NEAR(box->opacity(), c.opacity, 1);
        EXPECT_NEAR(box->color().r, c.color.r, 1);
        EXPECT_NEAR(box->color().g, c.color.g, 1);
        EXPECT_EQ(flag->isVisible(), c.flagVisible);
        EXPECT_EQ(static_cast<eng::Sprite*>(flag)->pictureName(), c.flagPicture);
    }
}

TEST_F(TimelineTest, PlaysAndStopsAreReported) {
    timeline->play("Loop", true);
    // A stop at a frame is reported as an "anim" event too, told apart by its "goto" field and
    // carrying the frame.
    timeline->gotoFrameAndPause(12);
    auto anims = events.named("anim");
    ASSERT_EQ(anims.size(), 2u);
    EXPECT_EQ(anims[0].text("node"), "Anim");
    EXPECT_EQ(anims[0].text("name"), "Loop");
    EXPECT_EQ(*anims[0].field("loop"), eng::FieldValue(true));
    EXPECT_EQ(anims[1].text("node"), "Anim");
    EXPECT_EQ(*anims[1].field("goto"), eng::FieldValue(true));
    EXPECT_EQ(*anims[1].field("frame"), eng::FieldValue(int64_t{12}));
}

TEST_F(TimelineTest, StopBeforeRunningIsReportedWithTheNodeItRunsOn) {
    Timeline* early = Timeline::create("Anim.csb");
    // There is no node to name yet, so nothing is reported. The stop is kept and takes effect in
    // runAction, which applies frame 50 (x = 600 * 40 / 60 = 400) and reports it under the name
    // the node has at that moment, so setName comes first.
    early->gotoFrameAndPause(50);
    EXPECT_TRUE(events.named("anim").empty());
    Node* other = Layout::createNode("Anim.csb");
    other->setName("Other");
    scene->addChild(other);
    other->runAction(early);
    auto anims = events.named("anim");
    ASSERT_EQ(anims.size(), 1u);
    EXPECT_EQ(anims[0].text("node"), "Other");
    EXPECT_FLOAT_EQ(other->childByName("Box")->position().x, 400);
}

TEST_F(TimelineTest, UnknownAnimationIsMissingAndChangesNothing) {
    timeline->gotoFrameAndPause(20);
    // The jump to 20 reports an "anim" event of its own, which would spoil the check that the
    // failed play reports none.
    events.clear();
    timeline->play("Nope", true);
    EXPECT_EQ(countEvents("missing", "name", "Nope"), 1u);
    EXPECT_EQ(countEvents("missing", "file", "Anim.csb"), 1u);
    EXPECT_TRUE(events.named("anim").empty());
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FLOAT_EQ(timeline->currentFrame(), 20);
}

TEST_F(TimelineTest, FrameOutsideTheTimelineIsMissingAndClamped) {
    // The request is reported with the frame as asked, then clamped to the last frame, 100. Box
    // keeps x 600 there because its last position key is at 70.
    timeline->gotoFrameAndPause(500);
    EXPECT_EQ(countEvents("missing", "name", "frame 500"), 1u);
    EXPECT_FLOAT_EQ(timeline->currentFrame(), 100);
    EXPECT_FLOAT_EQ(box->position().x, 600);
}

TEST_F(TimelineTest, TrackWithoutItsNodeIsMissing) {
    Node* bare = Node::create();
    bare->setName("Bare");
    scene->addChild(bare);
    // Nodes are looked up when the timeline starts on its node, so the gaps show without any play.
    // Box has several tracks, yet its absence is reported once.
    bare->runAction(Timeline::create("Anim.csb"));
    EXPECT_EQ(countEvents("missing", "name", "Box"), 1u);
    EXPECT_EQ(countEvents("missing", "name", "Flag"), 1u);
}

TEST_F(TimelineTest, StoppingTheNodesActionsStopsTheTimeline) {
    // Stopping the actions takes the timeline off its node, so this reference keeps it alive until
    // the matching release.
    timeline->retain();
    timeline->play("Move", false);
    layout->stopAllActions();
    Director::instance().stepFrames(10);
    // Play put the timeline on frame 10, where x is 0; ten more steps would have moved Box to 200.
    EXPECT_FLOAT_EQ(box->position().x, 0);
    timeline->release();
}

TEST_F(TimelineTest, NestedLayoutsTimelineRunsOnTheNestingNode) {
    Node* props = Layout::createNode("Props.csb");
    ASSERT_NE(props, nullptr);
    scene->addChild(props);
    Node* nested = props->childByName("Nested");
    Timeline* child = Timeline::create("Child.csb");
    // The timeline runs on the nesting node, so its tracks resolve within the nested layout and
    // its events carry the name "Nested".
    nested->runAction(child);
    child->play("Blink", false);
    Director::instance().stepFrames(5);  // frame 10 of 0..20
    Node* pupil = Layout::findNode(nested, "Main/faceBone/lenBone/len");
    ASSERT_NE(pupil, nullptr);
    EXPECT_NEAR(pupil->position().x, 5.5f, 1e-3);
    EXPECT_EQ(events.named("anim")[0].text("node"), "Nested");
}

TEST_F(TimelineTest, MissingFileGivesAnEmptyTimeline) {
    Timeline* empty = Timeline::create("NoSuch.csb");
    ASSERT_NE(empty, nullptr);
    layout->runAction(empty);
    // Clearing after the timeline is attached leaves only what the play reports, so the single
    // "missing" event belongs to it.
    events.clear();
    empty->play("Any", false);
    EXPECT_EQ(countEvents("missing", "file", "NoSuch.csb"), 1u);
    EXPECT_FALSE(empty->isPlaying());
}

}  // namespace

// Share.csb: "LeftIn" 0..30 and "LeftOut" 30..60 move Left (keys 0..54, not holding) out to
// x 100 and back; "RightIn" 60..90 moves Right (keys 60..90, not holding) to x 200 while its
// holding opacity track runs 0..90.
class SharedTimelineTest : public LayoutTest {
  protected:
    void SetUp() override {
        LayoutTest::SetUp();
        scene = eng::Scene::create();
        Director::instance().runWithScene(scene);
        layout = Layout::createNode("Share.csb");
        ASSERT_NE(layout, nullptr);
        scene->addChild(layout);
        left = layout->childByName("Left");
        right = layout->childByName("Right");
        timeline = Timeline::create("Share.csb");
        layout->runAction(timeline);
    }
    // One second is 60 timeline frames, twice the 30 of each animation here, so on return the
    // animation has ended and its final values are in place.
    void play(const char* animation) {
        timeline->play(animation, false);
        Director::instance().stepSeconds(1);
    }

    eng::Scene* scene = nullptr;
    Node* layout = nullptr;
    Node* left = nullptr;
    Node* right = nullptr;
    Timeline* timeline = nullptr;
};

TEST_F(SharedTimelineTest, APartThatDoesNotHoldStaysWhereItIsThroughAnotherPartsAnimation) {
    play("LeftIn");
    ASSERT_EQ(left->position(), eng::Vec2(100, 0));
    play("RightIn");
    // Left's keys end at 54, before RightIn starts at 60. Clamping to the last key would throw
    // Left back to 0 and undo LeftIn.
    EXPECT_EQ(left->position(), eng::Vec2(100, 0)) << "not its last key over RightIn's frames";
    EXPECT_EQ(right->position(), eng::Vec2(200, 0));
    EXPECT_EQ(right->opacity(), 255);
    play("LeftOut");
    EXPECT_EQ(left->position(), eng::Vec2(0, 0));
    // LeftOut's last frame, 60, is also Right's first key, where x is 0. Touching a track only at
    // that edge must not write it, or Right would jump back from 200.
    EXPECT_EQ(right->position(), eng::Vec2(200, 0)) << "LeftOut ends on Right's first key";
    // The opacity track runs from 100 at frame 0 to 255 at 90, so at 60 it is about 203. It
    // follows any animation's frames, unlike the position track of the same node.
    EXPECT_NEAR(right->opacity(), 100 + 155 * 60 / 90.0, 1) << "a holding track is shown";
}

TEST_F(SharedTimelineTest, AStopAtAFrameShowsOnlyThePartsWhoseKeysSpanIt) {
    play("LeftIn");
    timeline->gotoFrameAndPause(75);
    EXPECT_EQ(left->position(), eng::Vec2(100, 0));
    // 75 is halfway through Right's keys at 60..90, so x is 100, while Left's keys do not span it
    // and Left keeps what LeftIn gave it.
    EXPECT_NEAR(right->position().x, 100, 1e-3);
    timeline->gotoFrameAndPause(0);
    EXPECT_EQ(left->position(), eng::Vec2(0, 0));
    EXPECT_NEAR(right->position().x, 100, 1e-3) << "frame 0 lies before Right's keys";
}
