/*
 * Checks on which frame the engine's actions take effect and what values they leave on a node.
 * Each test starts with a node in a running scene, gives it actions and steps the director by
 * whole frames, so elapsed time is the frame count times the frame interval, 1/30 second unless a
 * test changes it. Callbacks note the director's frame index, which turns timing into plain lists
 * of numbers. Later tests stop actions, remove their node or replace the scene while actions are
 * still running.
 */
#include <vector>

#include "eng/action.h"
#include "eng/node.h"
#include "engine_fixture.h"

using namespace eng;

class ActionTest : public EngineTest {
  protected:
    // The base set-up runs first, because the scene can only be started on the director it
    // prepares.
    void SetUp() override {
        EngineTest::SetUp();
        scene = runNewScene();
        node = Node::create();
        scene->addChild(node);
    }
    // The callback keeps a reference to the list, so the list must live as long as the action can
    // still fire.
    CallFunc* recordFrame(std::vector<uint64_t>& frames) {
        return CallFunc::create([this, &frames] { frames.push_back(director().frameIndex()); });
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(ActionTest, ChainOfWaitsAndCallbacksFiresEachOnTheFrameItsTimeIsReached) {
    // The waits add up to 1.0, 1.5, 1.6 and 3.8 seconds, which are frames 30, 45, 48 and 114. Two
    // callbacks in a row share frame 48, as a callback takes no time.
    std::vector<uint64_t> frames;
    node->runAction(
        Sequence::create(DelayTime::create(1.0f), recordFrame(frames), DelayTime::create(0.5f),
                         recordFrame(frames), DelayTime::create(0.1f), recordFrame(frames),
                         recordFrame(frames), DelayTime::create(2.2f), recordFrame(frames)));
    director().stepFrames(200);
    EXPECT_EQ(frames, (std::vector<uint64_t>{30, 45, 48, 48, 114}));
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST_F(ActionTest, LeftoverTimeCarriesIntoTheNextStep) {
    director().setAnimationInterval(0.25);
    // If the rest of the first frame were lost, the second wait would start at 0.25 seconds, last
    // two more frames and fire on frame 3.
    std::vector<uint64_t> frames;
    // 0.1 + 0.3 = 0.4 s: reached within the second frame even though no frame ends at 0.1 s.
    node->runAction(
        Sequence::create(DelayTime::create(0.1f), DelayTime::create(0.3f), recordFrame(frames)));
    director().stepFrames(3);
    EXPECT_EQ(frames, std::vector<uint64_t>{2});
}

TEST_F(ActionTest, RepeatForeverRunsUntilStopped) {
    std::vector<uint64_t> frames;
    Action* loop = node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(2.0f), recordFrame(frames))));
    director().stepFrames(200);
    EXPECT_EQ(frames, (std::vector<uint64_t>{60, 120, 180}));
    node->stopAction(loop);
    // The next round would have fired on frame 240, which lies within these 100 frames.
    director().stepFrames(100);
    EXPECT_EQ(frames.size(), 3u);
}

