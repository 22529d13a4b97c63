// The first class from its entry to the level-complete popup, played by touches alone.

#include "eng/node.h"
#include "eng/particle_system.h"
#include "eng/sprite.h"
#include "scenes/GamePlayScenceFirstClass.h"
#include "scenes_fixture.h"

namespace {

using FirstClassPlaythrough = ScenesTest;
using Scene = GamePlayScenceFirstClass;

// Presses on the tool and rubs it over the target; the finger stays down.
void pressAndRub(eng::Node* tool, eng::Node* target, int moves) {
    // The touch must start on the tool: the scene picks up what the press lands on, and the moves
    // over the target then carry it. The caller has to release the finger once it has checked the
    // state that holds during the drag.
    ScenesTest::press(ScenesTest::centre(tool));
    ScenesTest::rubOn(target, moves);
}

// A node that is null or of another kind gives an empty string instead of a crash, so a comparison
// with a file name fails as an ordinary expectation.
std::string pictureOf(eng::Node* node) {
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    return sprite ? sprite->pictureName() : "";
}

TEST_F(FirstClassPlaythrough, TheLessonFromTheBookToTheCupboardLeadsToThePopupWithLevelThree) {
    auto* salon = start<Scene>();
    ASSERT_NE(salon, nullptr);
    EXPECT_EQ(salon->pupils().size(), 3u);
    EXPECT_FALSE(salon->handHint()->isVisible());
    EXPECT_EQ(salon->handHint()->position(), eng::Vec2(423.09f, 608.84f));

    // The task list, then the teacher's welcome.
    stepSeconds(3.1);
    EXPECT_EQ(countEffect("sounds/firststrpopup.mp3"), 1u);
    EXPECT_TRUE(played("OpenBook1:BookComing"));
    stepSeconds(8.0);
    EXPECT_TRUE(played("FirstClass:PopUpcoming"));
    stepSeconds(1.0);
    EXPECT_EQ(countEffect("sounds/firstclasspop1.mp3"), 1u);
    EXPECT_TRUE(played("PopUp:lipAni1"));
    stepSeconds(2.0);
    EXPECT_TRUE(played("PopUp@60"));
    EXPECT_TRUE(played("FirstClass:PopUpOut"));
    // By now 14.1 s have passed and the popup is on its way out. The book has to stay unarmed for
    // now; this check and the one 1.2 s later bracket the moment it may first be tapped.
    EXPECT_FALSE(salon->bookArmed);
    stepSeconds(1.2);
    ASSERT_TRUE(salon->bookArmed);
    EXPECT_TRUE(played("PopUp:ChangeText"));
    EXPECT_TRUE(played("FirstClass:WorkingAni1"));

    // The book, and the opened book with the hand on it.
    tap(salon->workingItem(1));
    EXPECT_FALSE(salon->bookArmed);
    EXPECT_TRUE(played("FirstClass@110"));
    EXPECT_TRUE(played("FirstClass:BookOpen"));
    EXPECT_EQ(countEffect("sounds/click-on-book.mp3"), 1u);
    stepSeconds(1.2);
    ASSERT_TRUE(salon->bookOpenArmed);
    EXPECT_TRUE(salon->handHint()->isVisible());
    tap(salon->bookOpen());
    EXPECT_FALSE(salon->handHint()->isVisible());
    EXPECT_TRUE(played("FirstClass:TickAniandCloseBook"));
    EXPECT_EQ(countEffect("sounds/selethAir.mp3"), 1u);
    stepSeconds(4.5);
    EXPECT_TRUE(played("FirstClass:WorkingThingComing"));
    EXPECT_TRUE(played("FirstClass:WorkingAni2"));
    ASSERT_TRUE(salon->showerArmed);

    // Shower, then scissors, 5 s each.
    tap(salon->workingItem(2));
    EXPECT_TRUE(played("FirstClass@330"));
    EXPECT_FALSE(salon->workingItem(2)->isVisible());
    EXPECT_TRUE(played("Showerbg:ShowerAni"));
    EXPECT_EQ(countEffect("sounds/showerrun.mp3"), 1u);
    stepSeconds(5.6);
    EXPECT_TRUE(salon->workingItem(2)->isVisible());
    ASSERT_TRUE(salon->scissorsArmed);
    EXPECT_TRUE(played("FirstClass:WorkingAni3"));
    tap(salon->workingItem(3));
    EXPECT_TRUE(played("FirstClass@370"));
    EXPECT_TRUE(played("ScissorBg:ShowerAni"));
    EXPECT_EQ(countEffect("sounds/scissor-loop.mp3"), 1u);
    stepSeconds(5.6);
    EXPECT_TRUE(salon->workingItem(3)->isVisible());
    ASSERT_TRUE(salon->combArmed);
    EXPECT_TRUE(played("FirstClass:WorkingAni4"));

    // The comb: picked up by its middle, let go half way, picked up again and combed to the end.
    eng::Node* comb = salon->comb();
    pressAndRub(comb, salon->messyHair(), 100);
    EXPECT_TRUE(played("FirstClass@410"));
    EXPECT_EQ(pictureOf(comb), "comb2.png");
    EXPECT_EQ(comb->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(salon->handHint()->isVisible());
    // Each move over the hair takes one from its opacity: 255 - 100 = 155. The sound comes with
    // every 40th counted move, so 100 moves give two, at 40 and 80.
    EXPECT_EQ(salon->messyHair()->opacity(), 155);
    EXPECT_EQ(salon->combMoveCount, 100);
    EXPECT_EQ(countEffect("sounds/comb-sound.mp3"), 2u);
    // Letting go early ends the drag but keeps the comb armed and the hair as thin as it was: the
    // next stroke goes on from 155, not from 255.
    release(centre(salon->messyHair()));
    EXPECT_FALSE(salon->combDragging);
    EXPECT_TRUE(salon->combArmed);
    EXPECT_EQ(pictureOf(comb), "comb1.png");
    EXPECT_EQ(comb->anchorPoint(), eng::Vec2(0.0f, 0.52f));
    // WorkingAni4 was already played when the comb was armed. Clearing the record makes the check
    // below prove that it starts again once the comb is let go, and restarts the sound counts.
    events().clear();
    stepSeconds(0.35);
    EXPECT_EQ(comb->position(), Scene::kCombHome);
    EXPECT_TRUE(played("FirstClass:WorkingAni4"));
    EXPECT_EQ(salon->messyHair()->opacity(), 155);
    // From 155 the hair needs 135 counted moves to reach 20, and the 136th finds that limit and
    // finishes the job, taking both the opacity and the counter to 0.
    pressAndRub(comb, salon->messyHair(), 136);
    EXPECT_FALSE(salon->combDragging);
    EXPECT_FALSE(salon->combArmed);
    EXPECT_EQ(salon->messyHair()->opacity(), 0);
    EXPECT_EQ(salon->combMoveCount, 0);
    // These are the sounds since the record was cleared. Three fit 135 more moves: a counter going
    // on from 100 passes 120, 160 and 200.
    EXPECT_EQ(countEffect("sounds/comb-sound.mp3"), 3u);
    release(centre(salon->messyHair()));
    stepSeconds(0.4);
    EXPECT_EQ(comb->position(), Scene::kCombHome);
    EXPECT_EQ(countEffect("sounds/when-comb-done.mp3"), 1u);
    stepSeconds(9.1);
    EXPECT_TRUE(played("FirstClass:ThingMove"));
    EXPECT_TRUE(played("FirstClass:PopUpcomeAgain"));
    EXPECT_EQ(countEffect("sounds/packing-scene.mp3"), 1u);
    EXPECT_TRUE(played("PopUp:lipAni2"));
    EXPECT_TRUE(played("PopUp@190"));
    EXPECT_TRUE(played("FirstClass:PopUpOutAgain"));
    EXPECT_TRUE(played("CleanBg:DustBinComing"));
    EXPECT_TRUE(played("CleanBg:HairAni"));
    EXPECT_EQ(salon->handHint()->position(), eng::Vec2(57.97f, 376.86f));

    // The hair pieces into the bin, in any order.
    for (int piece : {3, 1, 2}) {
        // Pieces are numbered from 1 but the flags are stored from 0, so piece 3 is entry 2. The
        // assertion stops the test before it drags a piece that would not follow.
        ASSERT_TRUE(salon->hairArmed[piece - 1]) << piece;
        press(centre(salon->hairPiece(piece)));
        EXPECT_TRUE(salon->hairDragging[piece - 1]);
        EXPECT_TRUE(salon->handHint()->isVisible());
        const eng::Vec2 bin = centre(salon->dustbin());
        for (int move = 1; move <= 6; ++move) {
            // The piece's place is read afresh for each move, and the finger goes to the midpoint
            // between it and the bin. If the piece keeps up, six moves leave 1/64 of the way, near
            // enough to drop it in without a jump.
            const eng::Vec2 from = salon->hairPiece(piece)->position();
            moveTo(from + (bin - from) * 0.5f);
        }
        // The piece goes while the finger is still down, so it is a move that drops it, not the
        // release.
        EXPECT_FALSE(salon->hairPiece(piece)->isVisible()) << piece;
        EXPECT_TRUE(salon->hairDone[piece - 1]);
        EXPECT_FALSE(salon->handHint()->isVisible());
        release(bin);
    }
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 3u);
    EXPECT_EQ(countEffect("sounds/put-in-dustbin.mp3"), 3u);
    EXPECT_TRUE(played("Dustbin:HairFallen"));
    stepSeconds(1.1);
    EXPECT_EQ(countEffect("sounds/when-items-in-dustbin.mp3"), 1u);
    EXPECT_TRUE(played("CleanBg:RemoveDustBin"));
    EXPECT_EQ(salon->handHint()->position(), eng::Vec2(884.0f, 664.76f));
    stepSeconds(2.0);
    ASSERT_TRUE(salon->brushArmed);
    EXPECT_TRUE(played("CleanBg:BrushAni"));

    // The brush sweeps the dust away, puffing it up with every rub sound.
    pressAndRub(salon->brush(), salon->floorDust(), 236);
    EXPECT_TRUE(played("CleanBg@200"));
    EXPECT_FALSE(salon->brushArmed);
    EXPECT_EQ(salon->floorDust()->opacity(), 0);
    EXPECT_EQ(countEffect("sounds/brushrubn.mp3"), 5u);
    EXPECT_FALSE(salon->brushDust()->isActive());
    release(centre(salon->floorDust()));
    stepSeconds(0.6);
    EXPECT_EQ(salon->brush()->position(), Scene::kBrushHome);
    EXPECT_TRUE(played("CleanBg:RemoveBrush"));
    stepSeconds(2.0);
    ASSERT_TRUE(salon->spongeArmed);
    EXPECT_TRUE(played("CleanBg:SPoangeAni"));

    // The sponge wipes both spots, the second first.
    press(centre(salon->sponge()));
    EXPECT_TRUE(played("CleanBg@330"));
    EXPECT_TRUE(salon->spotHand(1)->isVisible());
    EXPECT_TRUE(salon->spotHand(2)->isVisible());
    // One press serves both spots: the sponge must stay in hand when the first is clean, and is
    // put down with the second.
    for (int spot : {2, 1}) {
        rubOn(salon->waterSpot(spot), 236);
        EXPECT_TRUE(salon->spotClean[spot - 1]) << spot;
        EXPECT_FALSE(salon->spotHand(spot)->isVisible());
    }
    EXPECT_FALSE(salon->spongeArmed);
    EXPECT_FALSE(salon->spongeDragging);
    EXPECT_EQ(salon->spongeMoveCount, 0);
    EXPECT_EQ(countEffect("sounds/when-water-clean.mp3"), 1u);
    release(centre(salon->waterSpot(1)));
    stepSeconds(0.4);
    // The hint has to be at the cupboard before the loop, as the items are dragged onto the hint
    // itself.
    EXPECT_EQ(salon->handHint()->position(), eng::Vec2(604.39f, 476.86f));
    EXPECT_TRUE(played("CleanBg:RemoveSponage"));
    stepSeconds(1.0);
    EXPECT_TRUE(played("FirstClass:DoorOpen"));
    EXPECT_EQ(countEffect("sounds/arranging-items.mp3"), 1u);

    // The three items onto the hand's spot in the cupboard, in order.
    for (int item = 1; item <= Scene::kMoveItemCount; ++item) {
        ASSERT_TRUE(salon->moveItemArmed[item - 1]) << item;
        EXPECT_TRUE(played("CleanBg:MoveItemAni" + std::to_string(item)));
        dragOnto(salon->moveItem(item), salon->handHint());
        EXPECT_FALSE(salon->moveItem(item)->isVisible()) << item;
        // The number grows by 40 an item: 410, 450 and 490.
        EXPECT_TRUE(played("CleanBg@" + std::to_string(370 + 40 * item)));
        EXPECT_TRUE(played("FirstClass:ShowItem" + std::to_string(item)));
        stepSeconds(1.1);
    }
    EXPECT_EQ(countEffect("sounds/put-item-on-place1.mp3"), 2u);
    EXPECT_EQ(countEffect("sounds/put-item-on-place2.mp3"), 1u);
    EXPECT_EQ(countEffect("sounds/when-items-placed-on-position.mp3"), 1u);
    EXPECT_TRUE(played("FirstClass:Doorclose"));
    stepSeconds(1.0);
    EXPECT_EQ(countEffect("sounds/wwhen-hair-styling-done.mp3"), 1u);
    EXPECT_TRUE(played("Book:TickAni"));
    EXPECT_EQ(countEffect("sounds/tick-sound.mp3"), 1u);
    // Without this check a popup that came too early, right with the book's tick, would pass as
    // well.
    EXPECT_EQ(popupOf(salon), nullptr);
    stepSeconds(4.1);
    expectLevelComplete(salon, 3);
    expectNothingMissing();
}

}  // namespace
