// The hair styling scene's script where a player does the unexpected.

#include <string>

#include "eng/node.h"
#include "eng/sprite.h"
#include "scenes/GamePlayScenceHairStyling.h"
#include "scenes_fixture.h"

namespace {

using Salon = GamePlayScenceHairStyling;
using HairStylingEdgeTest = ScenesTest;

// The rubbing tests treat the centre of the dummy's bounding box as the head. It is read after
// walkTo, once the scene has reached the step under test.
eng::Vec2 headCentre(Salon* salon) {
    return salon->dummy()->boundingBox().center();
}

// One rub for either tool. movesToEnd includes the finishing move and is never below 1: the soap
// counts up, so 200 needs 240 - 200 = 40 moves, while the comb counts down, so 255 needs 255 - 20
// = 235.
struct SalonRub {
    const char* name;
    int customer;
    uint8_t startOpacity;
    int movesToEnd;
};

class HairStylingSoapRub : public ScenesTest, public ::testing::WithParamInterface<SalonRub> {};

// The lather needs 240 less its starting opacity moves over the head; one at or above 240 is
// done on the first.
TEST_P(HairStylingSoapRub, EndsWhenTheLatherReaches240) {
    const SalonRub& rubCase = GetParam();
    const int c = rubCase.customer;
    auto* salon = start<Salon>();
    walkTo(salon, Salon::stepName(c, "soap"));
    // Set after walkTo, so that nothing on the way to the step can change the chosen start.
    salon->lather(c)->setOpacity(rubCase.startOpacity);
    press(centre(salon->workingItem(1)));
    ASSERT_TRUE(salon->step(Salon::stepName(c, "soap")).carried);
    const eng::Vec2 head = headCentre(salon);
    // Makes all moves but the last and checks after each that the soap is still held. From 200, 39
    // moves give 239. When one move is enough the loop is skipped.
    for (int move = 1; move < rubCase.movesToEnd; ++move) {
        // Shifts by one unit back and forth, so that consecutive moves in the loop go to different
        // points while staying near the centre of the head.
        moveTo({head.x + float(move % 2), head.y});
        ASSERT_TRUE(salon->step(Salon::stepName(c, "soap")).carried) << move;
    }
    moveTo(head);
    const int64_t lathered = frame();
    EXPECT_FALSE(salon->step(Salon::stepName(c, "soap")).carried);
    EXPECT_FALSE(salon->step(Salon::stepName(c, "soap")).armed);
    // The finishing move does not leave the lather at 240 but takes it straight to full.
    EXPECT_EQ(salon->lather(c)->opacity(), 255);
    release(head);
    // The second runs from the move that finished the lather, not from the release after it.
    expectOnFrame(lathered, framesOf(1.0),
                  [&] { return salon->step(Salon::stepName(c, "shower")).armed; });
}

INSTANTIATE_TEST_SUITE_P(Opacities, HairStylingSoapRub,
                         ::testing::Values(SalonRub{"FromNothing", 1, 0, 240},
                                           SalonRub{"SecondCustomerFrom200", 2, 200, 40},
                                           SalonRub{"OneShort", 1, 239, 1},
                                           SalonRub{"AtTheLimit", 2, 240, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class HairStylingCombRub : public ScenesTest, public ::testing::WithParamInterface<SalonRub> {};

// The comb needs the first old-hair node to fall from its starting opacity to 20.
TEST_P(HairStylingCombRub, EndsWhenTheFirstOldHairReaches20) {
    const SalonRub& rubCase = GetParam();
    const int c = rubCase.customer;
    auto* salon = start<Salon>();
    walkTo(salon, Salon::stepName(c, "comb"));
    // Only the first node is set, because its opacity alone decides when the combing ends.
    salon->oldHair(c)[0]->setOpacity(rubCase.startOpacity);
    press(centre(salon->workingItem(4)));
    ASSERT_TRUE(salon->step(Salon::stepName(c, "comb")).carried);
    const eng::Vec2 head = headCentre(salon);
    // From 255, the 234 moves made here leave 21, so the comb is still held. The 235th reaches 20
    // and ends the step.
    for (int move = 1; move < rubCase.movesToEnd; ++move) {
        moveTo({head.x + float(move % 2), head.y});
        ASSERT_TRUE(salon->step(Salon::stepName(c, "comb")).carried) << move;
    }
    moveTo(head);
    EXPECT_FALSE(salon->step(Salon::stepName(c, "comb")).carried);
    // The end clears the whole list, not just the first node that was measured.
    for (eng::Node* hair : salon->oldHair(c)) {
        EXPECT_EQ(hair->opacity(), 0);
    }
    EXPECT_EQ(salon->newStyle(c)->opacity(), 255);
}

// Both customers start once from full hair and once near the limit: 21 falls to 20 on its only
// move, and 20 is already there, so one move over the head ends it.
INSTANTIATE_TEST_SUITE_P(Opacities, HairStylingCombRub,
                         ::testing::Values(SalonRub{"FullHair", 1, 255, 235},
                                           SalonRub{"SecondCustomerFullHair", 2, 255, 235},
                                           SalonRub{"OneAbove", 2, 21, 1},
                                           SalonRub{"AtTheLimit", 1, 20, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HairStylingEdgeTest, TheFoamShowsOnlyWhileTheSoapIsOverTheHead) {
    auto* salon = start<Salon>();
    walkTo(salon, Salon::stepName(1, "soap"));
    press(centre(salon->workingItem(1)));
    // A point off the head: the soap is carried there, but neither foam nor lather appears.
    moveTo({120, 500});
    EXPECT_FALSE(salon->bubble()->isVisible());
    EXPECT_EQ(salon->lather(1)->opacity(), 0);
    moveTo(headCentre(salon));
    EXPECT_TRUE(salon->bubble()->isVisible());
    EXPECT_EQ(salon->lather(1)->opacity(), 1);
    moveTo({120, 500});
    EXPECT_FALSE(salon->bubble()->isVisible());
    // Leaving the head hides the foam but keeps the one point of lather already gained.
    EXPECT_EQ(salon->lather(1)->opacity(), 1);
}

// A tool and the customer it is used on. Item 1 is the soap and any other number is handled as the
// comb, so only 1 and 4 fit here.
struct DropCase {
    const char* name;
    int item;
    int customer;
};

class HairStylingDrop : public ScenesTest, public ::testing::WithParamInterface<DropCase> {};

// Let go mid-rub, the tool goes back into the stylist's hand with the progress kept, and a tap
// on that spot picks it up again.
TEST_P(HairStylingDrop, TheToolGoesBackToTheHandAndIsPickedUpThere) {
    const DropCase& drop = GetParam();
    const int c = drop.customer;
    const bool soap = drop.item == 1;
    auto* salon = start<Salon>();
    walkTo(salon, Salon::stepName(c, soap ? "soap" : "comb"));
    eng::Node* item = salon->workingItem(drop.item);
    eng::Node* watched = soap ? salon->lather(c) : salon->oldHair(c)[0];
    const eng::Vec2 atHand = soap ? Salon::kSoapAtHand : Salon::kCombAtHand;
    // The starting value differs by tool: lather begins at 0 and rises, old hair begins at 255 and
    // falls.
    const uint8_t before = watched->opacity();

    press(centre(item));
    const eng::Vec2 head = headCentre(salon);
    // Fifty moves stay well short of either end, so the release below interrupts the rub rather
    // than following its finish.
    for (int move = 0; move < 50; ++move) {
        moveTo({head.x + float(move % 2), head.y});
    }
    release(head);
    const int64_t letGo = frame();
    const uint8_t reached = watched->opacity();
    // The lather goes from 0 to 50 and the old hair from 255 to 205. The sums are made in int, so
    // they cannot wrap at the 8-bit limits.
    EXPECT_EQ(reached, soap ? before + 50 : before - 50);
    EXPECT_FALSE(salon->step(Salon::stepName(c, soap ? "soap" : "comb")).carried);
    EXPECT_FALSE(salon->handHint()->isVisible());
    // Home at the stylist's hand in 0.3 s, and hidden there.
    expectOnFrame(letGo, framesOf(0.3), [&] { return !item->isVisible(); });
    EXPECT_TRUE(salon->inHandItem()->isVisible());
    EXPECT_NEAR(item->position().x, atHand.x, 1e-3f);
    EXPECT_NEAR(item->position().y, atHand.y, 1e-3f);
    // The comb changes its picture while it is held, so letting go has to put back the resting
    // picture and its anchor point too.
    if (!soap) {
        EXPECT_EQ(salon->comb()->pictureName(), "comb1.png");
        EXPECT_EQ(salon->comb()->anchorPoint(), eng::Vec2(0, 0.52f));
    }

    // The item is hidden now, but its node stands at the hand, so its centre is still the place to
    // press.
    press(centre(item));
    EXPECT_TRUE(salon->step(Salon::stepName(c, soap ? "soap" : "comb")).carried);
    EXPECT_TRUE(item->isVisible());
    moveTo(head);
    // One move goes on from the kept value, to 51 for the soap or 204 for the comb. A rub started
    // afresh would give 1 or 254.
    EXPECT_EQ(watched->opacity(), soap ? reached + 1 : reached - 1);
}

INSTANTIATE_TEST_SUITE_P(Tools, HairStylingDrop,
                         ::testing::Values(DropCase{"SoapFirstCustomer", 1, 1},
                                           DropCase{"SoapSecondCustomer", 1, 2},
                                           DropCase{"CombFirstCustomer", 4, 1},
                                           DropCase{"CombSecondCustomer", 4, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HairStylingEdgeTest, TapsDuringTheShowerAndTheScissorsDoNothing) {
    auto* salon = start<Salon>();
    // Past the intro, with the soap done.
    const int64_t entered = frame();
    expectOnFrame(entered, framesOf({3.0, 1.0, 2.5, 0.6}),
                  [&] { return salon->step(Salon::stepName(1, "soap")).armed; });
    walkTo(salon, "first shower");
    const int64_t showered = tapAt(salon->workingItem(2));
    // Read after the shower tap, so that tap's own sound is in the baseline and one more would
    // mean that a tool reacted.
    const size_t selections = countEffect("sounds/selection.mp3");
    // Taps on every tool, two frames each, until the frame before the scissors are armed.
    const int64_t scissorsDue = showered + framesOf({3.7, 0.5, 0.6});
    // Starts another round only if all its taps end before the scissors are due. A round begun
    // later could tap the armed scissors and start the cut by accident.
    while (frame() + 2 * Salon::kWorkingItemCount < scissorsDue) {
        for (int item = 1; item <= Salon::kWorkingItemCount; ++item) {
            tap(salon->workingItem(item));
        }
    }
    EXPECT_EQ(countEffect("sounds/selection.mp3"), selections);
    ASSERT_TRUE(expectOnFrame(showered, int(scissorsDue - showered),
                              [&] { return salon->step(Salon::stepName(1, "scissors")).armed; }));
    const int64_t cut = tapAt(salon->workingItem(3));
    // The same guard for the 6 s cut: the last round ends before the frame on which the scissors
    // are shown again.
    while (frame() + 2 * Salon::kWorkingItemCount < cut + framesOf(6.0)) {
        for (int item = 1; item <= Salon::kWorkingItemCount; ++item) {
            tap(salon->workingItem(item));
        }
    }
    // The one extra sound belongs to the tap that started the cut.
    EXPECT_EQ(countEffect("sounds/selection.mp3"), selections + 1);
    EXPECT_FALSE(salon->step("first soap").carried || salon->step("second soap").carried ||
                 salon->step("first comb").carried || salon->step("second comb").carried);
}

}  // namespace
