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

// Shared steps for the necklace and the bracelet, which are worked with the same panel buttons and
// cloth. The ring and earrings have boards of their own, and the tests drive those directly.
class JewelleryTest : public ScenesTest {
  protected:
    // Moves the finger `moves` times over the node's centre; the point alternates so that every
    // event is a real move.
    static void rubOver(eng::Node* node, int moves) {
        // Read once, so the moves stay around the same point even if the node itself is moved by
        // them.
        const eng::Vec2 middle = centre(node);
        for (int i = 0; i < moves; ++i) {
            moveTo({middle.x + (i % 2 == 0 ? 2.0f : -2.0f), middle.y});
        }
    }

    // Hammer, nozzle and cloth on the panel for the piece of the pass, up to its diamond.
    void workOnPanel(Jewellery* scene, int pass, const std::string& piece) {
        // Effect counts add up over the whole scene, so the second pass has to compare with what
        // the first one left.
        const size_t hammerUses = countEffect("sounds/when-hammer-use.mp3");
        ASSERT_TRUE(scene->panelButtonArmed[0]);
        EXPECT_EQ(scene->jewelPass, pass);
        // Buttons are numbered from 1 but their armed flags from 0, so panelButton(1) goes with
        // panelButtonArmed[0].
        tap(scene->panelButton(1));
        EXPECT_FALSE(scene->panelButtonArmed[0]);
        EXPECT_TRUE(played("NeckButtonBg@100"));
        EXPECT_TRUE(played(piece + ":HammerWorking"));
        // The next button is armed 210 frames, or 7 s, after the touch; the extra 0.1 s steps
        // safely past that frame.
        stepSeconds(7.1);
        EXPECT_TRUE(played("NeckButtonBg:ButtonAni2"));
        ASSERT_TRUE(scene->panelButtonArmed[1]);
        // The hammer sound has come by now on pass 2 only. On pass 1 it comes during the nozzle
        // step, so after both steps each pass has added exactly one.
        EXPECT_EQ(countEffect("sounds/when-hammer-use.mp3"), hammerUses + (pass == 2 ? 1 : 0));

        tap(scene->panelButton(2));
        EXPECT_TRUE(played("NeckButtonBg@140"));
        EXPECT_TRUE(played(piece + ":NuzleWorking"));
        stepSeconds(7.1);
        EXPECT_TRUE(played("NeckButtonBg:ButtonAni3"));
        ASSERT_TRUE(scene->panelButtonArmed[2]);
        EXPECT_EQ(countEffect("sounds/when-hammer-use.mp3"), hammerUses + 1);

        tap(scene->panelButton(3));
        EXPECT_TRUE(played("NeckButtonBg@180"));
        EXPECT_TRUE(played("NeckButtonBg:workingItemComing"));
        stepSeconds(1.1);
        ASSERT_TRUE(scene->clothArmed);
    }

    // Call this with the finger still down. The piece is finished by a move, so the cloth must
    // already be disarmed and dropped before the release, and the count back at 0. The panel's
    // fourth button follows within 1.4 s.
    void expectPanelDiamondArmedAfterPolish(Jewellery* scene) {
        EXPECT_FALSE(scene->clothArmed);
        EXPECT_FALSE(scene->clothDragging);
        EXPECT_EQ(scene->rubCount, 0);
        release(centre(scene->cloth()));
        stepSeconds(1.4);
        EXPECT_TRUE(played("NeckButtonBg:workingItemOut"));
        EXPECT_TRUE(played("NeckButtonBg:ButtonAni4"));
        EXPECT_TRUE(scene->panelButtonArmed[3]);
    }
};

