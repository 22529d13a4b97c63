// The first class where a player does the unexpected, and the frames its chains take.

#include <string>

#include "beat_table.h"
#include "eng/timeline.h"
#include "scenes/GamePlayScenceFirstClass.h"
#include "scenes_fixture.h"

namespace {

using FirstClassEdgeTest = ScenesTest;
using FirstClassScene = GamePlayScenceFirstClass;

// One tool that works by itself after a single touch: the item to touch, the step that must be
// armed for it, the sound it starts and the step that its end arms.
struct CloseUp {
    // Becomes the end of the test's name, so it must be unique in the suite and made of letters,
    // digits or underscores.
    const char* name;
    int workingItem;
    const char* step;
    const char* loopSound;
    const char* next;
};

class FirstClassCloseUp : public ScenesTest, public ::testing::WithParamInterface<CloseUp> {};

// The tool starts on the press, so the touch is split into press and release and the frame is read
// between them.
TEST_P(FirstClassCloseUp, RunsFiveSecondsAndTapsMeanwhileDoNothing) {
    auto* salon = start<FirstClassScene>();
    walkTo(salon, GetParam().step);
    press(centre(salon->workingItem(GetParam().workingItem)));
    const int64_t touched = frame();
    release(centre(salon->workingItem(GetParam().workingItem)));
    EXPECT_FALSE(salon->workingItem(GetParam().workingItem)->isVisible());
    // The loop also taps the running tool itself, whose sound must still have been started just
    // once afterwards.
    for (int item = 1; item <= FirstClassScene::kWorkingItemCount; ++item) {
        tap(salon->workingItem(item));
    }
    tap(salon->bookOpen());
    EXPECT_EQ(countEffect(GetParam().loopSound), 1u);
    // Expects no book sound at all, so it relies on walkTo leaving none in the log on its way past
    // the book.
    EXPECT_EQ(countEffect("sounds/click-on-book.mp3"), 0u);
    EXPECT_FALSE(salon->step("comb").carried);
    EXPECT_FALSE(salon->step(GetParam().step).armed);
    // 5 s are 150 frames, counted from the press, so the frames spent on the taps above are part
    // of them.
    EXPECT_EQ(framesUntil(touched,
                          [&] { return salon->workingItem(GetParam().workingItem)->isVisible(); }),
              150);
    // The next step is armed 0.5 s after the tool is back: 150 + 15 = 165.
    EXPECT_EQ(framesUntil(touched, [&] { return salon->step(GetParam().next).armed; }), 165);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, FirstClassCloseUp,
    ::testing::Values(CloseUp{"Shower", 2, "shower", "sounds/showerrun.mp3", "scissors"},
                      CloseUp{"Scissors", 3, "scissors", "sounds/scissor-loop.mp3", "comb"}),
    [](const auto& info) { return std::string(info.param.name); });

// A rubbing tool's step, the tool and its target.
struct RubbingTool {
    const char* name;
    const char* step;
    // The getters are held as member pointers, so that one test body serves each pair of tool and
    // target.
    eng::Node* (FirstClassScene::*tool)() const;
    eng::Node* (FirstClassScene::*target)() const;
    // Must be above 20, since the test derives its number of moves from start - 20.
    uint8_t startOpacity;
};

class FirstClassRubbing : public ScenesTest, public ::testing::WithParamInterface<RubbingTool> {};

TEST_P(FirstClassRubbing, NeedsStartMinusTwentyMovesOverItsTargetAcrossARelease) {
    const RubbingTool& rubbing = GetParam();
    auto* salon = start<FirstClassScene>();
    walkTo(salon, rubbing.step);
    eng::Node* tool = (salon->*rubbing.tool)();
    eng::Node* target = (salon->*rubbing.target)();
    // Set by hand so that a case can begin with a partly faded target. The counter still starts at
    // 0, which shows that the end depends on the opacity and not on a fixed number of moves.
    target->setOpacity(rubbing.startOpacity);
    // 255 gives 235 moves, 120 gives 100 and 23 gives 3.
    const int needed = rubbing.startOpacity - 20;

    // Moves beside the target count nothing.
    press(centre(tool));
    // The x goes between 150 and 151 so that the finger really moves while the tool is held away
    // from the target.
    for (int move = 0; move < 10; ++move) {
        moveTo({150.0f + float(move % 2), 600.0f});
    }
    EXPECT_EQ(salon->step(rubbing.step).moves, 0);
    EXPECT_EQ(target->opacity(), rubbing.startOpacity);

    // Half, let go, picked up again: the rest goes on from there.
    rubOn(target, needed / 2);
    release(centre(target));
    // The tool needs 9 frames to fly home. The next press aims at its centre, so it should be at
    // rest by then.
    stepFrames(framesOf(0.3));
    EXPECT_EQ(salon->step(rubbing.step).moves, needed / 2);
    EXPECT_EQ(target->opacity(), rubbing.startOpacity - needed / 2);
    press(centre(tool));
    // The rest is not simply the other half when the number is odd: 235 is split into 117 and 118,
    // and 3 into 1 and 2.
    rubOn(target, needed - needed / 2);
    EXPECT_EQ(target->opacity(), 20);
    EXPECT_EQ(salon->step(rubbing.step).moves, needed);
    // At opacity 20 the step is still open, because the limit is noticed by the move after the one
    // that reaches it.
    EXPECT_TRUE(salon->step(rubbing.step).armed);

    // The next move over it finds it at the limit and ends the rub.
    rubOn(target, 1);
    EXPECT_FALSE(salon->step(rubbing.step).armed);
    EXPECT_EQ(target->opacity(), 0);
    EXPECT_EQ(salon->step(rubbing.step).moves, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, FirstClassRubbing,
    ::testing::Values(
        RubbingTool{"Comb", "comb", &FirstClassScene::comb, &FirstClassScene::messyHair, 255},
        RubbingTool{"CombFromHalfway", "comb", &FirstClassScene::comb, &FirstClassScene::messyHair,
                    120},
        RubbingTool{"Brush", "brush", &FirstClassScene::brush, &FirstClassScene::floorDust, 255},
        RubbingTool{"BrushNearlyDone", "brush", &FirstClassScene::brush,
                    &FirstClassScene::floorDust, 23}),
    [](const auto& info) { return std::string(info.param.name); });

// The opacities are lowered to keep the rubs short. Spot 2 goes from 50 to 20 in 30 moves and spot
// 1 from 60 to 20 in 40, each with one more move to finish it.
TEST_F(FirstClassEdgeTest, TheSpongesTwoSpotsShareOneCounterAndGoInAnyOrder) {
    auto* salon = start<FirstClassScene>();
    walkTo(salon, "sponge");
    salon->waterSpot(1)->setOpacity(60);
    salon->waterSpot(2)->setOpacity(50);
    press(centre(salon->sponge()));
    rubOn(salon->waterSpot(2), 31);
    EXPECT_EQ(salon->waterSpot(2)->opacity(), 0);
    // The finishing move is not counted, and the counter is not reset while another spot is still
    // wet.
    EXPECT_EQ(salon->step("sponge").moves, 30);
    rubOn(salon->waterSpot(1), 41);
    EXPECT_EQ(salon->waterSpot(1)->opacity(), 0);
    EXPECT_FALSE(salon->step("sponge").armed);
    // Both spots are gone, so the step ends and the shared counter is cleared.
    EXPECT_EQ(salon->step("sponge").moves, 0);
    EXPECT_EQ(countEffect("sounds/brushrubn.mp3"), 1u);
    EXPECT_EQ(countEffect("sounds/when-water-clean.mp3"), 1u);
    EXPECT_FALSE(salon->spotHand(1)->isVisible());
    EXPECT_FALSE(salon->spotHand(2)->isVisible());
}

TEST_F(FirstClassEdgeTest, ACleanSpotKeepsItsHintHiddenWhenTheSpongeIsPickedUpAgain) {
    auto* salon = start<FirstClassScene>();
    walkTo(salon, "sponge");
    // From 21 the first move reaches 20 and the second wipes the spot out.
    salon->waterSpot(1)->setOpacity(21);
    press(centre(salon->sponge()));
    rubOn(salon->waterSpot(1), 2);
    ASSERT_EQ(salon->waterSpot(1)->opacity(), 0);
    release(centre(salon->waterSpot(1)));
    stepFrames(framesOf(0.3));
    // A pick-up shows the spots' hints again, and it must leave out the one already wiped.
    press(centre(salon->sponge()));
    EXPECT_FALSE(salon->spotHand(1)->isVisible());
    EXPECT_TRUE(salon->spotHand(2)->isVisible());
}

// Drags the piece towards the bin until it drops in; the frame of the move that drops it.
int64_t dropInBin(FirstClassScene* salon, int piece) {
    ScenesTest::press(ScenesTest::centre(salon->hairPiece(piece)));
    const eng::Vec2 bin = ScenesTest::centre(salon->dustbin());
    // The limit of 20 moves ends the loop when a piece will not drop. The caller then has to
    // notice that it is still visible.
    for (int move = 0; move < 20 && salon->hairPiece(piece)->isVisible(); ++move) {
        const eng::Vec2 at = salon->hairPiece(piece)->position();
        // Each move halves the way left to the bin, so the piece comes close in a few moves
        // without jumping there at once.
        ScenesTest::moveTo(at + (bin - at) * 0.5f);
    }
    // Read before the release, because the piece drops in during a move.
    const int64_t dropped = ScenesTest::frame();
    ScenesTest::release(bin);
    return dropped;
}

TEST_F(FirstClassEdgeTest, TheBrushComesOneSecondAfterTheLastHairPieceAndNotBefore) {
    auto* salon = start<FirstClassScene>();
    walkTo(salon, "hair 1");
    dropInBin(salon, 2);
    dropInBin(salon, 1);
    // The pause sets the last drop apart from the second, so a chain counted from an earlier piece
    // would miss the frames expected below.
    stepFrames(framesOf(0.5));
    const int64_t last = dropInBin(salon, 3);
    for (int piece = 1; piece <= FirstClassScene::kHairCount; ++piece) {
        ASSERT_FALSE(salon->hairPiece(piece)->isVisible()) << piece;
        ASSERT_FALSE(salon->step("hair " + std::to_string(piece)).armed) << piece;
    }
    EXPECT_EQ(
        framesUntil(last, [&] { return countEffect("sounds/when-items-in-dustbin.mp3") > 0; }), 30);
    EXPECT_TRUE(played("CleanBg:RemoveDustBin"));
    // 1 s to the voice and 2 s more to the brush: 30 + 60 = 90 frames.
    EXPECT_EQ(framesUntil(last, [&] { return salon->step("brush").armed; }), 90);
    // Waits on so that a chain started twice would show up as a second voice in the count below.
    stepFrames(framesOf(2.0));
    EXPECT_EQ(countEffect("sounds/when-items-in-dustbin.mp3"), 1u);
    EXPECT_EQ(countEffect("sounds/put-in-dustbin.mp3"), 3u);
}

TEST_F(FirstClassEdgeTest, ItemsArePutBackOnlyInOrder) {
    auto* salon = start<FirstClassScene>();
    walkTo(salon, "sponge");
    press(centre(salon->sponge()));
    for (int spot = 1; spot <= FirstClassScene::kSpotCount; ++spot) {
        // A fresh spot takes 235 moves from 255 to 20 and one more to vanish.
        rubOn(salon->waterSpot(spot), 236);
    }
    release(centre(salon->waterSpot(FirstClassScene::kSpotCount)));
    // Gives the chain up to 60 frames. The loop may also end by running out, hence the ASSERT
    // after it.
    for (int wait = 0; wait < framesOf(2.0) && !salon->step("item 1").armed; ++wait) {
        stepFrame();
    }
    ASSERT_TRUE(salon->step("item 1").armed);
    // The frame of the move that put it in its place; -1 when it would not go.
    auto tryItem = [&](int item) {
        eng::Node* moved = salon->moveItem(item);
        press(centre(moved));
        // The hand marks the place in the cupboard, so the item is dragged to wherever the hint is
        // now.
        const int64_t placed = moveUntil(centre(moved), centre(salon->handHint()),
                                         [&] { return !moved->isVisible(); });
        // The finger goes up even after a refused try, so that the next try can press again.
        release(centre(salon->handHint()));
        return placed;
    };
    EXPECT_EQ(tryItem(3), -1);
    EXPECT_EQ(tryItem(2), -1);
    // Not armed, it was never picked up: it lies at home.
    EXPECT_EQ(salon->moveItem(2)->position(), FirstClassScene::kMoveItemHome[1]);
    const int64_t first = tryItem(1);
    ASSERT_GE(first, 0);
    // Item 2 is armed only 1 s after item 1 is placed, so a try straight away is still refused.
    // The wait below is counted from the placing, whatever frames this try uses.
    EXPECT_EQ(tryItem(2), -1);
    expectOnFrame(first, framesOf(1.0), [&] { return salon->step("item 2").armed; });
    EXPECT_EQ(tryItem(3), -1);
    const int64_t second = tryItem(2);
    ASSERT_GE(second, 0);
    expectOnFrame(second, framesOf(1.0), [&] { return salon->step("item 3").armed; });
    EXPECT_GE(tryItem(3), 0);
    EXPECT_TRUE(played("FirstClass:ShowItem3"));
}

}  // namespace
