// The jewellery shop from its entry to the level-complete popup, played by touches alone, and
// its script where a player does the unexpected.

#include <string>

#include "eng/node.h"
#include "eng/sprite.h"
#include "eng/timeline.h"
#include "scenes/GamePlayScenceJewelleryMaking.h"
#include "scenes_fixture.h"

namespace {

using Jewellery = GamePlayScenceJewelleryMaking;

// Gives the tests the moves they share: rubbing over a node, taking a piece through the panel's
// buttons, and checking how the panel goes on once the piece is polished. The tests drive the
// scene by touches and read back its steps by name, such as "necklace hammer", whose state tells
// whether the step is armed, whether its tool is carried and how many moves it has counted. Waits
// are measured from the frame of the touch that started them, so that frame has to be kept before
// time goes on.
class JewelleryTest : public ScenesTest {
  protected:
    // Moves the finger `moves` times over the node's centre; the point alternates so that every
    // event is a real move.
    static void rubOver(eng::Node* node, int moves) {
        // The finger must already be down. With the centre at x 500 the moves go to 502, 498, 502
        // and so on, which stays on the node while changing the point.
        const eng::Vec2 middle = centre(node);
        for (int i = 0; i < moves; ++i) {
            moveTo({middle.x + (i % 2 == 0 ? 2.0f : -2.0f), middle.y});
        }
    }

    // Hammer, nozzle and cloth on the panel for the piece of the pass, up to its diamond.
    void workOnPanel(Jewellery* scene, int pass, const std::string& piece) {
        // The pass selects the step names and piece names the animated node; the two must belong
        // together. The hammer has to be armed on entry, and on return the cloth is armed but not
        // yet picked up. A failed ASSERT here leaves only this helper, and the calling test goes
        // on.
        const std::string jewel = pass == 1 ? "necklace " : "bracelet ";
        auto armed = [&](const std::string& step) { return scene->step(jewel + step).armed; };
        // Earlier passes have already played this sound, so the checks compare with the count at
        // the start of this one.
        const size_t hammerUses = countEffect("sounds/when-hammer-use.mp3");
        ASSERT_TRUE(armed("hammer"));
        const int64_t hammer = tapAt(scene->panelButton(1));
        EXPECT_FALSE(armed("hammer"));
        EXPECT_TRUE(played("NeckButtonBg@100"));
        EXPECT_TRUE(played(piece + ":HammerWorking"));
        ASSERT_TRUE(expectOnFrame(hammer, framesOf(7.0), [&] { return armed("nozzle"); }));
        EXPECT_TRUE(played("NeckButtonBg:ButtonAni2"));
        // The bracelet plays the sound after the hammer, the necklace only after the nozzle.
        // Either way it has come exactly once by the end of the nozzle's work.
        EXPECT_EQ(countEffect("sounds/when-hammer-use.mp3"), hammerUses + (pass == 2 ? 1 : 0));

        const int64_t nozzle = tapAt(scene->panelButton(2));
        EXPECT_TRUE(played("NeckButtonBg@140"));
        EXPECT_TRUE(played(piece + ":NuzleWorking"));
        ASSERT_TRUE(expectOnFrame(nozzle, framesOf(7.0), [&] { return armed("cloth button"); }));
        EXPECT_TRUE(played("NeckButtonBg:ButtonAni3"));
        EXPECT_EQ(countEffect("sounds/when-hammer-use.mp3"), hammerUses + 1);

        const int64_t cloth = tapAt(scene->panelButton(3));
        EXPECT_TRUE(played("NeckButtonBg@180"));
        EXPECT_TRUE(played("NeckButtonBg:workingItemComing"));
        ASSERT_TRUE(expectOnFrame(cloth, framesOf(1.0), [&] { return armed("cloth"); }));
    }

