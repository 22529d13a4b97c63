// The classroom's script where a player does the unexpected.

#include <string>

#include "scenes/GamePlayScenceClassRoom.h"
#include "scenes_fixture.h"

namespace {

using ClassRoomEdgeTest = ScenesTest;

TEST_F(ClassRoomEdgeTest, TapsBeforeTheHintOrOutOfOrderRunNothing) {
    auto* room = start<GamePlayScenceClassRoom>();
    const int64_t entered = frame();
    // A tap whose press and release come on the two frames before the hint.
    stepFrames(framesOf(11.0) - 3);
    tap(room->workingItem(1));
    EXPECT_FALSE(room->step("board").armed);
    // Counted from `entered`, taken before the early tap, so a tap that delayed or restarted the
    // wait for the hint would fail here.
    ASSERT_TRUE(expectOnFrame(entered, framesOf(11.0), [&] { return room->step("board").armed; }));
    // The girls' idle loops play on their own; only the props' animations count.
    auto propAnimations = [this] {
        size_t count = 0;
        for (const std::string& text : animations()) {
            // Adds 1 for a text that does not begin with "Girl" and 0 for one that does.
            count += !text.starts_with("Girl");
        }
        return count;
    };
    // Taken once the hint is due, so that whatever props played up to now is not blamed on the
    // taps below.
    const size_t animationsBefore = propAnimations();
    // Everything here belongs to a step other than the armed one. Item 1 is left out because
    // tapping it now would run the board step.
    for (eng::Node* target : {room->workingItem(2), room->workingItem(3), room->workingItem(4),
                              room->chalk(), room->duster(), room->mobile()}) {
        tap(target);
    }
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 0u);
    EXPECT_EQ(propAnimations(), animationsBefore);
    EXPECT_TRUE(room->step("board").armed);
    EXPECT_FALSE(room->step("duster").carried);
}

TEST_F(ClassRoomEdgeTest, ASecondTapOnADoneItemDoesNothing) {
    auto* room = start<GamePlayScenceClassRoom>();
    ASSERT_TRUE(expectOnFrame(frame(), framesOf(11.0), [&] { return room->step("board").armed; }));
    tap(room->workingItem(1));
    // The first tap has already run the step, so both counts must stay at 1 rather than reach 2.
    tap(room->workingItem(1));
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 1u);
    EXPECT_EQ(countEffect("sounds/when -touch-on-board.mp3"), 1u);
}

struct RubEnd {
    const char* name;
    uint8_t startOpacity;
    // Counted from 1 and including the move that ends the rub.
    int movesToEnd;
};

class ClassRoomRubEnd : public ScenesTest, public ::testing::WithParamInterface<RubEnd> {};

// The limit is tested against the opacity a move finds, not the one it leaves. Starting at 21, the
// first move finds 21 and carries on, and the second finds 20 or less and ends the rub; starting
// at 20, the first move already ends it.
TEST_P(ClassRoomRubEnd, TheRubEndsOnTheFirstMoveFindingOpacityTwentyOrLess) {
    auto* room = start<GamePlayScenceClassRoom>();
    walkTo(room, "duster");
    // Set directly, so that the rub begins right at the limit instead of after a long fade.
    room->wrongText()->setOpacity(GetParam().startOpacity);
    press(centre(room->duster()));
    ASSERT_TRUE(room->step("duster").carried);
    const eng::Vec2 text = room->wrongText()->boundingBox().center();
    // Runs one time fewer than `movesToEnd`: once for 21, not at all for 20 or 5.
    for (int move = 1; move < GetParam().movesToEnd; ++move) {
        // The one-point shift keeps this move's place different from the final one at `text`.
        moveTo({text.x + float(move % 2), text.y});
        EXPECT_TRUE(room->step("duster").carried);
    }
    moveTo(text);
    EXPECT_FALSE(room->step("duster").carried);
    EXPECT_FALSE(room->step("duster").armed);
    EXPECT_FALSE(room->wrongText()->isVisible());
    EXPECT_EQ(room->wrongText()->opacity(), 0);
    // Taken before the release, because the second until the next step counts from the move that
    // ended the rub, not from the finger lifting.
    const int64_t done = frame();
    release(text);
    EXPECT_TRUE(
        expectOnFrame(done, framesOf(1.0), [&] { return room->step("second chalk").armed; }));
}

INSTANTIATE_TEST_SUITE_P(Opacities, ClassRoomRubEnd,
                         ::testing::Values(RubEnd{"AboveTheLimit", 21, 2},
                                           RubEnd{"AtTheLimit", 20, 1},
                                           RubEnd{"BelowTheLimit", 5, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClassRoomEdgeTest, TheDusterLetGoOnItsWayHomeCanBePickedUpAgain) {
    auto* room = start<GamePlayScenceClassRoom>();
    walkTo(room, "duster");
    press(centre(room->duster()));
    moveTo({300, 300});
    release({300, 300});
    stepFrames(3);
    // The centre is read afresh, since the duster has left the point where it was released.
    press(centre(room->duster()));
    ASSERT_TRUE(room->step("duster").carried);
    // The way home and the hint after it, due 0.3 s after the release, were dropped with the
    // pick-up.
    stepFrames(framesOf(0.3) * 2);
    // Twice the delay has passed, so a hint still pending from the release would have played by
    // now.
    EXPECT_FALSE(played("BoardBg:DusterAni"));
    moveTo({310, 310});
    // The duster stands exactly under the finger, which a leftover move home would upset.
    EXPECT_EQ(room->duster()->position(), eng::Vec2(310, 310));
}

TEST_F(ClassRoomEdgeTest, MobileBeforeTheFirstDialIsArmedDoesNothing) {
    auto* room = start<GamePlayScenceClassRoom>();
    walkTo(room, "phone");
    // The second until the dial is armed counts from this frame. The tap may itself take frames,
    // so the wait below subtracts the current frame to stop three short of the arming.
    const int64_t phoned = tapAt(room->workingItem(4));
    // A tap on the two frames before the first dial is armed.
    stepFrames(int(phoned + framesOf(1.0) - 3 - frame()));
    tap(room->mobile());
    EXPECT_FALSE(room->step("dial").armed);
    EXPECT_EQ(countEffect("sounds/button-press.mp3"), 0u);
    ASSERT_TRUE(expectOnFrame(phoned, framesOf(1.0), [&] { return room->step("dial").armed; }));
    tap(room->mobile());
    // The count was 0 before the dial was armed, so this single tap accounts for all three sounds.
    EXPECT_EQ(countEffect("sounds/button-press.mp3"), 3u);
}

}  // namespace