TEST_F(JewelleryTest, FourPiecesInARowLeadToThePopupWithLevelNine) {
    auto* scene = start<Jewellery>();
    ASSERT_NE(scene, nullptr);
    stepSeconds(3.1);
    EXPECT_TRUE(played("OpenBook4:BookComing"));
    EXPECT_EQ(countEffect("sounds/JewOpepopups.mp3"), 1u);
    stepSeconds(8.0);
    EXPECT_TRUE(played("NeckleBG:NeckleComing"));
    // The waits add up to 14.1 s, just past the 14 s at which the first panel button is armed.
    stepSeconds(3.0);

    // The necklace: its chain polished alone, then the pendant with the chain under the cloth too.
    workOnPanel(scene, 1, "NeckleBG");
    const Jewellery::Piece& necklace = scene->necklace();
    press(centre(scene->cloth()));
    EXPECT_TRUE(scene->clothDragging);
    EXPECT_TRUE(played("NeckButtonBg@270"));
    EXPECT_TRUE(scene->handHint()->isVisible());
    // Each rub takes 1 off the dull picture's opacity. 235 rubs bring it from 255 to 20, and the
    // 236th finishes the part, setting dull to 0 and shining to 255.
    rubOver(necklace.area[0], 236);
    EXPECT_FALSE(scene->handHint()->isVisible());
    EXPECT_TRUE(scene->partDone.necklace[0]);
    EXPECT_FALSE(scene->partDone.necklace[1]);
    EXPECT_EQ(necklace.dull[0]->opacity(), 0);
    EXPECT_EQ(necklace.shining[0]->opacity(), 255);
    EXPECT_EQ(necklace.dull[1]->opacity(), 255);
    // One part is still dull, so the cloth stays in hand; only the last part of a piece takes it
    // away.
    EXPECT_TRUE(scene->clothDragging);
    release(centre(necklace.area[0]));
    stepSeconds(0.7);
    EXPECT_EQ(scene->cloth()->position(), Jewellery::kClothHome);
    press(centre(scene->cloth()));
    // Stops one move short of the end, at 255 - 235 = 20. The chain lies under the cloth here too,
    // and the next checks make sure that rubbing it again does not undo its finished look.
    rubOver(necklace.area[1], 235);
    EXPECT_EQ(necklace.dull[1]->opacity(), 20);
    EXPECT_TRUE(scene->partDone.necklace[0]);
    EXPECT_EQ(necklace.shining[0]->opacity(), 255);
    rubOver(necklace.area[1], 1);
    EXPECT_TRUE(scene->partDone.necklace[1]);
    EXPECT_EQ(countEffect("sounds/jewllery-cleaning-done.mp3"), 1u);
    expectPanelDiamondArmedAfterPolish(scene);

    tap(scene->panelButton(4));
    EXPECT_TRUE(played("NeckButtonBg@350"));
    EXPECT_TRUE(played("NeckButtonBg:DiamondMove"));
    EXPECT_TRUE(played("NeckleBG:ShowDiamond"));
    stepSeconds(2.1);
    EXPECT_TRUE(played("NeckButtonBg:ButtonOut1"));
    EXPECT_TRUE(played("NeckleBG:RemoveNeckle"));
    EXPECT_EQ(scene->jewelPass, 2);
    stepSeconds(4.0);
    EXPECT_TRUE(played("BarseltBg:NeckleComing"));

    // The bracelet: the same buttons; one spot under the cloth rubs its three parts at once.
    workOnPanel(scene, 2, "BarseltBg");
    press(centre(scene->cloth()));
    // The middle area is enough: the cloth held there reaches all three parts, and each of them
    // fades by the same 236 moves.
    rubOver(scene->bracelet().area[1], 236);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(scene->partDone.bracelet[k]) << k;
        EXPECT_EQ(scene->bracelet().shining[k]->opacity(), 255) << k;
    }
    expectPanelDiamondArmedAfterPolish(scene);

    tap(scene->panelButton(4));
    EXPECT_TRUE(played("BarseltBg:ShowDiamond"));
    stepSeconds(5.6);
    EXPECT_TRUE(played("RingBg:NeckleComing"));
    EXPECT_EQ(scene->girl(1)->position(), eng::Vec2(1150, 326.53f));
    EXPECT_EQ(scene->girl(2)->position(), eng::Vec2(858.66f, 324.97f));
    ASSERT_TRUE(scene->ringButtonArmed[0]);

    // The ring: the brush let go half way, then the rest; the count starts again after it.
    const Jewellery::Board& ring = scene->ring();
    tap(ring.buttons[0]);
    EXPECT_TRUE(played("RingBg@120"));
    EXPECT_TRUE(played("RingBg:BrushComing"));
    stepSeconds(1.3);
    ASSERT_TRUE(scene->brushArmed.ring);
    press(centre(ring.brush));
    EXPECT_TRUE(scene->brushDragging.ring);
    EXPECT_TRUE(played("RingBg@200"));
    // The brush is held by its middle while dragged and gets its corner anchor back on release.
    // Its home position is only right with that corner anchor.
    EXPECT_EQ(ring.brush->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    // 100 rubs take the old colour from 255 to 155 and bring the new one from 0 to 100, with
    // rubCount keeping step.
    rubOver(ring.area, 100);
    EXPECT_EQ(ring.oldColour->opacity(), 155);
    EXPECT_EQ(ring.newColour->opacity(), 100);
    EXPECT_EQ(scene->rubCount, 100);
    EXPECT_TRUE(ring.paint->isVisible());
    EXPECT_EQ(countEffect("sounds/paint-brush.mp3"), 2u);
    release(centre(ring.area));
    EXPECT_FALSE(ring.paint->isVisible());
    EXPECT_EQ(ring.brush->anchorPoint(), eng::Vec2(0, 0));
    stepSeconds(0.7);
    EXPECT_EQ(ring.brush->position(), Jewellery::kBrushHome);
    press(centre(ring.brush));
    // Progress survives letting go: 100 rubs before and 136 now make the 236 that finish the ring.
    rubOver(ring.area, 136);
    EXPECT_FALSE(scene->brushArmed.ring);
    EXPECT_EQ(ring.oldColour->opacity(), 0);
    EXPECT_EQ(ring.newColour->opacity(), 255);
    // The finishing move resets the ring's count. The earrings below end with 235, since their
    // finishing move, the 236th, neither counts nor resets.
    EXPECT_EQ(scene->rubCount, 0);
    release(centre(ring.area));
    stepSeconds(1.4);
    EXPECT_TRUE(played("RingBg:BrushOut"));
    EXPECT_TRUE(played("RingBg:btnAni2"));
    tap(ring.buttons[1]);
    EXPECT_TRUE(played("RingBg@280"));
    EXPECT_TRUE(played("RingBg:DiamondMove"));
    stepSeconds(3.1);
    EXPECT_TRUE(played("RingBg:ButtonOut"));
    stepSeconds(4.0);
    EXPECT_TRUE(played("EarRing:NeckleComing"));
    ASSERT_TRUE(scene->earringButtonArmed[0]);

    // The earrings: their brush leaves the count where it got to.
    const Jewellery::Board& earrings = scene->earrings();
    tap(earrings.buttons[0]);
    stepSeconds(1.3);
    ASSERT_TRUE(scene->brushArmed.earrings);
    press(centre(earrings.brush));
    rubOver(earrings.area, 236);
    EXPECT_FALSE(scene->brushArmed.earrings);
    EXPECT_EQ(earrings.newColour->opacity(), 255);
    EXPECT_EQ(scene->rubCount, 235);
    release(centre(earrings.area));
    stepSeconds(1.4);
    ASSERT_TRUE(scene->earringButtonArmed[1]);
    tap(earrings.buttons[1]);
    EXPECT_TRUE(played("EarRing:DiamondMove"));
    // The tick comes 5 s after the last diamond and the popup 4.1 s after the tick, so the popup
    // must still be absent here.
    stepSeconds(5.1);
    EXPECT_TRUE(played("Book:TickAni"));
    EXPECT_EQ(countEffect("sounds/tick-sound.mp3"), 1u);
    EXPECT_EQ(popupOf(scene), nullptr);
    stepSeconds(4.1);
    expectLevelComplete(scene, 9);
    // One diamond for each of the four pieces.
    EXPECT_EQ(countEffect("sounds/jewdecoration-apply.mp3"), 4u);
    expectNothingMissing();
}