    // Called on the frame of the move that polished the last part.
    void expectPanelDiamondArmedAfterPolish(Jewellery* scene, const std::string& jewel) {
        // Taken before anything else, because both waits below count from the finishing move and
        // not from the release.
        const int64_t polished = frame();
        const StepState cloth = scene->step(jewel + " cloth");
        EXPECT_FALSE(cloth.armed);
        EXPECT_FALSE(cloth.carried);
        EXPECT_EQ(cloth.moves, 0);
        // The step has already dropped the cloth by itself; this only lifts the finger.
        release(centre(scene->cloth()));
        expectOnFrame(polished, framesOf(0.3),
                      [&] { return scene->cloth()->position() == Jewellery::kClothHome; });
        EXPECT_TRUE(played("NeckButtonBg:workingItemOut"));
        // The button is armed after the cloth's way home and the panel's change: 0.3 s and 1.0 s,
        // which is 39 frames.
        expectOnFrame(polished, framesOf({0.3, 1.0}),
                      [&] { return scene->step(jewel + " diamond").armed; });
        EXPECT_TRUE(played("NeckButtonBg:ButtonAni4"));
    }
};

TEST_F(JewelleryTest, FourPiecesInARowLeadToThePopupWithLevelNine) {
    auto* scene = start<Jewellery>();
    ASSERT_NE(scene, nullptr);
    const int64_t entered = frame();
    expectOnFrame(entered, framesOf(3.0), [&] { return played("OpenBook4:BookComing"); });
    EXPECT_EQ(countEffect("sounds/JewOpepopups.mp3"), 1u);
    expectOnFrame(entered, framesOf(11.0), [&] { return played("NeckleBG:NeckleComing"); });
    // The list holds waits that follow one another: 11, 1 and 2 seconds, so the hammer is armed 14
    // s after the entry.
    expectOnFrame(entered, framesOf({11.0, 1.0, 2.0}),
                  [&] { return scene->step("necklace hammer").armed; });

    // The necklace: its chain polished alone, then the pendant with the chain under the cloth too.
    workOnPanel(scene, 1, "NeckleBG");
    const Jewellery::Piece& necklace = scene->necklace();
    press(centre(scene->cloth()));
    EXPECT_TRUE(scene->step("necklace cloth").carried);
    EXPECT_TRUE(played("NeckButtonBg@270"));
    EXPECT_TRUE(scene->handHint()->isVisible());
    // Each of the first 235 moves takes 1 off the dull picture, from 255 down to 20. The next move
    // clears it to 0 and shows the shining one in full, so a part takes 236 moves.
    rubOver(necklace.area[0], 236);
    EXPECT_FALSE(scene->handHint()->isVisible());
    EXPECT_EQ(necklace.dull[0]->opacity(), 0);
    EXPECT_EQ(necklace.shining[0]->opacity(), 255);
    // The chain's area does not reach the pendant, so the second part is untouched and the cloth
    // stays in hand.
    EXPECT_EQ(necklace.dull[1]->opacity(), 255);
    EXPECT_TRUE(scene->step("necklace cloth").carried);
    release(centre(necklace.area[0]));
    const int64_t letGo = frame();
    expectOnFrame(letGo, framesOf(0.3),
                  [&] { return scene->cloth()->position() == Jewellery::kClothHome; });
    // The cloth has to be home and pressed again, since the release ended the carrying. The
    // finished chain keeps its state.
    press(centre(scene->cloth()));
    // Stops one move short: 255 - 235 = 20 is still not done, and the cloth is still carried.
    rubOver(necklace.area[1], 235);
    EXPECT_EQ(necklace.dull[1]->opacity(), 20);
    EXPECT_EQ(necklace.shining[0]->opacity(), 255);
    EXPECT_TRUE(scene->step("necklace cloth").carried);
    rubOver(necklace.area[1], 1);
    EXPECT_EQ(necklace.dull[1]->opacity(), 0);
    EXPECT_EQ(necklace.shining[1]->opacity(), 255);
    // A count of one after both parts shows that the chain alone did not play the sound.
    EXPECT_EQ(countEffect("sounds/jewllery-cleaning-done.mp3"), 1u);
    // Must follow the finishing move at once, as the helper takes the current frame for that move.
    expectPanelDiamondArmedAfterPolish(scene, "necklace");

    const int64_t necklaceDiamond = tapAt(scene->panelButton(4));
    EXPECT_TRUE(played("NeckButtonBg@350"));
    EXPECT_TRUE(played("NeckButtonBg:DiamondMove"));
    EXPECT_TRUE(played("NeckleBG:ShowDiamond"));
    expectOnFrame(necklaceDiamond, framesOf({1.0, 1.0}),
                  [&] { return played("NeckButtonBg:ButtonOut1"); });
    EXPECT_TRUE(played("NeckleBG:RemoveNeckle"));
    expectOnFrame(necklaceDiamond, framesOf({1.0, 1.0, 1.0}),
                  [&] { return played("BarseltBg:NeckleComing"); });
    // Six seconds in all, after which the same panel buttons serve the bracelet under its own step
    // names.
    expectOnFrame(necklaceDiamond, framesOf({1.0, 1.0, 1.0, 1.0, 2.0}),
                  [&] { return scene->step("bracelet hammer").armed; });

    // The bracelet: the same buttons; one spot under the cloth rubs its three parts at once.
    workOnPanel(scene, 2, "BarseltBg");
    press(centre(scene->cloth()));
    // The middle area lies under all three parts, so every move fades each of them and the 236th
    // finishes them together.
    rubOver(scene->bracelet().area[1], 236);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(scene->bracelet().dull[k]->opacity(), 0) << k;
        EXPECT_EQ(scene->bracelet().shining[k]->opacity(), 255) << k;
    }
    expectPanelDiamondArmedAfterPolish(scene, "bracelet");