TEST_F(ActionTest, RepeatRunsItsCountThenEnds) {
    std::vector<uint64_t> frames;
    node->runAction(
        Repeat::create(Sequence::create(DelayTime::create(0.5f), recordFrame(frames)), 3));
    director().stepFrames(100);
    EXPECT_EQ(frames, (std::vector<uint64_t>{15, 30, 45}));
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST_F(ActionTest, SpawnRunsItsPartsTogether) {
    node->runAction(Spawn::create(MoveTo::create(1.0f, {90, 30}), ScaleTo::create(0.5f, 2.0f)));
    director().stepFrames(15);
    // The move is half done after 15 of its 30 frames, so x is 45, while the shorter scaling has
    // already ended.
    EXPECT_NEAR(node->position().x, 45, 1e-3);
    EXPECT_FLOAT_EQ(node->scale(), 2.0f);
    director().stepFrames(15);
    EXPECT_EQ(node->position(), Vec2(90, 30));
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST_F(ActionTest, IntervalActionsEndExactlyOnTheirTargets) {
    node->setPosition(10, 10);
    node->setOpacity(0);
    node->runAction(MoveBy::create(1.0f, {20, -10}));
    node->runAction(RotateBy::create(0.5f, 90));
    node->runAction(FadeIn::create(0.3f));
    node->runAction(TintTo::create(1.0f, 255, 0, 64));
    node->runAction(ScaleTo::create(1.0f, 0.0f, 3.0f));
    // Thirty frames are exactly the longest duration here. Most checks below ask for equality, so
    // the last step must set the target itself and not a rounded sum.
    director().stepFrames(30);
    EXPECT_EQ(node->position(), Vec2(30, 0));
    EXPECT_FLOAT_EQ(node->rotation(), 90);
    EXPECT_EQ(node->opacity(), 255);
    EXPECT_EQ(node->color(), (Color3B{255, 0, 64}));
    EXPECT_FLOAT_EQ(node->scaleX(), 0.0f);
    EXPECT_FLOAT_EQ(node->scaleY(), 3.0f);
    node->runAction(FadeOut::create(0.5f));
    // The shorter fade ends on frame 3 and the longer one on frame 15.
    node->runAction(FadeTo::create(0.1f, 100));
    director().stepFrames(15);
    EXPECT_EQ(node->opacity(), 0);  // the later-ending fade has the last word
}

TEST_F(ActionTest, MovesRunningTogetherAddUp) {
    node->setPosition(10, 10);
    node->runAction(MoveBy::create(1.0f, {0, 30}));
    node->runAction(MoveBy::create(2.0f, {60, 0}));
    // After half a second the first move has added 15 to y and the second, a quarter done, 15 to
    // x, so both read 25. Each has to add its own change, because setting positions from its own
    // start would wipe out the other's.
    director().stepFrames(15);
    EXPECT_NEAR(node->position().x, 25, 1e-3);
    EXPECT_NEAR(node->position().y, 25, 1e-3);
    director().stepFrames(45);
    EXPECT_EQ(node->position(), Vec2(70, 40));
}

TEST_F(ActionTest, EasesStartAndEndAtTheirEndpoints) {
    ActionEase* eases[] = {EaseBounceInOut::create(DelayTime::create(1)),
                           EaseExponentialInOut::create(DelayTime::create(1)),
                           EaseCubicInOut::create(DelayTime::create(1))};
    // Every curve must pass through 0, one half and 1, lying below the straight line in the first
    // half and above it in the second.
    for (ActionEase* ease : eases) {
        EXPECT_EQ(ease->ease(0.0f), 0.0f);
        EXPECT_EQ(ease->ease(1.0f), 1.0f);
        EXPECT_NEAR(ease->ease(0.5f), 0.5f, 1e-6);
        EXPECT_LT(ease->ease(0.25f), 0.25f);
        EXPECT_GT(ease->ease(0.75f), 0.75f);
    }
}

TEST_F(ActionTest, EasedMoveArrivesExactly) {
    node->runAction(EaseExponentialInOut::create(MoveTo::create(0.5f, {100, 50})));
    node->runAction(EaseBounceInOut::create(ScaleTo::create(0.5f, 3)));
    director().stepFrames(1);
    EXPECT_LT(node->position().x, 1.0f);
    director().stepFrames(14);
    EXPECT_EQ(node->position(), Vec2(100, 50));
    EXPECT_FLOAT_EQ(node->scale(), 3);
}

TEST_F(ActionTest, ActionsAddedBeforeEntryStartAtEntry) {
    Node* offstage = Node::create();
    // The node has no parent yet, so this reference keeps it alive during the frames before it is
    // added, and again after it is removed.
    offstage->retain();
    offstage->runAction(MoveBy::create(1.0f, {30, 0}));
    director().stepFrames(10);
    EXPECT_EQ(offstage->position(), Vec2(0, 0));
    scene->addChild(offstage);
    director().stepFrames(15);
    EXPECT_NEAR(offstage->position().x, 15, 1e-3);
    // Passing false removes the node without cleaning up, so its action is halted and not
    // finished: the position stays at 15.
    offstage->removeFromParent(false);
    director().stepFrames(15);
    EXPECT_NEAR(offstage->position().x, 15, 1e-3);
    offstage->release();
}

TEST_F(ActionTest, StoppingByTagAndRecursively) {
    Node* child = Node::create();
    node->addChild(child);
    Action* tagged = MoveBy::create(1, {10, 0});
    tagged->setTag(5);
    node->runAction(tagged);
    node->runAction(RotateBy::create(1, 10));
    child->runAction(RotateBy::create(1, 10));
    EXPECT_EQ(node->actionByTag(5), tagged);
    node->stopActionByTag(5);
    EXPECT_EQ(node->actionByTag(5), nullptr);
    EXPECT_EQ(node->runningActionCount(), 1u);
    node->stopAllActionsRecursive();
    EXPECT_EQ(node->runningActionCount(), 0u);
    EXPECT_EQ(child->runningActionCount(), 0u);
}

TEST_F(ActionTest, CallbackStoppingItsOwnNodeEndsTheChainSafely) {
    // Both chains are due on frame 3. Stopping the node's actions from inside the first one must
    // keep its second recorder from running, so only one entry is left.
    std::vector<uint64_t> frames;
    node->runAction(Sequence::create(DelayTime::create(0.1f), recordFrame(frames),
                                     CallFunc::create([this] { node->stopAllActions(); }),
                                     recordFrame(frames)));
    node->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this] { node->removeFromParent(); }))));
    director().stepFrames(10);
    EXPECT_EQ(frames, std::vector<uint64_t>{3});
}

TEST_F(ActionTest, ActionStartedByACallbackBeginsOnTheNextFrame) {
    std::vector<uint64_t> frames;
    node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] {
                                         // The outer callback fires on frame 15 and the new chain
                                         // takes its first step on frame 16, so its 15 frames end
                                         // on frame 30.
                                         node->runAction(Sequence::create(DelayTime::create(0.5f),
                                                                          recordFrame(frames)));
                                     })));
    director().stepFrames(60);
    EXPECT_EQ(frames, std::vector<uint64_t>{30});
}

TEST_F(ActionTest, SceneReplacementEndsTheOldScenesActions) {
    int calls = 0;
    // A callback has no duration, so repeating it forever means once a frame and not an endless
    // loop within one.
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
    director().stepFrames(3);
    EXPECT_EQ(calls, 3);
    director().replaceScene(Scene::create(), 0.5f);
    // These frames cover the half-second transition and the time after it; the old scene's loop
    // runs in neither.
    director().stepFrames(30);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionTest, RunningActionIsNotStartedOnASecondNode) {
    Node* other = Node::create();
    scene->addChild(other);
    Action* move = node->runAction(MoveBy::create(1.0f, {30, 0}));
    // The action already belongs to the first node, so this call is ignored: the second node gets
    // no action and the first one's move goes on undisturbed.
    other->runAction(move);
    director().stepFrames(30);
    EXPECT_EQ(node->position(), Vec2(30, 0));
    EXPECT_EQ(other->position(), Vec2(0, 0));
    EXPECT_EQ(other->runningActionCount(), 0u);
}
