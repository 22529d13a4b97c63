// The classroom from its entry to the level-complete popup, played by touches alone.

#include "eng/node.h"
#include "eng/sprite.h"
#include "eng/timeline.h"
#include "scenes/GamePlayScenceClassRoom.h"
#include "scenes_fixture.h"
#include "screens/LevelUp.h"

namespace {

using ClassRoomPlaythrough = ScenesTest;

// Drags the duster `moves` times across the wrong answer; a move's point alternates so that
// every event is a real move.
void rubAcrossText(GamePlayScenceClassRoom* room, int moves) {
    // The middle is read once, before the loop, and the moves go 10 to the right of it and 10 to
    // the left by turns: with a middle at x = 500 they land on 510, 490, 510. Nothing is pressed
    // or released here, so the caller must already be holding the duster.
    const eng::Vec2 middle = room->wrongText()->boundingBox().center();
    for (int i = 0; i < moves; ++i) {
        ScenesTest::moveTo({middle.x + (i % 2 == 0 ? 10.0f : -10.0f), middle.y});
    }
}

// The touches form one continuous run, and each leans on the state left by those before it. An
// ASSERT guards the waits for a step to be armed, because going on without it would make the later
// checks meaningless.
TEST_F(ClassRoomPlaythrough, EveryStepInTurnLeadsToThePopupWithLevelOne) {
    auto* room = start<GamePlayScenceClassRoom>();
    ASSERT_NE(room, nullptr);

    // Both waits below count from this frame and not from each other, so the board is armed 330
    // frames after the entry, not 330 after the book.
    const int64_t entered = frame();
    expectOnFrame(entered, framesOf(3.0), [&] { return played("OpenBook:BookComing"); });
    ASSERT_TRUE(expectOnFrame(entered, framesOf(11.0), [&] { return room->step("board").armed; }));
    EXPECT_TRUE(room->handHint()->isVisible());

    // Board.
    const int64_t boardTap = tapAt(room->workingItem(1));
    // The step is disarmed by the tap itself, so a second tap cannot start the chain again.
    EXPECT_FALSE(room->step("board").armed);
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 1u);
    EXPECT_EQ(countEffect("sounds/when -touch-on-board.mp3"), 1u);
    EXPECT_TRUE(played("BoardBg:BgComing"));
    EXPECT_FALSE(room->handHint()->isVisible());
    // The hint is moved while it is hidden, which is why its place is checked apart from its
    // visibility.
    EXPECT_EQ(room->handHint()->position(), eng::Vec2(354, 536));
    // The delays of a chain add up: 1.0 s and 1.1 s are 30 + 33 = 63 frames after the tap.
    ASSERT_TRUE(
        expectOnFrame(boardTap, framesOf({1.0, 1.1}), [&] { return room->step("chalk").armed; }));
    EXPECT_TRUE(played("BoardBg:ThingComing"));

    // First writing.
    const int64_t chalkTap = tapAt(room->chalk());
    EXPECT_FALSE(room->step("chalk").armed);
    EXPECT_FALSE(room->chalk()->isVisible());
    EXPECT_TRUE(played("BoardBg@120"));
    EXPECT_TRUE(played("BoardBg:Chalkworking1"));
    EXPECT_EQ(countEffect("sounds/chowk-rub.mp3"), 1u);
    ASSERT_TRUE(expectOnFrame(chalkTap, framesOf(7.5), [&] { return room->step("duster").armed; }));
    EXPECT_TRUE(room->chalk()->isVisible());
    EXPECT_TRUE(played("BoardBg:DusterAni"));
    // The rub goes 10 to either side of the middle, so a text wider than 100 keeps those moves
    // well inside it.
    EXPECT_GT(room->wrongText()->boundingBox().size.width, 100.0f);

    // Duster picked up, rubbed, let go in the middle.
    press(centre(room->duster()));
    EXPECT_TRUE(room->step("duster").carried);
    // Picking the duster up does not disarm its step. It stays armed until the text is gone, which
    // is what allows a second pick-up after a release.
    EXPECT_TRUE(room->step("duster").armed);
    EXPECT_TRUE(played("BoardBg@430"));
    rubAcrossText(room, 100);
    // Each counted move takes one off the opacity: 255 - 100 = 155.
    EXPECT_EQ(room->wrongText()->opacity(), 155);
    EXPECT_EQ(room->step("duster").moves, 100);
    EXPECT_TRUE(room->dusterStar()->isVisible());
    EXPECT_EQ(countEffect("sounds/duster.mp3"), 2u);
    release(room->wrongText()->boundingBox().center());
    const int64_t letGo = frame();
    EXPECT_FALSE(room->step("duster").carried);
    EXPECT_FALSE(room->dusterStar()->isVisible());
    expectOnFrame(letGo, framesOf(0.3), [&] {
        return room->duster()->position() == GamePlayScenceClassRoom::kDusterHome;
    });
    // Letting go resets neither the opacity nor the counter, so the two stay in step for the
    // second rub.
    EXPECT_EQ(room->wrongText()->opacity(), 155);
    EXPECT_EQ(room->step("duster").moves, 100);

