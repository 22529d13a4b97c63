// The hair styling scene's chains, started by touches, fire exactly ceil(30 D) frames after the
// touch's frame for a delay of D seconds.

#include <functional>

#include "eng/director.h"
#include "eng/sprite.h"
#include "scenes/GamePlayScenceHairStyling.h"
#include "scenes_fixture.h"

namespace {

using Salon = GamePlayScenceHairStyling;

class HairStylingTiming : public ScenesTest {
  protected:
    // Presses on the item and rubs over the head until its step is done; the frame of the last
    // move.
    int64_t rubUntil(eng::Node* item, const std::function<bool()>& done) {
        press(centre(item));
        const eng::Vec2 head = salon->dummy()->boundingBox().center();
        for (int move = 0; move < 300 && !done(); ++move) {
            moveTo({head.x + float(move % 2), head.y});
        }
        const int64_t last = frame();
        release(head);
        return last;
    }

    Salon* salon = nullptr;
};

TEST_F(HairStylingTiming, ChainsStartedByTouchesFireOnTheirExactFrames) {
    salon = start<Salon>();
    ASSERT_NE(salon, nullptr);
    // The intro: 3 s, 1 s, 2.5 s and 0.6 s to the first soap.
    EXPECT_EQ(framesUntil(frame(), [&] { return salon->step(Salon::stepName(1, "soap")).armed; }),
              213);

    for (int c = 1; c <= Salon::kCustomerCount; ++c) {
        SCOPED_TRACE(c);
        const int64_t soaped = rubUntil(
            salon->workingItem(1), [&] { return !salon->step(Salon::stepName(c, "soap")).armed; });
        EXPECT_EQ(
            framesUntil(soaped, [&] { return salon->step(Salon::stepName(c, "shower")).armed; }),
            30);

        press(centre(salon->workingItem(2)));
        const int64_t shower = frame();
        release(centre(salon->workingItem(2)));
        EXPECT_EQ(framesUntil(shower, [&] { return salon->workingItem(2)->isVisible(); }), 111);
        EXPECT_EQ(
            framesUntil(shower, [&] { return salon->step(Salon::stepName(c, "scissors")).armed; }),
            144);

        press(centre(salon->workingItem(3)));
        const int64_t scissors = frame();
        release(centre(salon->workingItem(3)));
        EXPECT_EQ(framesUntil(scissors, [&] { return salon->workingItem(3)->isVisible(); }), 180);
        EXPECT_EQ(
            framesUntil(scissors, [&] { return salon->step(Salon::stepName(c, "comb")).armed; }),
            213);

        // Let go once: the comb is back in her hand 0.3 s later.
        press(centre(salon->workingItem(4)));
        release(centre(salon->workingItem(4)));
        const int64_t letGo = frame();
        EXPECT_EQ(framesUntil(letGo, [&] { return salon->inHandItem()->isVisible(); }), 9);

        const int64_t combed = rubUntil(
            salon->workingItem(4), [&] { return !salon->step(Salon::stepName(c, "comb")).armed; });
        if (c == 1) {
            EXPECT_EQ(framesUntil(combed, [&] { return played("HairStyling:GirlScondComing"); }),
                      45);
            EXPECT_EQ(
                framesUntil(combed, [&] { return salon->step(Salon::stepName(2, "soap")).armed; }),
                126);
        } else {
            EXPECT_EQ(framesUntil(combed, [&] { return played("Book:TickAni"); }), 15);
            EXPECT_EQ(framesUntil(combed, [&] { return salon->isLevelComplete(); }), 138);
        }
    }
}

}  // namespace
