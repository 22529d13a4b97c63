// The spa from its entry to the level-complete popup, its three customers served by touches
// alone.

#include <cmath>
#include <string>

#include "eng/node.h"
#include "eng/timeline.h"
#include "scenes/GamePlayScenceSpa.h"
#include "scenes_fixture.h"

namespace {

using SpaPlaythrough = ScenesTest;
using Spa = GamePlayScenceSpa;

// Presses on the item, moves `moves` times over `target`, each move a real one, and lets go; the
// frame of the last move.
int64_t rubOver(eng::Node* item, eng::Node* target, int moves) {
    // A free function has no fixture object, so the touch helpers are called as static members of
    // ScenesTest.
    ScenesTest::press(ScenesTest::centre(item));
    const eng::Vec2 spot = target->boundingBox().center();
    for (int i = 0; i < moves; ++i) {
        ScenesTest::moveTo({spot.x + (i % 2 == 0 ? 4.0f : -4.0f), spot.y});
    }
    // Read before the release, because the chain that follows a finished rub is counted from the
    // move that finished it, not from the finger going up.
    const int64_t lastMove = ScenesTest::frame();
    ScenesTest::release(spot);
    return lastMove;
}

// Compares within a thousandth of a unit, as the item gets back by a flight in floating point and
// need not land on the exact value.
void expectHome(Spa* spa, int panel, int item) {
    const eng::Vec2 home = Spa::homeOf(panel, item);
    EXPECT_NEAR(spa->workingItem(panel, item)->position().x, home.x, 1e-3f);
    EXPECT_NEAR(spa->workingItem(panel, item)->position().y, home.y, 1e-3f);
}

TEST_F(SpaPlaythrough, ThreeCustomersInTurnLeadToThePopupWithLevelFive) {
    auto* spa = start<Spa>();
    ASSERT_NE(spa, nullptr);
    EXPECT_EQ(spa->homeButton()->position(), eng::Vec2(580, 40));
    EXPECT_EQ(spa->nextButton()->position(), eng::Vec2(430, 40));
    EXPECT_EQ(spa->handHint(), nullptr);

    // The intro has no touch to count from, so its delays add up from this frame: 11 s, 2 s, 0.5 s
    // and 1.5 s are 330, 60, 15 and 45 frames, which arms the first mask at frame 450.
    const int64_t entered = frame();
    expectOnFrame(entered, framesOf(3.0), [&] { return played("OpenBook2:BookComing"); });
    EXPECT_EQ(countEffect("sounds/SpaOpenpopups.mp3"), 1u);
    expectOnFrame(entered, framesOf(11.0), [&] { return played("Door:doorOpen"); });
    EXPECT_TRUE(played("girlBg:GirlCome1"));
    expectOnFrame(entered, framesOf({11.0, 2.0}), [&] { return played("Spa:ButtonComing"); });
    expectOnFrame(entered, framesOf({11.0, 2.0, 0.5}),
                  [&] { return played("btnBg1:ThingComing"); });
    // An assertion rather than an expectation: with the step unarmed, the touches below would have
    // nothing to act on and would only add failures.
    ASSERT_TRUE(expectOnFrame(entered, framesOf({11.0, 2.0, 0.5, 1.5}),
                              [&] { return spa->step("first mask").armed; }));
    EXPECT_TRUE(played("btnBg1:WorkingAni1"));

    // 1. The first mask, rubbed on in two goes.
    rubOver(spa->workingItem(1, 1), spa->dummy(), 100);
    EXPECT_TRUE(played("btnBg1@190"));
    // One move adds one, so 100 moves leave the mask at 100, short of the 240 that completes it.
    EXPECT_EQ(spa->mask(1, 1)->opacity(), 100);
    // The rub sounds counted in this test fit one play for 40 moves: 100 moves give 2 here, the
    // towel's 235 give 5 and the wax's 240 give 6.
    EXPECT_EQ(countEffect("sounds/maksrub.mp3"), 2u);
    const int64_t letGo = frame();
    // An unfinished item flies home in 9 frames; the second rub picks it up at its home place, so
    // this wait has to come first.
    expectOnFrame(letGo, framesOf(0.3), [&] {
        const eng::Vec2 at = spa->workingItem(1, 1)->position() - Spa::homeOf(1, 1);
        return std::abs(at.x) < 1e-3f && std::abs(at.y) < 1e-3f;
    });
    // The kept 100 and these 140 moves make 240, where the mask jumps to 255 and the step disarms.
    // The step's move counter is back at 0 afterwards.
    const int64_t firstMask = rubOver(spa->workingItem(1, 1), spa->dummy(), 140);
    EXPECT_EQ(spa->mask(1, 1)->opacity(), 255);
    EXPECT_FALSE(spa->step("first mask").armed);
    EXPECT_EQ(spa->step("first mask").moves, 0);
    ASSERT_TRUE(
        expectOnFrame(firstMask, framesOf(1.0), [&] { return spa->step("first rinse").armed; }));
    expectHome(spa, 1, 1);
    EXPECT_TRUE(played("btnBg1:WorkingAni2"));

    // 2. The first rinse.
    const int64_t firstRinse = tapAt(spa->workingItem(1, 2));
    EXPECT_TRUE(played("btnBg1@240"));
    EXPECT_TRUE(played("ShowerBg:ShowerAni"));
    EXPECT_FALSE(spa->workingItem(1, 2)->isVisible());
    EXPECT_EQ(countEffect("sounds/showerrr.mp3"), 1u);
    // The mask goes at 15 + 90 = 105 frames, and the next step is armed at 111, six frames later.
    // The item is hidden while the shower runs and must be back by then.
    expectOnFrame(firstRinse, framesOf({0.5, 3.0}),
                  [&] { return spa->mask(1, 1)->opacity() == 0; });
    ASSERT_TRUE(
        expectOnFrame(firstRinse, framesOf(3.7), [&] { return spa->step("second mask").armed; }));
    EXPECT_TRUE(spa->workingItem(1, 2)->isVisible());

    // 3. The second mask.
    const int64_t secondMask = rubOver(spa->workingItem(1, 3), spa->dummy(), 240);
    EXPECT_TRUE(played("btnBg1@290"));
    EXPECT_EQ(spa->mask(1, 2)->opacity(), 255);
    ASSERT_TRUE(
        expectOnFrame(secondMask, framesOf(1.0), [&] { return spa->step("second rinse").armed; }));
    EXPECT_TRUE(played("btnBg1:ShowerAgain"));

    // 4. The second rinse; the first customer leaves and the second comes.
    const int64_t secondRinse = tapAt(spa->workingItem(1, 2));
    EXPECT_TRUE(played("btnBg1@340"));
    expectOnFrame(secondRinse, framesOf(3.7),
                  [&] { return countEffect("sounds/2nd-girl-both-mask-done.mp3") == 1; });
    EXPECT_EQ(spa->mask(1, 2)->opacity(), 0);
    // The sum is 111 + 30 + 30 + 60 + 60 + 45 = 336 frames, from the tap through the first
    // customer's leaving and the second one's arrival to her first armed item.
    ASSERT_TRUE(expectOnFrame(secondRinse, framesOf({3.7, 1.0, 1.0, 2.0, 2.0, 1.5}),
                              [&] { return spa->step("clay mask").armed; }));
    EXPECT_TRUE(played("btnBg1:GirlOut"));
    EXPECT_TRUE(played("girlBg:GirlOut1"));
    EXPECT_TRUE(played("girlBg:GirlCome3"));
    EXPECT_TRUE(played("btnBg2:ThingComing"));

    // 5. Her mask.
    const int64_t herMask = rubOver(spa->workingItem(2, 1), spa->dummy(), 240);
    EXPECT_TRUE(played("btnBg2@190"));
    EXPECT_EQ(spa->mask(3, 1)->opacity(), 255);
    ASSERT_TRUE(
        expectOnFrame(herMask, framesOf(1.0), [&] { return spa->step("clay rinse").armed; }));
    EXPECT_EQ(countEffect("sounds/firs-girl-mask.mp3"), 1u);

    // 6. The rinse takes the mask off as the second layer comes.
    const int64_t herRinse = tapAt(spa->workingItem(2, 2));
    EXPECT_TRUE(played("btnBg2@240"));
    // Both conditions sit in one predicate, so the first mask has to vanish on the same frame as
    // the second layer appears.
    expectOnFrame(herRinse, framesOf({0.5, 3.0}), [&] {
        return spa->mask(3, 1)->opacity() == 0 && spa->mask(3, 2)->opacity() == 255;
    });
    ASSERT_TRUE(expectOnFrame(herRinse, framesOf(3.7), [&] { return spa->step("towel").armed; }));

    // 7. The towel wipes the second layer off; the third customer comes.
    const int64_t towelled = rubOver(spa->workingItem(2, 3), spa->dummy(), 235);
    EXPECT_TRUE(played("btnBg2@290"));
    EXPECT_EQ(spa->mask(3, 2)->opacity(), 0);
    EXPECT_EQ(countEffect("sounds/towelrub.mp3"), 5u);
    EXPECT_FALSE(spa->leg(1)->isVisible());
    // The legs come with the third customer, 30 + 30 + 30 + 60 + 60 = 210 frames after the last
    // move; the wax is armed 45 frames after that.
    expectOnFrame(towelled, framesOf({1.0, 1.0, 1.0, 2.0, 2.0}),
                  [&] { return spa->leg(1)->isVisible() && spa->leg(2)->isVisible(); });
    ASSERT_TRUE(expectOnFrame(towelled, framesOf({1.0, 1.0, 1.0, 2.0, 2.0, 1.5}),
                              [&] { return spa->step("wax").armed; }));
    EXPECT_TRUE(played("girlBg:GirlOut3"));
    EXPECT_TRUE(played("girlBg:GirlCome2"));

    // 8. The wax on her leg.
    const int64_t waxed = rubOver(spa->workingItem(3, 1), spa->leg(3), 240);
    EXPECT_TRUE(played("btnBg3@190"));
    EXPECT_EQ(spa->leg(3)->opacity(), 255);
    EXPECT_EQ(countEffect("sounds/wax-apply.mp3"), 6u);
    expectOnFrame(waxed, framesOf(1.0), [&] { return played("Spa:StripComing"); });
    ASSERT_TRUE(
        expectOnFrame(waxed, framesOf({1.0, 1.0}), [&] { return spa->step("strip").armed; }));
    EXPECT_TRUE(played("Spa:stipAni"));

    // 9. The strip.
    const int64_t stripped = tapAt(spa->strip());
    EXPECT_TRUE(played("Spa@110"));
    EXPECT_TRUE(played("Spa:stripWorking"));
    expectOnFrame(stripped, framesOf(3.0),
                  [&] { return countEffect("sounds/when-wax-strip-use.mp3") == 1; });
    // One play comes with the tap and the other 90 frames later, so the count is right only once
    // the wait above is over.
    EXPECT_EQ(countEffect("sounds/hair-plug.mp3"), 2u);
    // 150 + 45 = 195 frames bring the close-up panel, and 30 more arm the cream.
    expectOnFrame(stripped, framesOf({5.0, 1.5}), [&] { return played("btnBg3:ZoomBgComing"); });
    ASSERT_TRUE(expectOnFrame(stripped, framesOf({5.0, 1.5, 1.0}),
                              [&] { return spa->step("cream").armed; }));

    // 10. The cream on her spots.
    const int64_t creamed = tapAt(spa->workingItem(3, 2));
    EXPECT_TRUE(played("btnBg3@290"));
    EXPECT_TRUE(played("btnBg3:workingItem2"));
    expectOnFrame(creamed, framesOf(1.5),
                  [&] { return countEffect("sounds/pimple-remove.mp3") == 1; });
    ASSERT_TRUE(expectOnFrame(creamed, framesOf(3.5), [&] { return spa->step("pluck").armed; }));
    EXPECT_EQ(countEffect("sounds/when-pimple-remove.mp3"), 1u);

    // 11. The tweezers, then the tick and the popup.
    const int64_t tweezed = tapAt(spa->workingItem(3, 3));
    EXPECT_TRUE(played("btnBg3@430"));
    EXPECT_TRUE(played("btnBg3:workingItem3"));
    expectOnFrame(tweezed, framesOf(5.0), [&] { return played("Book:TickAni"); });
    EXPECT_EQ(countEffect("sounds/tick-sound.mp3"), 1u);
    // The tick starts 150 frames after the tap and the popup follows 4.1 s, or 123 frames, later,
    // at 273.
    expectOnFrame(tweezed, framesOf({5.0, 4.1}), [&] { return popupOf(spa) != nullptr; });
    expectLevelComplete(spa, 5);
    // One for each press on an armed item: the first mask takes two, and the other ten steps, from
    // the first rinse to the tweezers, take one each.
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 12u);
    expectNothingMissing();
}

}  // namespace