    // Picked up again: the rub goes on from there and ends at opacity 20.
    press(centre(room->duster()));
    // 155 - 135 = 20, the limit. Reaching it does not end the rub, and the duster is still
    // carried.
    rubAcrossText(room, 135);
    EXPECT_EQ(room->wrongText()->opacity(), 20);
    EXPECT_TRUE(room->step("duster").carried);
    // This move finds the text at 20 and finishes the step: the text is hidden, the counter goes
    // back to 0 and the duster is dropped although the finger is still down.
    rubAcrossText(room, 1);
    EXPECT_FALSE(room->step("duster").carried);
    EXPECT_FALSE(room->step("duster").armed);
    EXPECT_FALSE(room->wrongText()->isVisible());
    EXPECT_EQ(room->wrongText()->opacity(), 0);
    EXPECT_EQ(room->step("duster").moves, 0);
    EXPECT_EQ(countEffect("sounds/duster.mp3"), 5u);
    // Taken before the release, because the next chain starts with the move that ended the rub and
    // not with the finger going up.
    const int64_t rubbedOut = frame();
    release(room->wrongText()->boundingBox().center());
    ASSERT_TRUE(
        expectOnFrame(rubbedOut, framesOf(1.0), [&] { return room->step("second chalk").armed; }));
    EXPECT_EQ(room->duster()->position(), GamePlayScenceClassRoom::kDusterHome);
    EXPECT_TRUE(played("BoardBg:ChalkAni2"));

    // Second writing, then the board goes and the calendar button comes.
    const int64_t secondWriting = tapAt(room->chalk());
    EXPECT_TRUE(played("BoardBg@470"));
    EXPECT_TRUE(played("BoardBg:Chalkworking2"));
    // 210 + 60 + 45 + 30 = 345 frames from the tap to the armed calendar.
    ASSERT_TRUE(expectOnFrame(secondWriting, framesOf({7.0, 2.0, 1.5, 1.0}),
                              [&] { return room->step("calendar").armed; }));
    EXPECT_TRUE(played("ClassRoom:bgOut"));
    EXPECT_TRUE(played("ClassRoom:CalendarbtnComing"));
    EXPECT_TRUE(room->handHint()->isVisible());
    EXPECT_EQ(room->handHint()->position(), eng::Vec2(738, 428));

    // Calendar.
    const int64_t calendarTap = tapAt(room->workingItem(2));
    EXPECT_FALSE(room->workingItem(2)->isVisible());
    EXPECT_TRUE(played("ClassRoom:calenderOpen"));
    ASSERT_TRUE(expectOnFrame(calendarTap, framesOf({1.1, 1.1}),
                              [&] { return room->step("pencil").armed; }));

    // Pencil.
    const int64_t pencilTap = tapAt(room->workingItem(3));
    EXPECT_TRUE(played("ClassRoom@190"));
    EXPECT_TRUE(played("ClassRoom:pencilWorking"));
    EXPECT_EQ(countEffect("sounds/pen-sound.mp3"), 1u);
    ASSERT_TRUE(expectOnFrame(pencilTap, framesOf({2.0, 1.1, 2.0}),
                              [&] { return room->step("phone").armed; }));
    EXPECT_EQ(room->handHint()->position(), eng::Vec2(2.35f, 499.14f));
    EXPECT_TRUE(played("ClassRoom:PhoneVibrate"));

    // Phone.
    const int64_t phoneTap = tapAt(room->workingItem(4));
    EXPECT_TRUE(played("ClassRoom@380"));
    EXPECT_TRUE(played("MobileBg:MobileComing"));
    ASSERT_TRUE(expectOnFrame(phoneTap, framesOf(1.0), [&] { return room->step("dial").armed; }));

    // One tap dials three times and starts the call.
    const int64_t dialled = tapAt(room->mobile());
    EXPECT_EQ(countEffect("sounds/button-press.mp3"), 3u);
    EXPECT_FALSE(room->step("dial").armed);
    EXPECT_TRUE(played("MobileBg@120"));
    EXPECT_TRUE(played("MobileBg:MobileVibrate"));
    EXPECT_EQ(countEffect("sounds/phone-dialing.mp3"), 1u);

    // The call, then the tick stage, then the popup.
    const int tick = framesOf({1.0, 1.2, 4.0, 1.0, 1.0, 1.0});
    expectOnFrame(dialled, tick, [&] { return played("Book:TickAni"); });
    EXPECT_TRUE(played("ClassRoom:GirlComing"));
    EXPECT_TRUE(played("PopUp@60"));
    EXPECT_TRUE(played("PopUp@190"));
    EXPECT_TRUE(played("MobileBg:PopUpOut"));
    EXPECT_TRUE(played("Book:TickAni"));
    EXPECT_EQ(countEffect("sounds/tick-sound.mp3"), 1u);
    // The popup follows the tick by 4.1 s, which is 123 frames, so it is due 276 + 123 = 399
    // frames after the tap.
    expectOnFrame(dialled, tick + framesOf(4.1), [&] { return popupOf(room) != nullptr; });
    expectLevelComplete(room, 1);
    expectNothingMissing();
}

}  // namespace