    const int64_t braceletDiamond = tapAt(scene->panelButton(4));
    EXPECT_TRUE(played("BarseltBg:ShowDiamond"));
    expectOnFrame(braceletDiamond, framesOf({1.0, 1.0, 1.5}),
                  [&] { return played("RingBg:NeckleComing"); });
    ASSERT_TRUE(expectOnFrame(braceletDiamond, framesOf({1.0, 1.0, 1.5, 1.0, 1.0}),
                              [&] { return scene->step("ring brush button").armed; }));
    // The girls must have reached their new places by the time the ring's board can be used.
    EXPECT_EQ(scene->girl(1)->position(), eng::Vec2(1150, 326.53f));
    EXPECT_EQ(scene->girl(2)->position(), eng::Vec2(858.66f, 324.97f));

    // The ring: the brush let go half way, then the rest; the count starts again after it.
    const Jewellery::Board& ring = scene->ring();
    const int64_t ringBrush = tapAt(ring.buttons[0]);
    EXPECT_TRUE(played("RingBg@120"));
    EXPECT_TRUE(played("RingBg:BrushComing"));
    ASSERT_TRUE(
        expectOnFrame(ringBrush, framesOf(1.2), [&] { return scene->step("ring brush").armed; }));
    press(centre(ring.brush));
    EXPECT_TRUE(scene->step("ring brush").carried);
    EXPECT_TRUE(played("RingBg@200"));
    // While carried the brush hangs by its middle; let go, it is anchored at its corner again, and
    // its home position is compared with that anchor.
    EXPECT_EQ(ring.brush->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    // One step of opacity per move in both directions: the old colour goes from 255 to 155 while
    // the new one rises from 0 to 100.
    rubOver(ring.area, 100);
    EXPECT_EQ(ring.oldColour->opacity(), 155);
    EXPECT_EQ(ring.newColour->opacity(), 100);
    EXPECT_EQ(scene->step("ring brush").moves, 100);
    EXPECT_TRUE(ring.paint->isVisible());
    EXPECT_EQ(countEffect("sounds/paint-brush.mp3"), 2u);
    release(centre(ring.area));
    EXPECT_FALSE(ring.paint->isVisible());
    EXPECT_EQ(ring.brush->anchorPoint(), eng::Vec2(0, 0));
    const int64_t brushLetGo = frame();
    expectOnFrame(brushLetGo, framesOf(0.3),
                  [&] { return ring.brush->position() == Jewellery::kBrushHome; });
    press(centre(ring.brush));
    // The colours go on from where they were: 135 moves take the old one from 155 to 20 and the
    // 136th finishes it. Together with the first 100 that is again 236.
    rubOver(ring.area, 136);
    const int64_t ringPainted = frame();
    EXPECT_FALSE(scene->step("ring brush").armed);
    EXPECT_EQ(ring.oldColour->opacity(), 0);
    EXPECT_EQ(ring.newColour->opacity(), 255);
    // The ring's step clears its count when it is done; the earrings' step below does not.
    EXPECT_EQ(scene->step("ring brush").moves, 0);
    release(centre(ring.area));
    expectOnFrame(ringPainted, framesOf(0.3), [&] { return played("RingBg:BrushOut"); });
    ASSERT_TRUE(expectOnFrame(ringPainted, framesOf({0.3, 1.0}),
                              [&] { return scene->step("ring diamond").armed; }));
    EXPECT_TRUE(played("RingBg:btnAni2"));
    const int64_t ringDiamond = tapAt(ring.buttons[1]);
    EXPECT_TRUE(played("RingBg@280"));
    EXPECT_TRUE(played("RingBg:DiamondMove"));
    // Three waits in a row are checked from one tap: the ring's board leaves after 3 s, the
    // earrings come after 5 s and their button is armed after 7 s.
    expectOnFrame(ringDiamond, framesOf({1.0, 2.0}), [&] { return played("RingBg:ButtonOut"); });
    expectOnFrame(ringDiamond, framesOf({1.0, 2.0, 2.0}),
                  [&] { return played("EarRing:NeckleComing"); });
    ASSERT_TRUE(expectOnFrame(ringDiamond, framesOf({1.0, 2.0, 2.0, 1.0, 1.0}),
                              [&] { return scene->step("earrings brush button").armed; }));

    // The earrings: their brush leaves the count where it got to.
    const Jewellery::Board& earrings = scene->earrings();
    const int64_t earringBrush = tapAt(earrings.buttons[0]);
    ASSERT_TRUE(expectOnFrame(earringBrush, framesOf(1.2),
                              [&] { return scene->step("earrings brush").armed; }));
    press(centre(earrings.brush));
    rubOver(earrings.area, 236);
    const int64_t earringsPainted = frame();
    EXPECT_FALSE(scene->step("earrings brush").armed);
    EXPECT_EQ(earrings.newColour->opacity(), 255);
    // The finishing move, the 236th, is not added to the count, so it stays at 235.
    EXPECT_EQ(scene->step("earrings brush").moves, 235);
    release(centre(earrings.area));
    ASSERT_TRUE(expectOnFrame(earringsPainted, framesOf({0.3, 1.0}),
                              [&] { return scene->step("earrings diamond").armed; }));
    const int64_t lastDiamond = tapAt(earrings.buttons[1]);
    EXPECT_TRUE(played("EarRing:DiamondMove"));
    expectOnFrame(lastDiamond, framesOf({1.0, 4.0}), [&] { return played("Book:TickAni"); });
    EXPECT_EQ(countEffect("sounds/tick-sound.mp3"), 1u);
    // The popup comes 4.1 s after the book starts ticking, 9.1 s after the tap.
    expectOnFrame(lastDiamond, framesOf({1.0, 4.0, 4.1}),
                  [&] { return popupOf(scene) != nullptr; });
    expectLevelComplete(scene, 9);
    // One for each of the four pieces, so no diamond was skipped or applied twice.
    EXPECT_EQ(countEffect("sounds/jewdecoration-apply.mp3"), 4u);
    expectNothingMissing();
}

TEST_F(JewelleryTest, ThePanelIsArmedFourteenSecondsAfterTheEntry) {
    auto* scene = start<Jewellery>();
    // One frame short of 14 s at 30 frames a second. Checking both 419 and 420 catches a panel
    // armed too early as well as one armed too late.
    stepFrames(419);
    EXPECT_FALSE(scene->step("necklace hammer").armed);
    stepFrames(1);
    EXPECT_TRUE(scene->step("necklace hammer").armed);
}

TEST_F(JewelleryTest, ChainsStartedByTouchesFireOnTheirExactFrames) {
    auto* scene = start<Jewellery>();
    expectOnFrame(frame(), framesOf({11.0, 1.0, 2.0}),
                  [&] { return scene->step("necklace hammer").armed; });
    const int64_t hammer = tapAt(scene->panelButton(1));
    // The frames are written out here instead of going through framesOf, so the test also holds if
    // that conversion changes: 7 s are 210 frames and 1 s is 30.
    EXPECT_EQ(framesUntil(hammer, [&] { return scene->step("necklace nozzle").armed; }), 210);
    const int64_t nozzle = tapAt(scene->panelButton(2));
    EXPECT_EQ(framesUntil(nozzle, [&] { return scene->step("necklace cloth button").armed; }), 210);
    const int64_t clothButton = tapAt(scene->panelButton(3));
    EXPECT_EQ(framesUntil(clothButton, [&] { return scene->step("necklace cloth").armed; }), 30);
}

// The boards: the brush 1.2 s after its button, the popup 9.1 s after the last diamond.
TEST_F(JewelleryTest, TheBoardsChainsFireOnTheirExactFrames) {
    auto* scene = start<Jewellery>();
    // Takes the scene up to the named step, so that only the wait under test is measured.
    walkTo(scene, "ring brush button");
    const int64_t brushButton = tapAt(scene->ring().buttons[0]);
    EXPECT_EQ(framesUntil(brushButton, [&] { return scene->step("ring brush").armed; }), 36);
}

TEST_F(JewelleryTest, TheLastDiamondTicksTheBookAndOpensThePopup) {
    auto* scene = start<Jewellery>();
    walkTo(scene, "earrings diamond");
    const int64_t lastDiamond = tapAt(scene->earrings().buttons[1]);
    // Both counts start at the same tap, so the popup's 273 includes the 150 before the tick.
    EXPECT_EQ(framesUntil(lastDiamond, [&] { return played("Book:TickAni"); }), 150);
    EXPECT_EQ(framesUntil(lastDiamond, [&] { return popupOf(scene) != nullptr; }), 273);
}

TEST_F(JewelleryTest, ButtonsOutOfOrderAndUnarmedToolsDoNothing) {
    auto* scene = start<Jewellery>();
    expectOnFrame(frame(), framesOf({11.0, 1.0, 2.0}),
                  [&] { return scene->step("necklace hammer").armed; });
    // Starts at the second button, because the first is armed and would really start the hammer.
    for (int number = 2; number <= Jewellery::kPanelButtonCount; ++number) {
        tap(scene->panelButton(number));
    }
    // Puts the cloth where it would lie once its own button had brought it, so the tap lands on it
    // and only the unarmed step can turn it down.
    scene->cloth()->setPosition(Jewellery::kClothHome);
    tap(scene->cloth());
    // An accepted button plays this sound, so a count of zero shows that none of the taps got
    // through.
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 0u);
    EXPECT_FALSE(scene->step("necklace cloth").carried);
    EXPECT_FALSE(played("NeckButtonBg@140"));
    EXPECT_TRUE(scene->step("necklace hammer").armed);
}

