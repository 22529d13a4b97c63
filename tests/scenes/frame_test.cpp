// What every gameplay scene shares, seen through the classroom: the gate, home and next, the
// end of the scene, the touch burst and eye follow, and the expression timer.

#include <string>
#include <vector>

#include "eng/menu.h"
#include "eng/particle_system.h"
#include "eng/sprite.h"
#include "promo/exitMenu.h"
#include "scenes/GamePlayScenceClassRoom.h"
#include "scenes/GamePlayScenceItemMagazine.h"
#include "scenes_fixture.h"
#include "screens/GamePlaySceneSelection.h"
#include "screens/LevelUp.h"
#include "shell/loadAd.h"

namespace {

using FrameTest = ScenesTest;

// Reads where each pupil's node stands now, in the order of pupils(), so the result compares
// element by element with restPositions() or with an earlier reading.
std::vector<eng::Vec2> pupilPositions(GamePlayScene* scene) {
    std::vector<eng::Vec2> positions;
    for (const GamePlayScene::Pupil& pupil : scene->pupils()) {
        positions.push_back(pupil.node->position());
    }
    return positions;
}

// Reads the stored rest place instead of the node's own, so equality with pupilPositions() means
// no pupil is displaced, whatever the coordinates are.
std::vector<eng::Vec2> restPositions(GamePlayScene* scene) {
    std::vector<eng::Vec2> positions;
    for (const GamePlayScene::Pupil& pupil : scene->pupils()) {
        positions.push_back(pupil.rest);
    }
    return positions;
}

TEST_F(FrameTest, BuildingLaysOutTheSharedParts) {
    auto* room = start<GamePlayScenceClassRoom>();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->physicsWorld(), nullptr);
    // Has to stop the test when it fails, because the next line indexes bodies()[0].
    ASSERT_EQ(room->physicsWorld()->bodies().size(), 1u);
    EXPECT_EQ(room->physicsWorld()->bodies()[0]->size(), eng::Size(960, 640));
    EXPECT_EQ(room->homeButton()->position(), eng::Vec2(40, 580));
    EXPECT_EQ(room->nextButton()->position(), eng::Vec2(210, 580));
    EXPECT_EQ(room->cameraButton(), nullptr);
    EXPECT_EQ(room->soundButton()->parent()->parent(), room);
    EXPECT_FALSE(room->photoFrame()->isVisible());
    EXPECT_EQ(room->blackStrip()->localZOrder(), 20);
    ASSERT_NE(room->exitDialog(), nullptr);
    EXPECT_EQ(room->exitDialog()->localZOrder(), 100);
    EXPECT_FALSE(room->explosion()->isActive());
    EXPECT_FALSE(room->touchBurst()->isActive());
    EXPECT_FALSE(room->dressBurst()->isActive());
    EXPECT_EQ(room->pupils().size(), 3u);
    EXPECT_EQ(room->pupils()[0].range, 3.0f);
    EXPECT_EQ(room->pupils()[2].range, 5.0f);
    EXPECT_FALSE(room->handHint()->isVisible());
    auto* book = dynamic_cast<eng::Sprite*>(room->taskBook()->childByName("book"));
    // The cast gives null both for a missing child and for one that is not a sprite, so this must
    // hold before the picture is read.
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->pictureName(), "TickBook/1.png");
}

TEST_F(FrameTest, AClosedGateLeavesTheTouchUnclaimed) {
    auto* room = start<GamePlayScenceClassRoom>();
    // Waits 11 s, 330 frames at 30 a second, for the board step to be armed. Only then would a
    // touch on item 1 have a step to act on, which gives the unchanged state below its meaning.
    ASSERT_TRUE(expectOnFrame(frame(), framesOf(11.0), [&] { return room->step("board").armed; }));
    room->disableSceneTouch();
    // Taken after the gate closes and before the press, so a pupil moved by either touch event
    // would show up in the comparison.
    const std::vector<eng::Vec2> before = pupilPositions(room);

    press(centre(room->workingItem(1)));
    moveTo(kNothing);
    EXPECT_EQ(pupilPositions(room), before);
    EXPECT_FALSE(room->touchBurst()->isActive());
    EXPECT_TRUE(room->step("board").armed);
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 0u);
    release(kNothing);
}

