// The spa from its entry to the level-complete popup, its three customers served by touches
// alone.

#include <string>

#include "eng/node.h"
#include "eng/timeline.h"
#include "scenes/GamePlayScenceSpa.h"
#include "scenes_fixture.h"

namespace {

using SpaPlaythrough = ScenesTest;
using Spa = GamePlayScenceSpa;

// Presses on the item and moves `moves` times over `target`, each move a real one.
void rubOver(eng::Node* item, eng::Node* target, int moves) {
    ScenesTest::press(ScenesTest::centre(item));
    const eng::Vec2 spot = target->boundingBox().center();
    for (int i = 0; i < moves; ++i) {
        // The x swings between 4 right and 4 left of the centre, so two moves running differ by 8
        // and none repeats the position before it: three moves go +4, -4, +4.
        ScenesTest::moveTo({spot.x + (i % 2 == 0 ? 4.0f : -4.0f), spot.y});
    }
    // The item is let go over the target, away from its home, so a caller has to step time before
    // it expects the item home again.
    ScenesTest::release(spot);
}

// Panel and item count from 1. Call it only once the flight home is over, or the position read is
// one along the way.
void expectHome(Spa* spa, int panel, int item) {
    const eng::Vec2 home = Spa::homeOf(panel, item);
    EXPECT_NEAR(spa->workingItem(panel, item)->position().x, home.x, 1e-3f);
    EXPECT_NEAR(spa->workingItem(panel, item)->position().y, home.y, 1e-3f);
}

// Each stage depends on the one before: time is stepped just past the moment the next item is
// armed, and an ASSERT on its flag ends the test there, since the later touches mean nothing on an
// item that is not armed.
TEST_F(SpaPlaythrough, ThreeCustomersInTurnLeadToThePopupWithLevelFive) {
    auto* spa = start<Spa>();
    ASSERT_NE(spa, nullptr);
    EXPECT_EQ(spa->homeButton()->position(), eng::Vec2(580, 40));
    EXPECT_EQ(spa->nextButton()->position(), eng::Vec2(430, 40));
    EXPECT_EQ(spa->handHint(), nullptr);

    // The steps to the first armed item add up to 3.1 + 8 + 2 + 2 = 15.1 s, just past the 15 s the
    // intro takes.
    stepSeconds(3.1);
    EXPECT_TRUE(played("OpenBook2:BookComing"));
    EXPECT_EQ(countEffect("sounds/SpaOpenpopups.mp3"), 1u);
    stepSeconds(8.0);
    EXPECT_TRUE(played("Door:doorOpen"));
    EXPECT_TRUE(played("girlBg:GirlCome1"));
    stepSeconds(2.0);
    EXPECT_TRUE(played("Spa:ButtonComing"));
    stepSeconds(2.0);
    EXPECT_TRUE(played("btnBg1:ThingComing"));
    EXPECT_TRUE(played("btnBg1:WorkingAni1"));
    // The flags count from 0 and the items from 1, so itemArmed[0][0] belongs to workingItem(1,
    // 1).
    ASSERT_TRUE(spa->itemArmed[0][0]);

    // 1. The first mask, rubbed on in two goes.
    rubOver(spa->workingItem(1, 1), spa->dummy(), 100);
    EXPECT_TRUE(played("btnBg1@190"));
    // A hundred moves give opacity 100. The part-done mask is kept when the item is let go, so the
    // second rub goes on from here.
    EXPECT_EQ(spa->mask(1, 1)->opacity(), 100);
    EXPECT_EQ(countEffect("sounds/maksrub.mp3"), 2u);
    stepSeconds(0.4);
    expectHome(spa, 1, 1);
    rubOver(spa->workingItem(1, 1), spa->dummy(), 140);
    // Only 240 moves have been made in the two goes, yet the mask is fully opaque: finishing sets
    // it to 255, disarms the item and puts the move count back to 0.
    EXPECT_EQ(spa->mask(1, 1)->opacity(), 255);
    EXPECT_FALSE(spa->itemArmed[0][0]);
    EXPECT_EQ(spa->rubMoveCount[0], 0);
    stepSeconds(1.1);
    expectHome(spa, 1, 1);
    ASSERT_TRUE(spa->itemArmed[0][1]);
    EXPECT_TRUE(played("btnBg1:WorkingAni2"));

    // 2. The first rinse.
    tap(spa->workingItem(1, 2));
    EXPECT_TRUE(played("btnBg1@240"));
    EXPECT_TRUE(played("ShowerBg:ShowerAni"));
    EXPECT_FALSE(spa->workingItem(1, 2)->isVisible());
    EXPECT_EQ(countEffect("sounds/showerrr.mp3"), 1u);
    // The two steps make 3.8 s, just past the 3.7 s after which the next item is armed; the item
    // is hidden until the rinse is over.
    stepSeconds(3.6);
    EXPECT_EQ(spa->mask(1, 1)->opacity(), 0);
    stepSeconds(0.2);
    EXPECT_TRUE(spa->workingItem(1, 2)->isVisible());
    ASSERT_TRUE(spa->itemArmed[0][2]);

    // 3. The second mask.
    rubOver(spa->workingItem(1, 3), spa->dummy(), 240);
    EXPECT_TRUE(played("btnBg1@290"));
    EXPECT_EQ(spa->mask(1, 2)->opacity(), 255);
    stepSeconds(1.1);
    EXPECT_TRUE(played("btnBg1:ShowerAgain"));
    // The same item does both rinses, so the second has a flag of its own.
    ASSERT_TRUE(spa->secondRinseArmed);

    // 4. The second rinse; the first customer leaves and the second comes.
    tap(spa->workingItem(1, 2));
    EXPECT_TRUE(played("btnBg1@340"));
    stepSeconds(3.8);
    EXPECT_EQ(spa->mask(1, 2)->opacity(), 0);
    EXPECT_EQ(countEffect("sounds/2nd-girl-both-mask-done.mp3"), 1u);
    // With the 3.8 s above this makes 11.3 s, just past the 11.2 s from the touch to the second
    // customer's first item.
    stepSeconds(7.5);
    EXPECT_TRUE(played("btnBg1:GirlOut"));
    EXPECT_TRUE(played("girlBg:GirlOut1"));
    // The girls' numbers do not follow the order of coming, which is 1, 3, 2. The masks go by the
    // girl, the items by the panel: the second customer has workingItem(2, n) but mask(3, n).
    EXPECT_TRUE(played("girlBg:GirlCome3"));
    EXPECT_TRUE(played("btnBg2:ThingComing"));
    ASSERT_TRUE(spa->itemArmed[1][0]);

    // 5. Her mask.
    rubOver(spa->workingItem(2, 1), spa->dummy(), 240);
    EXPECT_TRUE(played("btnBg2@190"));
    EXPECT_EQ(spa->mask(3, 1)->opacity(), 255);
    stepSeconds(1.1);
    EXPECT_EQ(countEffect("sounds/firs-girl-mask.mp3"), 1u);
    ASSERT_TRUE(spa->itemArmed[1][1]);

    // 6. The rinse takes the mask off as the second layer comes.
    tap(spa->workingItem(2, 2));
    EXPECT_TRUE(played("btnBg2@240"));
    stepSeconds(3.8);
    EXPECT_EQ(spa->mask(3, 1)->opacity(), 0);
    EXPECT_EQ(spa->mask(3, 2)->opacity(), 255);
    ASSERT_TRUE(spa->itemArmed[1][2]);

    // 7. The towel wipes the second layer off; the third customer comes.
    rubOver(spa->workingItem(2, 3), spa->dummy(), 235);
    EXPECT_TRUE(played("btnBg2@290"));
    EXPECT_EQ(spa->mask(3, 2)->opacity(), 0);
    EXPECT_EQ(countEffect("sounds/towelrub.mp3"), 5u);
    EXPECT_FALSE(spa->leg(1)->isVisible());
    // The legs show 7 s after the last rub and the wax is armed at 8.5 s, so 8.6 s covers both.
    stepSeconds(8.6);
    EXPECT_TRUE(played("girlBg:GirlOut3"));
    EXPECT_TRUE(played("girlBg:GirlCome2"));
    EXPECT_TRUE(spa->leg(1)->isVisible());
    EXPECT_TRUE(spa->leg(2)->isVisible());
    ASSERT_TRUE(spa->itemArmed[2][0]);

    // 8. The wax on her leg.
    rubOver(spa->workingItem(3, 1), spa->leg(3), 240);
    EXPECT_TRUE(played("btnBg3@190"));
    EXPECT_EQ(spa->leg(3)->opacity(), 255);
    EXPECT_EQ(countEffect("sounds/wax-apply.mp3"), 6u);
    stepSeconds(2.1);
    EXPECT_TRUE(played("Spa:StripComing"));
    EXPECT_TRUE(played("Spa:stipAni"));
    ASSERT_TRUE(spa->stripArmed);

    // 9. The strip.
    tap(spa->strip());
    EXPECT_TRUE(played("Spa@110"));
    EXPECT_TRUE(played("Spa:stripWorking"));
    stepSeconds(3.1);
    EXPECT_EQ(countEffect("sounds/when-wax-strip-use.mp3"), 1u);
    EXPECT_EQ(countEffect("sounds/hair-plug.mp3"), 2u);
    stepSeconds(4.5);
    EXPECT_TRUE(played("btnBg3:ZoomBgComing"));
    ASSERT_TRUE(spa->itemArmed[2][1]);

    // 10. The cream on her spots.
    tap(spa->workingItem(3, 2));
    EXPECT_TRUE(played("btnBg3@290"));
    EXPECT_TRUE(played("btnBg3:workingItem2"));
    stepSeconds(3.6);
    EXPECT_EQ(countEffect("sounds/pimple-remove.mp3"), 1u);
    EXPECT_EQ(countEffect("sounds/when-pimple-remove.mp3"), 1u);
    ASSERT_TRUE(spa->itemArmed[2][2]);

    // 11. The tweezers, then the tick and the popup.
    tap(spa->workingItem(3, 3));
    EXPECT_TRUE(played("btnBg3@430"));
    EXPECT_TRUE(played("btnBg3:workingItem3"));
    // The tick comes 5 s after the touch and the popup at about 9.1 s, so there must be no popup
    // yet at 5.1 s, but one at 9.2 s.
    stepSeconds(5.1);
    EXPECT_TRUE(played("Book:TickAni"));
    EXPECT_EQ(countEffect("sounds/tick-sound.mp3"), 1u);
    EXPECT_EQ(popupOf(spa), nullptr);
    stepSeconds(4.1);
    expectLevelComplete(spa, 5);
    // One sound for each press on an item or the strip: six rubs, the first mask taking two, and
    // six taps.
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 12u);
    expectNothingMissing();
}

}  // namespace
