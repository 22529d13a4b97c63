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
    // Comparing each coordinate within a thousandth accepts the rounding of a flight but not a
    // tool left somewhere else.
    EXPECT_NEAR(item->position().x, place.x, 1e-3f);
    EXPECT_NEAR(item->position().y, place.y, 1e-3f);
}

// Moves the finger `moves` times over the customer's head, each move a real one.
void rubOverHead(Salon* salon, int moves) {
    // Read once for the whole rub. The finger then swings 6 units to either side of this point,
    // which keeps it over the head while its position changes.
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

    // The four waits of the intro are all counted from this frame, not from one another, so a late
    // beat cannot shift the expected frame of the next: 90, 120, 195 and 213.
    const int64_t entered = frame();
    expectOnFrame(entered, framesOf(3.0), [&] { return played("HairStyling:GirlComeOnseat"); });
    expectOnFrame(entered, framesOf({3.0, 1.0}), [&] { return played("HairStyling:PopUpOut"); });
    expectOnFrame(entered, framesOf({3.0, 1.0, 2.5}),
                  [&] { return played("HairStyling:soapOnHand"); });
    // An assertion, because the loop below starts by picking up the soap, which needs the armed
    // step.
    ASSERT_TRUE(expectOnFrame(entered, framesOf({3.0, 1.0, 2.5, 0.6}),
                              [&] { return salon->step(Salon::stepName(1, "soap")).armed; }));
    EXPECT_TRUE(salon->inHandItem()->isVisible());
    EXPECT_EQ(countEffect("sounds/soapstr.mp3"), 1u);

    // Both customers go through the same four steps. The scene is not restarted, so sounds played
    // for the first one still count in the second round.
    for (int c = 1; c <= Salon::kCustomerCount; ++c) {
        SCOPED_TRACE(c);
        // Baselines for this round. The checks below add to them and so hold for either customer.
        const size_t selections = countEffect("sounds/selection.mp3");
        const size_t rubSounds = countEffect("sounds/soaprub.mp3");
        eng::Node* lather = salon->lather(c);

        // Soap: picked up at the stylist's hand, rubbed until the lather is on.
        press(centre(salon->workingItem(1)));
        EXPECT_EQ(countEffect("sounds/selection.mp3"), selections + 1);
        ASSERT_TRUE(salon->step(Salon::stepName(c, "soap")).carried);
        EXPECT_TRUE(salon->workingItem(1)->isVisible());
        EXPECT_FALSE(salon->inHandItem()->isVisible());
        // Each move over the head adds 1, so 239 moves stop just short of the 240 that ends the
        // step.
        rubOverHead(salon, 239);
        EXPECT_EQ(lather->opacity(), 239);
        EXPECT_TRUE(salon->bubble()->isVisible());
        EXPECT_EQ(salon->step(Salon::stepName(c, "soap")).moves, 239);
        // Five sounds after 239 moves and a sixth with the 240th fit one sound for each 40 moves.
        EXPECT_EQ(countEffect("sounds/soaprub.mp3"), rubSounds + 5);
        rubOverHead(salon, 1);
        // Noted before the finger is lifted, since the step ends on the move itself and the
        // following second counts from there.
        const int64_t lathered = frame();
        EXPECT_FALSE(salon->step(Salon::stepName(c, "soap")).carried);
        EXPECT_FALSE(salon->step(Salon::stepName(c, "soap")).armed);
        EXPECT_EQ(lather->opacity(), 255);
        EXPECT_FALSE(salon->bubble()->isVisible());
        EXPECT_EQ(countEffect("sounds/soaprub.mp3"), rubSounds + 6);
        // The finger is still down although the soap has already left it, and it must be up before
        // the next tap.
        release(salon->dummy()->boundingBox().center());
        ASSERT_TRUE(expectOnFrame(lathered, framesOf(1.0),
                                  [&] { return salon->step(Salon::stepName(c, "shower")).armed; }));
        expectAt(salon->workingItem(1), Salon::kSoapOnCounter);
        // The picture is changed ahead of time: the stylist's hand gets the scissors' image now,
        // though the scissors are armed only after the shower.
        EXPECT_EQ(salon->inHandItem()->pictureName(), "scissor.png");
        EXPECT_TRUE(played(c == 1 ? "HairStyling:WorkingAni2" : "HairStyling:ShowerAni"));

        // Shower.
        const int64_t showered = tapAt(salon->workingItem(2));
        // Disarmed by the tap itself, while the shower still has seconds to run.
        EXPECT_FALSE(salon->step(Salon::stepName(c, "shower")).armed);
        EXPECT_TRUE(played("HairStyling@210"));
        EXPECT_TRUE(played("Showerbg:ShowerAni"));
        EXPECT_FALSE(salon->workingItem(2)->isVisible());
        // The lather is gone after 3.0 s, 90 frames. The shower head returns at 111 and the
        // scissors are ready at 144, all counted from the tap.
        expectOnFrame(showered, framesOf({0.5, 2.5}), [&] { return lather->opacity() == 0; });
        expectOnFrame(showered, framesOf(3.7), [&] { return salon->workingItem(2)->isVisible(); });
        ASSERT_TRUE(expectOnFrame(showered, framesOf({3.7, 0.5, 0.6}), [&] {
            return salon->step(Salon::stepName(c, "scissors")).armed;
        }));
        EXPECT_TRUE(salon->inHandItem()->isVisible());
        // What the player sees in the hand is a separate sprite. The real scissors wait hidden at
        // the same place, so that a tap there finds them.
        EXPECT_FALSE(salon->workingItem(3)->isVisible());
        expectAt(salon->workingItem(3), Salon::kScissorsAtHand);

        // Scissors.
        const int64_t cut = tapAt(salon->workingItem(3));
        EXPECT_FALSE(salon->inHandItem()->isVisible());
        EXPECT_EQ(salon->inHandItem()->pictureName(), "comb1.png");
        EXPECT_TRUE(played(c == 1 ? "ScissorBg1:ShowerAni" : "ScissorBg2:ShowerAni"));
        expectOnFrame(cut, framesOf(6.0), [&] { return salon->workingItem(3)->isVisible(); });
        EXPECT_EQ(salon->workingItem(3)->position(), Salon::kScissorsOnCounter);
        // The first customer's cut ends with its sound at once, the second one's half a second
        // later, as the comb comes.
        EXPECT_EQ(countEffect("sounds/scissorcomop.mp3"), 1u);
        // 6.0 + 0.5 + 0.6 s is 7.1 s, or 213 frames after the tap on the scissors.
        ASSERT_TRUE(expectOnFrame(cut, framesOf({6.0, 0.5, 0.6}),
                                  [&] { return salon->step(Salon::stepName(c, "comb")).armed; }));
        EXPECT_TRUE(salon->inHandItem()->isVisible());

        // Comb: the old hair goes as the new style comes.
        press(centre(salon->workingItem(4)));
        ASSERT_TRUE(salon->step(Salon::stepName(c, "comb")).carried);
        EXPECT_EQ(salon->comb()->pictureName(), "comb2.png");
        // The hand hint comes with the pick-up and is gone once the comb has been rubbed over the
        // head.
        EXPECT_TRUE(salon->handHint()->isVisible());
        rubOverHead(salon, 234);
        EXPECT_FALSE(salon->handHint()->isVisible());
        // Old hair and new style change by 1 a move in opposite directions: after 234 moves the
        // old is at 255 - 234 = 21 and the new at 234.
        EXPECT_EQ(salon->oldHair(c)[0]->opacity(), 21);
        EXPECT_EQ(salon->newStyle(c)->opacity(), 234);
        EXPECT_EQ(salon->step(Salon::stepName(c, "comb")).moves, 234);
        rubOverHead(salon, 1);
        const int64_t combed = frame();
        EXPECT_FALSE(salon->step(Salon::stepName(c, "comb")).carried);
        EXPECT_FALSE(salon->step(Salon::stepName(c, "comb")).armed);
        // The finish sets the move counter back to 0, whereas before the last move it still stood
        // at 234.
        EXPECT_EQ(salon->step(Salon::stepName(c, "comb")).moves, 0);
        for (eng::Node* hair : salon->oldHair(c)) {
            EXPECT_EQ(hair->opacity(), 0);
        }
        EXPECT_EQ(salon->newStyle(c)->opacity(), 255);
        EXPECT_EQ(salon->comb()->pictureName(), "comb1.png");
        // A total over the whole scene: 5 after the first customer, 10 after the second.
        EXPECT_EQ(countEffect("sounds/comb-sound.mp3"), size_t(5 * c));
        release(salon->dummy()->boundingBox().center());
        expectOnFrame(combed, framesOf(0.5),
                      [&] { return salon->inHandItem()->pictureName() == "soap.png"; });
        expectAt(salon->workingItem(4), Salon::kCombOnCounter);
        // Only the first customer is followed by another. The soap is then armed again at 0.5 +
        // 1.0 + 2.1 + 0.6 s, 126 frames after the combing, which the next round relies on.
        if (c == 1) {
            expectOnFrame(combed, framesOf({0.5, 1.0}),
                          [&] { return played("HairStyling:GirlScondComing"); });
            ASSERT_TRUE(expectOnFrame(combed, framesOf({0.5, 1.0, 2.1, 0.6}), [&] {
                return salon->step(Salon::stepName(2, "soap")).armed;
            }));
            EXPECT_FALSE(salon->workingItem(1)->isVisible());
            expectAt(salon->workingItem(1), Salon::kSoapAtHand);
        }
    }

    EXPECT_TRUE(played("Book:TickAni"));
    EXPECT_EQ(countEffect("sounds/tick-sound.mp3"), 1u);
    // The tick began on the frame the last wait ended, 15 after the combing. The popup is due 4.1
    // s, or 123 frames, later, which makes 138 from the last move.
    const int64_t ticked = frame();
    expectOnFrame(ticked, framesOf(4.1), [&] { return popupOf(salon) != nullptr; });
    expectLevelComplete(salon, 4);
    expectNothingMissing();
}

}  // namespace
