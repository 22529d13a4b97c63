// The first class where a player does the unexpected, and the frames its chains take.

#include <functional>
#include <string>

#include "beat_table.h"
#include "eng/timeline.h"
#include "scenes/GamePlayScenceFirstClass.h"
#include "scenes_fixture.h"

namespace {

using FirstClassEdgeTest = ScenesTest;
using Scene = GamePlayScenceFirstClass;

struct CloseUp {
    const char* name;
    int workingItem;
    bool Scene::*armed;
    int toolsFrame;
    const char* loopSound;
    bool Scene::*nextArmed;
};

class FirstClassCloseUp : public ScenesTest, public ::testing::WithParamInterface<CloseUp> {};

TEST_P(FirstClassCloseUp, RunsFiveSecondsAndTapsMeanwhileDoNothing) {
    auto* salon = start<Scene>();
    salon->mainTimeline()->gotoFrameAndPause(GetParam().toolsFrame);
    salon->*GetParam().armed = true;
    press(centre(salon->workingItem(GetParam().workingItem)));
    const int64_t touched = frame();
    release(centre(salon->workingItem(GetParam().workingItem)));
    EXPECT_FALSE(salon->workingItem(GetParam().workingItem)->isVisible());
    for (int item = 1; item <= Scene::kWorkingItemCount; ++item) {
        tap(salon->workingItem(item));
    }
    tap(salon->bookOpen());
    EXPECT_EQ(countEffect(GetParam().loopSound), 1u);
    EXPECT_EQ(countEffect("sounds/click-on-book.mp3"), 0u);
    EXPECT_FALSE(salon->combDragging);
    EXPECT_FALSE(salon->*GetParam().armed);
    EXPECT_EQ(framesUntil(touched,
                          [&] { return salon->workingItem(GetParam().workingItem)->isVisible(); }),
              150);
    EXPECT_EQ(framesUntil(touched, [&] { return salon->*GetParam().nextArmed; }), 165);
}

INSTANTIATE_TEST_SUITE_P(Tools, FirstClassCloseUp,
                         ::testing::Values(CloseUp{"Shower", 2, &Scene::showerArmed, 300,
                                                   "sounds/showerrun.mp3", &Scene::scissorsArmed},
                                           CloseUp{"Scissors", 3, &Scene::scissorsArmed, 340,
                                                   "sounds/scissor-loop.mp3", &Scene::combArmed}),
                         [](const auto& info) { return std::string(info.param.name); });

// A rubbing tool, its target and where the scene stands when the tool is armed.
struct RubbingTool {
    const char* name;
    std::function<void(Scene*)> arm;
    eng::Node* (Scene::*tool)() const;
    eng::Node* (Scene::*target)() const;
    int32_t Scene::*moveCount;
    bool Scene::*armed;
    uint8_t startOpacity;
};

class FirstClassRubbing : public ScenesTest, public ::testing::WithParamInterface<RubbingTool> {};

TEST_P(FirstClassRubbing, NeedsStartMinusTwentyMovesOverItsTargetAcrossARelease) {
    const RubbingTool& rubbing = GetParam();
    auto* salon = start<Scene>();
    rubbing.arm(salon);
    eng::Node* tool = (salon->*rubbing.tool)();
    eng::Node* target = (salon->*rubbing.target)();
    target->setOpacity(rubbing.startOpacity);
    const int needed = rubbing.startOpacity - 20;

    // Moves beside the target count nothing.
    press(centre(tool));
    for (int move = 0; move < 10; ++move) {
        moveTo({150.0f + float(move % 2), 600.0f});
    }
    EXPECT_EQ(salon->*rubbing.moveCount, 0);
    EXPECT_EQ(target->opacity(), rubbing.startOpacity);

    // Half, let go, picked up again: the rest goes on from there.
    rubOn(target, needed / 2);
    release(centre(target));
    stepFrames(framesOf(0.3));
    EXPECT_EQ(salon->*rubbing.moveCount, needed / 2);
    EXPECT_EQ(target->opacity(), rubbing.startOpacity - needed / 2);
    press(centre(tool));
    rubOn(target, needed - needed / 2);
    EXPECT_EQ(target->opacity(), 20);
    EXPECT_EQ(salon->*rubbing.moveCount, needed);
    EXPECT_TRUE(salon->*rubbing.armed);

    // The next move over it finds it at the limit and ends the rub.
    rubOn(target, 1);
    EXPECT_FALSE(salon->*rubbing.armed);
    EXPECT_EQ(target->opacity(), 0);
    EXPECT_EQ(salon->*rubbing.moveCount, 0);
}

void armComb(Scene* salon) {
    salon->mainTimeline()->gotoFrameAndPause(410);
    salon->combArmed = true;
}

void armBrush(Scene* salon) {
    salon->cleaningTimeline()->gotoFrameAndPause(200);
    salon->brushArmed = true;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, FirstClassRubbing,
    ::testing::Values(RubbingTool{"Comb", armComb, &Scene::comb, &Scene::messyHair,
                                  &Scene::combMoveCount, &Scene::combArmed, 255},
                      RubbingTool{"CombFromHalfway", armComb, &Scene::comb, &Scene::messyHair,
                                  &Scene::combMoveCount, &Scene::combArmed, 120},
                      RubbingTool{"Brush", armBrush, &Scene::brush, &Scene::floorDust,
                                  &Scene::brushMoveCount, &Scene::brushArmed, 255},
                      RubbingTool{"BrushNearlyDone", armBrush, &Scene::brush, &Scene::floorDust,
                                  &Scene::brushMoveCount, &Scene::brushArmed, 23}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirstClassEdgeTest, TheSpongesTwoSpotsShareOneCounterAndGoInAnyOrder) {
    auto* salon = start<Scene>();
    salon->cleaningTimeline()->gotoFrameAndPause(330);
    salon->spongeArmed = true;
    salon->waterSpot(1)->setOpacity(60);
    salon->waterSpot(2)->setOpacity(50);
    press(centre(salon->sponge()));
    rubOn(salon->waterSpot(2), 31);
    EXPECT_TRUE(salon->spotClean[1]);
    EXPECT_EQ(salon->spongeMoveCount, 30);
    rubOn(salon->waterSpot(1), 41);
    EXPECT_TRUE(salon->spotClean[0]);
    EXPECT_FALSE(salon->spongeArmed);
    EXPECT_EQ(salon->spongeMoveCount, 0);
    EXPECT_EQ(countEffect("sounds/brushrubn.mp3"), 1u);
    EXPECT_EQ(countEffect("sounds/when-water-clean.mp3"), 1u);
    EXPECT_FALSE(salon->spotHand(1)->isVisible());
    EXPECT_FALSE(salon->spotHand(2)->isVisible());
}

TEST_F(FirstClassEdgeTest, ACleanSpotKeepsItsHintHiddenWhenTheSpongeIsPickedUpAgain) {
    auto* salon = start<Scene>();
    salon->cleaningTimeline()->gotoFrameAndPause(330);
    salon->spongeArmed = true;
    salon->waterSpot(1)->setOpacity(21);
    press(centre(salon->sponge()));
    rubOn(salon->waterSpot(1), 2);
    ASSERT_TRUE(salon->spotClean[0]);
    release(centre(salon->waterSpot(1)));
    stepFrames(framesOf(0.3));
    press(centre(salon->sponge()));
    EXPECT_FALSE(salon->spotHand(1)->isVisible());
    EXPECT_TRUE(salon->spotHand(2)->isVisible());
}

// Drags the piece towards the bin until it drops in; the frame of the move that drops it.
int64_t dropInBin(Scene* salon, int piece) {
    ScenesTest::press(ScenesTest::centre(salon->hairPiece(piece)));
    const eng::Vec2 bin = ScenesTest::centre(salon->dustbin());
    for (int move = 0; move < 20 && salon->hairPiece(piece)->isVisible(); ++move) {
        const eng::Vec2 at = salon->hairPiece(piece)->position();
        ScenesTest::moveTo(at + (bin - at) * 0.5f);
    }
    const int64_t dropped = ScenesTest::frame();
    ScenesTest::release(bin);
    return dropped;
}

TEST_F(FirstClassEdgeTest, TheBrushComesOneSecondAfterTheLastHairPieceAndNotBefore) {
    auto* salon = start<Scene>();
    salon->cleaningTimeline()->gotoFrameAndPause(70);
    for (bool& armed : salon->hairArmed) {
        armed = true;
    }
    dropInBin(salon, 2);
    dropInBin(salon, 1);
    stepFrames(framesOf(0.5));
    const int64_t last = dropInBin(salon, 3);
    for (bool done : salon->hairDone) {
        ASSERT_TRUE(done);
    }
    EXPECT_EQ(
        framesUntil(last, [&] { return countEffect("sounds/when-items-in-dustbin.mp3") > 0; }), 30);
    EXPECT_TRUE(played("CleanBg:RemoveDustBin"));
    EXPECT_EQ(framesUntil(last, [&] { return salon->brushArmed; }), 90);
    stepFrames(framesOf(2.0));
    EXPECT_EQ(countEffect("sounds/when-items-in-dustbin.mp3"), 1u);
    EXPECT_EQ(countEffect("sounds/put-in-dustbin.mp3"), 3u);
}

TEST_F(FirstClassEdgeTest, ItemsArePutBackOnlyInOrder) {
    auto* salon = start<Scene>();
    salon->cleaningTimeline()->gotoFrameAndPause(380);
    salon->handHint()->setPosition({604.39f, 476.86f});
    salon->moveItemArmed[0] = true;
    // The frame of the move that put it in its place; -1 when it would not go.
    auto tryItem = [&](int item) {
        eng::Node* moved = salon->moveItem(item);
        press(centre(moved));
        const int64_t placed = moveUntil(centre(moved), centre(salon->handHint()),
                                         [&] { return !moved->isVisible(); });
        release(centre(salon->handHint()));
        return placed;
    };
    EXPECT_EQ(tryItem(3), -1);
    EXPECT_EQ(tryItem(2), -1);
    // Not armed, it was never picked up: it lies at home.
    EXPECT_EQ(salon->moveItem(2)->position(), Scene::kMoveItemHome[1]);
    const int64_t first = tryItem(1);
    ASSERT_GE(first, 0);
    EXPECT_EQ(tryItem(2), -1);
    expectOnFrame(first, framesOf(1.0), [&] { return salon->moveItemArmed[1]; });
    EXPECT_EQ(tryItem(3), -1);
    const int64_t second = tryItem(2);
    ASSERT_GE(second, 0);
    expectOnFrame(second, framesOf(1.0), [&] { return salon->moveItemArmed[2]; });
    EXPECT_GE(tryItem(3), 0);
    EXPECT_TRUE(played("FirstClass:ShowItem3"));
}

}  // namespace
