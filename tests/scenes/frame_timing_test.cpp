// The frame's timed helpers on exact frames: whatever a touch starts takes its first step on the
// next frame, so D seconds later is exactly ceil(30 D) frames after the touch's frame.

#include <string>

#include "eng/director.h"
#include "helper_scene.h"

namespace {

using FrameTimingTest = HelperSceneTest;

TEST_F(FrameTimingTest, AFadeInAChainWaitsThenFadesOnExactFrames) {
    auto* scene = start<HelperScene>();
    eng::Node* target = scene->stage("Target");
    // "1 s: the mask waits 0.5 s and fades out in 3 s."
    scene->began = [&](eng::Vec2) { scene->then({{1.0f, [&] { fadeOut(target, 3.0f, 0.5f); }}}); };
    press(kNothing);  // the frame the chain starts in
    // 30 frames for the chain's 1 s and 15 for the 0.5 s wait: the fade is only about to begin, so
    // the target is still opaque.
    stepFrames(30 + 15);
    EXPECT_EQ(target->opacity(), 255);
    // The 3 s fade takes 90 frames. After 89 something is left, and the next frame, 135 after the
    // press, removes it.
    stepFrames(89);
    EXPECT_GT(target->opacity(), 0);
    stepFrames(1);
    EXPECT_EQ(target->opacity(), 0);
}

TEST_F(FrameTimingTest, MovesAndFlightsArriveOnExactFrames) {
    auto* scene = start<HelperScene>();
    eng::Node* item = scene->stage("Item");
    eng::Node* target = scene->stage("Target");
    eng::Node* dress = scene->part(scene->second.node, "Dress");
    // Counted rather than flagged, so a callback that ran twice would be noticed.
    int arrived = 0;
    scene->began = [&](eng::Vec2) {
        moveBy(target, {0, -300}, 1.0f);
        // Shrunk first, so that the scale of 1 checked on arrival shows that the flight restores
        // the size as well as moving the item.
        item->setScale(0.4f);
        flyTo(item, dress, 0.7f, [&] { ++arrived; });
    };
    press(kNothing);
    // 0.7 s is 21 frames: one short here, landed after the next.
    stepFrames(20);
    EXPECT_EQ(arrived, 0);
    EXPECT_NE(item->position(), dress->position());
    stepFrames(1);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(item->position(), dress->position()) << "both roots sit at the same place";
    EXPECT_FLOAT_EQ(item->scale(), 1.0f);
    // 21 + 8 = 29 frames since the press, one short of the 1 s move, which ends on the 30th.
    stepFrames(8);
    EXPECT_NE(target->position(), eng::Vec2(300, 0));
    stepFrames(1);
    EXPECT_EQ(target->position(), eng::Vec2(300, 0));
}

// One way home: its length in seconds and the same length in frames, so 0.5 s goes with 15.
struct FlyBack {
    const char* name;
    float seconds;
    int frames;
};

class FrameTimingFlyBack : public HelperSceneTest, public ::testing::WithParamInterface<FlyBack> {};

TEST_P(FrameTimingFlyBack, ADroppedItemFliesHomeInItsTimeThenTheHookRuns) {
    auto* scene = start<HelperScene>();
    eng::Node* item = scene->stage("Item");
    const eng::Vec2 home = item->position();
    bool dragging = false;
    int homeHooks = 0;
    scene->began = [&](eng::Vec2 point) {
        // Only a touch that starts on the item begins a drag. Without the flag, the moved hook
        // would pull the item along for any finger.
        if (GamePlayScene::hits(item, point)) {
            pickUp(item);
            dragging = true;
        }
    };
    scene->moved = [&](eng::Vec2 point) {
        if (dragging) {
            dragTo(item, point);
        }
    };
    scene->ended = [&] {
        dragging = false;
        sendHome(
            item, home, [&] { ++homeHooks; }, GetParam().seconds);
    };
    press(home);
    moveTo(kNothing);
    EXPECT_EQ(item->position(), kNothing);
    release(kNothing);  // the frame the way home starts in
    // One frame before arrival the hook must not have run and the item must still be away. The
    // following frame brings both together, and the count of 1 rules out a second call.
    stepFrames(GetParam().frames - 1);
    EXPECT_EQ(homeHooks, 0);
    EXPECT_NE(item->position(), home);
    stepFrames(1);
    EXPECT_EQ(homeHooks, 1);
    EXPECT_EQ(item->position(), home);
}

// The name field becomes part of the test's name, so it must be unique here and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Times, FrameTimingFlyBack,
                         ::testing::Values(FlyBack{"ByDefault", kDropBackSeconds, 9},
                                           FlyBack{"SpaMask", 0.5f, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