TEST_F(FrameTest, ATapOnNothingMovesThePupilsAndFiresTheBurst) {
    auto* room = start<GamePlayScenceClassRoom>();
    press(kNothing);
    // The vectors differ as soon as one pupil is off its rest place, so this does not say that all
    // three moved.
    EXPECT_NE(pupilPositions(room), restPositions(room));
    EXPECT_TRUE(room->touchBurst()->isActive());
    EXPECT_EQ(room->touchBurst()->position(), kNothing);
    release(kNothing);
    EXPECT_EQ(pupilPositions(room), restPositions(room));
    EXPECT_FALSE(room->touchBurst()->isActive());
}

TEST_F(FrameTest, NextBeforeAnyStepLeavesAtOnceWithoutThePopup) {
    auto* room = start<GamePlayScenceClassRoom>();
    // Drops what entering the room logged, so the gate values collected below come from the tap on
    // next.
    events().clear();
    const int64_t next = tapAt(room->nextButton());
    EXPECT_EQ(replacements(), 1u);
    // The gate closed, then building the next screen opened it again.
    std::vector<bool> gate;
    // Keeps the touchState writes in the order they were logged and skips other keys, whose values
    // need not be bool.
    for (const eng::Event& event : events().named("set")) {
        if (event.text("key") == "touchState") {
            gate.push_back(std::get<bool>(*event.field("value")));
        }
    }
    // With two entries or more, gate[0] and gate.back() both exist and are different writes.
    ASSERT_GE(gate.size(), 2u);
    EXPECT_FALSE(gate[0]);
    EXPECT_TRUE(gate.back());
    EXPECT_FALSE(room->isLevelComplete());
    expectOnFrame(next, framesOf(0.5), [] { return !eng::Director::instance().isInTransition(); });
    EXPECT_NE(runningScreen<GamePlayScenceItemMagazine>(), nullptr);
}

TEST_F(FrameTest, HomeStopsTheScenesSequencesAndGoesToSceneSelection) {
    auto* room = start<GamePlayScenceClassRoom>();
    const int64_t entered = frame();
    stepFrames(framesOf(1.0));
    // If nothing were running here, the zero after the tap would pass even though home had stopped
    // nothing.
    ASSERT_GT(room->runningActionCount(), 0u);
    tap(room->homeButton());
    EXPECT_EQ(room->runningActionCount(), 0u);
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 1u);
    EXPECT_EQ(replacements(), 1u);
    // On past the frame the task book was due.
    stepFrames(int(entered + framesOf(3.0) - frame()));
    // The book is due 90 frames after entry and home was tapped after about 30, so a sequence that
    // outlived the tap would have played it by now.
    EXPECT_FALSE(played("OpenBook:BookComing"));
    EXPECT_NE(runningScreen<GamePlaySceneSelection>(), nullptr);
}

TEST_F(FrameTest, AfterTheLevelCompleteStageHomeAndNextNoLongerReact) {
    auto* room = start<GamePlayScenceClassRoom>();
    // Called directly, so the end of the scene is tested without playing through its steps.
    room->levelCompleteStage();
    EXPECT_EQ(room->homeButton()->scale(), 0.0f);
    EXPECT_EQ(room->nextButton()->scale(), 0.0f);
    // Exactly where the two buttons were shrunk to.
    tap(room->homeButton()->position());
    tap(room->nextButton()->position());
    // As long as a fade would have taken.
    stepFrames(framesOf(0.5));
    EXPECT_EQ(replacements(), 0u);
    // Compares the pointer too: a second classroom started in its place would not pass.
    EXPECT_EQ(runningScreen<GamePlayScenceClassRoom>(), room);
}

TEST_F(FrameTest, TheExpressionTimerKeepsGoingPastTheEnd) {
    auto* room = start<GamePlayScenceClassRoom>();
    const int64_t entered = frame();
    auto expressions = [this] {
        size_t count = 0;
        for (const std::string& path : effectsPlayed()) {
            // The bool adds 1 for a matching path and 0 otherwise.
            count += path.starts_with("sounds/expressions/");
        }
        return count;
    };
    // One every 2 s: the tenth on the frame of the 20th second.
    expectOnFrame(entered, framesOf(20.0), [&] { return expressions() == 10; });
    room->levelCompleteStage();
    // Still counted from entry: 10 expressions by 20 s and 5 more by 30 s make 15. A timer stopped
    // by the level-complete stage would stay at 10.
    expectOnFrame(entered, framesOf(30.0), [&] { return expressions() == 15; });
}

}  // namespace