// At 30 frames a second 14 s is frame 420, so nothing may be armed at 419 and both values must
// change on the very next frame.
TEST_F(JewelleryTest, ThePanelIsArmedFourteenSecondsAfterTheEntry) {
    auto* scene = start<Jewellery>();
    stepFrames(419);
    EXPECT_FALSE(scene->panelButtonArmed[0]);
    EXPECT_EQ(scene->jewelPass, 0);
    stepFrames(1);
    EXPECT_TRUE(scene->panelButtonArmed[0]);
    EXPECT_EQ(scene->jewelPass, 1);
}

TEST_F(JewelleryTest, ChainsStartedByTouchesFireOnTheirExactFrames) {
    auto* scene = start<Jewellery>();
    stepSeconds(14.1);
    // The frame is read between press and release, so the chains are timed from the press.
    auto touch = [&](eng::Node* target) {
        press(centre(target));
        const int64_t touched = frame();
        release(centre(target));
        return touched;
    };
    const int64_t hammer = touch(scene->panelButton(1));
    EXPECT_EQ(framesUntil(hammer, [&] { return scene->panelButtonArmed[1]; }), 210);
    const int64_t nozzle = touch(scene->panelButton(2));
    EXPECT_EQ(framesUntil(nozzle, [&] { return scene->panelButtonArmed[2]; }), 210);
    const int64_t clothButton = touch(scene->panelButton(3));
    EXPECT_EQ(framesUntil(clothButton, [&] { return scene->clothArmed; }), 30);

    // The boards: the brush 1.2 s after its button, the popup 9.1 s after the last diamond.
    for (const Jewellery::Board* board : {&scene->ring(), &scene->earrings()}) {
        // The chains that bring these boards in have not run, so the test places them itself and
        // keeps the two buttons 140 apart, each to be hit on its own.
        board->node->setPosition(0, 0);
        board->buttons[0]->setPosition(110, 400);
        board->buttons[1]->setPosition(110, 260);
    }
    // Arming the flags directly skips the pieces that would normally come first.
    scene->ringButtonArmed[0] = true;
    const int64_t brushButton = touch(scene->ring().buttons[0]);
    EXPECT_EQ(framesUntil(brushButton, [&] { return scene->brushArmed.ring; }), 36);
    scene->earringButtonArmed[1] = true;
    const int64_t lastDiamond = touch(scene->earrings().buttons[1]);
    // 150 frames are the 5 s to the tick, and 273 are the 9.1 s to the popup.
    EXPECT_EQ(framesUntil(lastDiamond, [&] { return played("Book:TickAni"); }), 150);
    EXPECT_EQ(framesUntil(lastDiamond, [&] { return popupOf(scene) != nullptr; }), 273);
}