// A piece is finished in the move that finishes its last part, whichever part that is.
struct LastPart {
    const char* name;
    // 1 stands for the necklace and 2 for the bracelet.
    int pass;
    // Index from 0 into the piece's area, dull and shining pictures.
    int lastPart;
};

class JewelleryLastPart : public JewelleryTest, public ::testing::WithParamInterface<LastPart> {};

// The other parts are polished first, each on its own area; the last part is left one move
// above the limit.
TEST_P(JewelleryLastPart, ThePieceIsDoneInTheMoveThatDoesItsLastPart) {
    const LastPart& last = GetParam();
    auto* scene = start<Jewellery>();
    const std::string cloth = last.pass == 1 ? "necklace cloth" : "bracelet cloth";
    walkTo(scene, cloth);
    const Jewellery::Piece& piece = last.pass == 1 ? scene->necklace() : scene->bracelet();
    press(centre(scene->cloth()));
    ASSERT_TRUE(scene->step(cloth).carried);
    // The order of the other parts does not matter. The piece must stay unfinished throughout, or
    // the cloth would be dropped before the last part is rubbed.
    for (int k = 0; k < piece.partCount; ++k) {
        if (k != last.lastPart) {
            // Saves the long rub: from 21 the first move leads to 20 and the second finishes the
            // part.
            piece.dull[k]->setOpacity(21);
            rubOver(piece.area[k], 2);
            ASSERT_EQ(piece.shining[k]->opacity(), 255) << k;
        }
    }
    // Set only after the loop, because rubbing a neighbour can fade this part as well, as the
    // bracelet's middle area does with all three.
    piece.dull[last.lastPart]->setOpacity(21);
    rubOver(piece.area[last.lastPart], 1);
    EXPECT_TRUE(scene->step(cloth).carried);
    EXPECT_EQ(piece.dull[last.lastPart]->opacity(), 20);
    // The same move that clears the part must also disarm the step and take the cloth out of the
    // hand.
    rubOver(piece.area[last.lastPart], 1);
    EXPECT_FALSE(scene->step(cloth).carried);
    EXPECT_FALSE(scene->step(cloth).armed);
    EXPECT_EQ(piece.dull[last.lastPart]->opacity(), 0);
    EXPECT_EQ(piece.shining[last.lastPart]->opacity(), 255);
}

// The name from each entry becomes the end of the test's name, so it has to be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Parts, JewelleryLastPart,
                         ::testing::Values(LastPart{"NecklaceChain", 1, 0},
                                           LastPart{"NecklacePendant", 1, 1},
                                           LastPart{"BraceletLeft", 2, 0},
                                           LastPart{"BraceletRight", 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JewelleryTest, MovesOffTheAreasNeitherCountNorFade) {
    auto* scene = start<Jewellery>();
    walkTo(scene, "necklace cloth");
    scene->cloth()->setPosition(Jewellery::kClothHome);
    press(centre(scene->cloth()));
    // The point switches between x 200 and 201, so the finger really moves while it stays clear of
    // the piece.
    for (int i = 0; i < 30; ++i) {
        moveTo({200.0f + float(i % 2), 560});
    }
    // The cloth is carried but rubs nothing: the count stays at 0, the chain keeps its full 255
    // and the hand hint, which goes away once rubbing starts, is still shown.
    EXPECT_EQ(scene->step("necklace cloth").moves, 0);
    EXPECT_EQ(scene->necklace().dull[0]->opacity(), 255);
    EXPECT_TRUE(scene->handHint()->isVisible());
}

}  // namespace
