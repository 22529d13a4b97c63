// The hair styling scene from its entry to the level-complete popup, both customers served by
// touches alone.

#include "eng/node.h"
#include "eng/sprite.h"
#include "eng/timeline.h"
#include "scenes/GamePlayScenceHairStyling.h"
#include "scenes_fixture.h"

namespace {

using HairStylingPlaythrough = ScenesTest;
using Salon = GamePlayScenceHairStyling;

// A tool that flew somewhere lands there up to the rounding of its way.
void expectAt(eng::Node* item, eng::Vec2 place) {
    // Each coordinate may be off by a thousandth, as an exact comparison could fail on a tool that
    // has in fact arrived.
    EXPECT_NEAR(item->position().x, place.x, 1e-3f);
    EXPECT_NEAR(item->position().y, place.y, 1e-3f);
}

// Moves the finger `moves` times over the customer's head, each move a real one.
void rubOverHead(Salon* salon, int moves) {
    // Read once, so the whole rub swings around one fixed centre, 6 units to either side.
    const eng::Vec2 head = salon->dummy()->boundingBox().center();
    for (int i = 0; i < moves; ++i) {
        ScenesTest::moveTo({head.x + (i % 2 == 0 ? 6.0f : -6.0f), head.y});
    }
}

TEST_F(HairStylingPlaythrough, BothCustomersInTurnLeadToThePopupWithLevelFour) {
    auto* salon = start<Salon>();
    ASSERT_NE(salon, nullptr);
    EXPECT_EQ(countEffect("sounds/HairStylingstart.mp3"), 1u);
    EXPECT_FALSE(salon->inHandItem()->isVisible());

    // The waits add up to 3.1, 4.1 and 7.2 s, each a tenth of a second beyond the cue it looks
    // for; the soap is armed at 7.1 s.
    stepSeconds(3.1);
    EXPECT_TRUE(played("HairStyling:GirlComeOnseat"));
    stepSeconds(1.0);
    EXPECT_TRUE(played("HairStyling:PopUpOut"));
    stepSeconds(3.1);
    EXPECT_TRUE(played("HairStyling:soapOnHand"));
    ASSERT_TRUE(salon->soapArmed[0]);
    EXPECT_TRUE(salon->inHandItem()->isVisible());
    EXPECT_EQ(countEffect("sounds/soapstr.mp3"), 1u);

    for (int c = 1; c <= Salon::kCustomerCount; ++c) {
        SCOPED_TRACE(c);
        // Sound counts run on through both customers, so the checks below compare with the values
        // at the start of the round.
        const size_t selections = countEffect("sounds/selection.mp3");
        const size_t rubSounds = countEffect("sounds/soaprub.mp3");
        eng::Node* lather = salon->lather(c);

        // Soap: picked up at the stylist's hand, rubbed until the lather is on.
        press(centre(salon->workingItem(1)));
        EXPECT_EQ(countEffect("sounds/selection.mp3"), selections + 1);
        ASSERT_TRUE(salon->soapDragging[c - 1]);
        EXPECT_TRUE(salon->workingItem(1)->isVisible());
        EXPECT_FALSE(salon->inHandItem()->isVisible());
        // One move short of the 240 that finish the lather, so everything must still be in
        // progress.
        rubOverHead(salon, 239);
        EXPECT_EQ(lather->opacity(), 239);
        EXPECT_TRUE(salon->bubble()->isVisible());
        EXPECT_EQ(salon->soapMoveCount[c - 1], 239);
        // The figures fit one sound per 40 moves: 239 / 40 gives 5 whole ones, and the 240th move
        // brings the sixth.
        EXPECT_EQ(countEffect("sounds/soaprub.mp3"), rubSounds + 5);
        rubOverHead(salon, 1);
        EXPECT_FALSE(salon->soapDragging[c - 1]);
        EXPECT_FALSE(salon->soapArmed[c - 1]);
        EXPECT_EQ(lather->opacity(), 255);
        EXPECT_FALSE(salon->bubble()->isVisible());
        EXPECT_EQ(countEffect("sounds/soaprub.mp3"), rubSounds + 6);
        // The step already ended with the last move; the release only lifts the finger so that the
        // next press starts a new touch.
        release(salon->dummy()->boundingBox().center());
        stepSeconds(1.1);
        expectAt(salon->workingItem(1), Salon::kSoapOnCounter);
        // The hand's picture changes to the next tool ahead of its turn, so it is right when the
        // hand is shown again.
        EXPECT_EQ(salon->inHandItem()->pictureName(), "scissor.png");
        EXPECT_TRUE(played(c == 1 ? "HairStyling:WorkingAni2" : "HairStyling:ShowerAni"));
        ASSERT_TRUE(salon->showerArmed[c - 1]);

        // Shower.
        tap(salon->workingItem(2));
        EXPECT_FALSE(salon->showerArmed[c - 1]);
        EXPECT_TRUE(played("HairStyling@210"));
        EXPECT_TRUE(played("Showerbg:ShowerAni"));
        EXPECT_FALSE(salon->workingItem(2)->isVisible());
        // The shower is checked at three times: at 3.2 s the lather is gone, at 3.8 s the shower
        // item is back (due at 3.7 s), and at 5 s the scissors are armed (due at 4.8 s).
        stepSeconds(3.2);
        EXPECT_EQ(lather->opacity(), 0);
        stepSeconds(0.6);
        EXPECT_TRUE(salon->workingItem(2)->isVisible());
        stepSeconds(1.2);
        ASSERT_TRUE(salon->scissorsArmed[c - 1]);
        EXPECT_TRUE(salon->inHandItem()->isVisible());
        // The sprite in the hand is what the player sees, while the hidden working item lies at
        // the same spot to take the tap.
        EXPECT_FALSE(salon->workingItem(3)->isVisible());
        expectAt(salon->workingItem(3), Salon::kScissorsAtHand);

        // Scissors.
        tap(salon->workingItem(3));
        EXPECT_FALSE(salon->inHandItem()->isVisible());
        EXPECT_EQ(salon->inHandItem()->pictureName(), "comb1.png");
        EXPECT_TRUE(played(c == 1 ? "ScissorBg1:ShowerAni" : "ScissorBg2:ShowerAni"));
        // The cut lasts 6 s, after which the scissors must lie on the counter; their place is
        // compared exactly, without the tolerance used for tools that flew.
        stepSeconds(6.1);
        EXPECT_EQ(salon->workingItem(3)->position(), Salon::kScissorsOnCounter);
        EXPECT_TRUE(salon->workingItem(3)->isVisible());
        // The first customer's cut ends with its sound at once, the second one's half a second
        // later, as the comb comes.
        EXPECT_EQ(countEffect("sounds/scissorcomop.mp3"), 1u);
        // The count of 1 above holds in both rounds: in the first it is that customer's own sound,
        // in the second still only the earlier one. This wait reaches 7.3 s, past the 7.1 s at
        // which the comb is armed.
        stepSeconds(1.2);
        ASSERT_TRUE(salon->combArmed[c - 1]);
        EXPECT_TRUE(salon->inHandItem()->isVisible());

        // Comb: the old hair goes as the new style comes.
        press(centre(salon->workingItem(4)));
        ASSERT_TRUE(salon->combDragging[c - 1]);
        EXPECT_EQ(salon->comb()->pictureName(), "comb2.png");
        EXPECT_TRUE(salon->handHint()->isVisible());
        // 234 of the 235 moves: the old hair falls to 255 - 234 = 21, one above its limit of 20,
        // while the new style rises from 0 to 234.
        rubOverHead(salon, 234);
        EXPECT_FALSE(salon->handHint()->isVisible());
        EXPECT_EQ(salon->oldHair(c)[0]->opacity(), 21);
        EXPECT_EQ(salon->newStyle(c)->opacity(), 234);
        EXPECT_EQ(salon->combMoveCount, 234);
        rubOverHead(salon, 1);
        EXPECT_FALSE(salon->combDragging[c - 1]);
        EXPECT_FALSE(salon->combArmed[c - 1]);
        // Both customers share this one counter, unlike the soap's, which has an entry for each.
        // It must be back at 0 here or the second customer's count would start at 235.
        EXPECT_EQ(salon->combMoveCount, 0);
        for (eng::Node* hair : salon->oldHair(c)) {
            EXPECT_EQ(hair->opacity(), 0);
        }
        EXPECT_EQ(salon->newStyle(c)->opacity(), 255);
        EXPECT_EQ(salon->comb()->pictureName(), "comb1.png");
        // A total since the scene began, five sounds for each customer: 5 after the first and 10
        // after the second.
        EXPECT_EQ(countEffect("sounds/comb-sound.mp3"), size_t(5 * c));
        release(salon->dummy()->boundingBox().center());
        stepSeconds(0.6);
        expectAt(salon->workingItem(4), Salon::kCombOnCounter);
        EXPECT_EQ(salon->inHandItem()->pictureName(), "soap.png");
        // Only the first customer is followed by another. Counted from the last comb move, the
        // next girl comes at 1.5 s, checked at 1.6 s, and the soap is armed at 4.2 s, checked at
        // 4.4 s.
        if (c == 1) {
            stepSeconds(1.0);
            EXPECT_TRUE(played("HairStyling:GirlScondComing"));
            stepSeconds(2.8);
            ASSERT_TRUE(salon->soapArmed[1]);
            EXPECT_FALSE(salon->workingItem(1)->isVisible());
            expectAt(salon->workingItem(1), Salon::kSoapAtHand);
        }
    }

    // The second customer's last comb move leads to the tick after 0.5 s, within the 0.6 s already
    // stepped in the loop.
    EXPECT_TRUE(played("Book:TickAni"));
    EXPECT_EQ(countEffect("sounds/tick-sound.mp3"), 1u);
    // The tick comes well before the popup. The level completes 4.6 s after the last comb move,
    // and the wait below reaches 4.7 s.
    EXPECT_EQ(popupOf(salon), nullptr);
    stepSeconds(4.1);
    expectLevelComplete(salon, 4);
    expectNothingMissing();
}

}  // namespace