TEST_F(JewelleryTest, ButtonsOutOfOrderAndUnarmedToolsDoNothing) {
    auto* scene = start<Jewellery>();
    stepSeconds(14.1);
    ASSERT_TRUE(scene->panelButtonArmed[0]);
    // Starts at 2 because the first button is the one that is armed; tapping it would start the
    // chain.
    for (int number = 2; number <= Jewellery::kPanelButtonCount; ++number) {
        tap(scene->panelButton(number));
    }
    // Nothing has brought the cloth in yet, so it is put where a touch can reach it. That leaves
    // its unarmed state as the reason it is not picked up.
    scene->cloth()->setPosition(Jewellery::kClothHome);
    tap(scene->cloth());
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 0u);
    EXPECT_FALSE(scene->clothDragging);
    EXPECT_FALSE(played("NeckButtonBg@140"));
    EXPECT_TRUE(scene->panelButtonArmed[0]);
}

// A piece is finished in the move that finishes its last part, whichever part that is.
struct LastPart {
    const char* name;
    // 1 picks the necklace, any other value the bracelet; lastPart counts that piece's parts from
    // 0.
    int pass;
    int lastPart;
};

class JewelleryLastPart : public JewelleryTest, public ::testing::WithParamInterface<LastPart> {};

TEST_P(JewelleryLastPart, ThePieceIsDoneInTheMoveThatDoesItsLastPart) {
    const LastPart& last = GetParam();
    auto* scene = start<Jewellery>();
    // The entry is not waited for: the pass, the finished parts and the armed cloth are all set by
    // hand.
    scene->jewelPass = last.pass;
    const Jewellery::Piece& piece = last.pass == 1 ? scene->necklace() : scene->bracelet();
    for (int k = 0; k < piece.partCount; ++k) {
        if (k != last.lastPart) {
            piece.done[k] = true;
            piece.dull[k]->setOpacity(0);
        }
    }
    // 21 is one above the lowest value a part keeps while unfinished, so the first move only takes
    // it to 20 and the second one finishes the piece.
    piece.dull[last.lastPart]->setOpacity(21);
    scene->clothArmed = true;
    scene->cloth()->setPosition(Jewellery::kClothHome);
    press(centre(scene->cloth()));
    ASSERT_TRUE(scene->clothDragging);
    rubOver(piece.area[last.lastPart], 1);
    EXPECT_TRUE(scene->clothDragging);
    EXPECT_EQ(piece.dull[last.lastPart]->opacity(), 20);
    rubOver(piece.area[last.lastPart], 1);
    EXPECT_FALSE(scene->clothDragging);
    EXPECT_FALSE(scene->clothArmed);
    EXPECT_TRUE(piece.done[last.lastPart]);
    // Two moves could not have brightened it this far step by step: finishing a part sets full
    // opacity outright.
    EXPECT_EQ(piece.shining[last.lastPart]->opacity(), 255);
}

INSTANTIATE_TEST_SUITE_P(Parts, JewelleryLastPart,
                         ::testing::Values(LastPart{"NecklaceChain", 1, 0},
                                           LastPart{"NecklacePendant", 1, 1},
                                           LastPart{"BraceletLeft", 2, 0},
                                           LastPart{"BraceletRight", 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JewelleryTest, MovesOffTheAreasNeitherCountNorFade) {
    auto* scene = start<Jewellery>();
    scene->jewelPass = 1;
    scene->clothArmed = true;
    scene->cloth()->setPosition(Jewellery::kClothHome);
    press(centre(scene->cloth()));
    for (int i = 0; i < 30; ++i) {
        // The x alternates between 200 and 201 so that each event is a real move, though at a
        // place off the polishing areas. The hint stays because only rubbing hides it, not merely
        // dragging the cloth.
        moveTo({200.0f + float(i % 2), 560});
    }
    EXPECT_EQ(scene->rubCount, 0);
    EXPECT_EQ(scene->necklace().dull[0]->opacity(), 255);
    EXPECT_TRUE(scene->handHint()->isVisible());
}

}  // namespace
