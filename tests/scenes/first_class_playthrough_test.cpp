// The first class from its entry to the level-complete popup, played by touches alone.

#include <string>

#include "beat_table.h"
#include "eng/node.h"
#include "eng/particle_system.h"
#include "eng/sprite.h"
#include "scenes/GamePlayScenceFirstClass.h"
#include "scenes_fixture.h"

namespace {

using FirstClassPlaythrough = ScenesTest;
using FirstClassScene = GamePlayScenceFirstClass;

// Presses on the tool and rubs it over the target; the finger stays down.
void pressAndRub(eng::Node* tool, eng::Node* target, int moves) {
    ScenesTest::press(ScenesTest::centre(tool));
    ScenesTest::rubOn(target, moves);
}

std::string pictureOf(eng::Node* node) {
    // The cast gives null for a null node and for one that is not a sprite, and both end as an
    // empty name. A wrong node thus fails the comparison instead of crashing the test.
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    return sprite ? sprite->pictureName() : "";
}

// One unbroken run in which each part needs the state left by the part before. Within a chain the
// waits share one starting frame and stand in order of time, because the frames can only be
// stepped forward.
TEST_F(FirstClassPlaythrough, TheLessonFromTheBookToTheCupboardLeadsToThePopupWithLevelThree) {
    auto* salon = start<FirstClassScene>();
    ASSERT_NE(salon, nullptr);
    EXPECT_EQ(salon->pupils().size(), 3u);
    EXPECT_FALSE(salon->handHint()->isVisible());
    EXPECT_EQ(salon->handHint()->position(), eng::Vec2(423.09f, 608.84f));

    // The task list, then the teacher's welcome.
    const int64_t entered = frame();
    expectOnFrame(entered, framesOf(3.0), [&] { return played("OpenBook1:BookComing"); });
    EXPECT_EQ(countEffect("sounds/firststrpopup.mp3"), 1u);
    expectOnFrame(entered, framesOf(11.0), [&] { return played("FirstClass:PopUpcoming"); });
    // The braces hold the delays one after another, here 330 + 30 = 360 frames. The next two waits
    // add 60 and 36, which puts the armed book at 456.
    expectOnFrame(entered, framesOf({11.0, 1.0}), [&] { return played("PopUp:lipAni1"); });
    EXPECT_EQ(countEffect("sounds/firstclasspop1.mp3"), 1u);
    expectOnFrame(entered, framesOf({11.0, 1.0, 2.0}), [&] { return played("PopUp@60"); });
    EXPECT_TRUE(played("FirstClass:PopUpOut"));
    ASSERT_TRUE(expectOnFrame(entered, framesOf({11.0, 1.0, 2.0, 1.2}),
                              [&] { return salon->step("book").armed; }));
    // Looks back at what was played during the waits above, so it shows that the animation came
    // but not on which frame.
    EXPECT_TRUE(played("PopUp:ChangeText"));
    EXPECT_TRUE(played("FirstClass:WorkingAni1"));

    // The book, and the opened book with the hand on it.
    const int64_t bookTap = tapAt(salon->workingItem(1));
    EXPECT_FALSE(salon->step("book").armed);
    EXPECT_TRUE(played("FirstClass@110"));
    EXPECT_TRUE(played("FirstClass:BookOpen"));
    EXPECT_EQ(countEffect("sounds/click-on-book.mp3"), 1u);
    // The book lies open and ready 33 frames after the tap, and it takes a second tap, on another
    // node, to go on.
    ASSERT_TRUE(
        expectOnFrame(bookTap, framesOf(1.1), [&] { return salon->step("open book").armed; }));
    EXPECT_TRUE(salon->handHint()->isVisible());
    const int64_t openTap = tapAt(salon->bookOpen());
    EXPECT_FALSE(salon->handHint()->isVisible());
    EXPECT_TRUE(played("FirstClass:TickAniandCloseBook"));
    EXPECT_EQ(countEffect("sounds/selethAir.mp3"), 1u);
    // 63 + 69 = 132 frames from the tap on the open book.
    ASSERT_TRUE(
        expectOnFrame(openTap, framesOf({2.1, 2.3}), [&] { return salon->step("shower").armed; }));
    EXPECT_TRUE(played("FirstClass:WorkingThingComing"));
    EXPECT_TRUE(played("FirstClass:WorkingAni2"));

    // Shower, then scissors, 5 s each.
    const int64_t showerTap = tapAt(salon->workingItem(2));
    EXPECT_TRUE(played("FirstClass@330"));
    EXPECT_FALSE(salon->workingItem(2)->isVisible());
    EXPECT_TRUE(played("Showerbg:ShowerAni"));
    EXPECT_EQ(countEffect("sounds/showerrun.mp3"), 1u);
    expectOnFrame(showerTap, framesOf(5.0), [&] { return salon->workingItem(2)->isVisible(); });
    // Counted from the tap like the wait before it: the tool is back at 150 frames and the next
    // step is armed at 165.
    ASSERT_TRUE(expectOnFrame(showerTap, framesOf({5.0, 0.5}),
                              [&] { return salon->step("scissors").armed; }));
    EXPECT_TRUE(played("FirstClass:WorkingAni3"));
    const int64_t scissorsTap = tapAt(salon->workingItem(3));
    EXPECT_TRUE(played("FirstClass@370"));
    EXPECT_TRUE(played("ScissorBg:ShowerAni"));
    EXPECT_EQ(countEffect("sounds/scissor-loop.mp3"), 1u);
    expectOnFrame(scissorsTap, framesOf(5.0), [&] { return salon->workingItem(3)->isVisible(); });
    ASSERT_TRUE(expectOnFrame(scissorsTap, framesOf({5.0, 0.5}),
                              [&] { return salon->step("comb").armed; }));
    EXPECT_TRUE(played("FirstClass:WorkingAni4"));

    // The comb: picked up by its middle, let go half way, picked up again and combed to the end.
    eng::Node* comb = salon->comb();
    pressAndRub(comb, salon->messyHair(), 100);
    EXPECT_TRUE(played("FirstClass@410"));
    EXPECT_EQ(pictureOf(comb), "comb2.png");
    // While it is carried the comb has another picture and its anchor in the middle, so its
    // position is the middle of the picture.
    EXPECT_EQ(comb->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(salon->handHint()->isVisible());
    // 255 less one for each of the 100 moves.
    EXPECT_EQ(salon->messyHair()->opacity(), 155);
    EXPECT_EQ(salon->step("comb").moves, 100);
    EXPECT_EQ(countEffect("sounds/comb-sound.mp3"), 2u);
    release(centre(salon->messyHair()));
    EXPECT_FALSE(salon->step("comb").carried);
    EXPECT_TRUE(salon->step("comb").armed);
    EXPECT_EQ(pictureOf(comb), "comb1.png");
    // Both the picture and the anchor must be put back on release. With the anchor still in the
    // middle, the same home position would draw the comb in another place.
    EXPECT_EQ(comb->anchorPoint(), eng::Vec2(0.0f, 0.52f));
    // This animation was already played when the comb was armed. Without emptying the log the wait
    // below would be met at once by the old entry.
    events().clear();
    const int64_t combLetGo = frame();
    expectOnFrame(combLetGo, framesOf(0.3), [&] { return played("FirstClass:WorkingAni4"); });
    EXPECT_EQ(comb->position(), FirstClassScene::kCombHome);
    EXPECT_EQ(salon->messyHair()->opacity(), 155);
    // 155 - 135 = 20, and move 136 ends the combing.
    pressAndRub(comb, salon->messyHair(), 136);
    // The chain after the combing starts with its last move, so the frame is read before the
    // finger goes up.
    const int64_t combed = frame();
    EXPECT_FALSE(salon->step("comb").carried);
    EXPECT_FALSE(salon->step("comb").armed);
    EXPECT_EQ(salon->messyHair()->opacity(), 0);
    EXPECT_EQ(salon->step("comb").moves, 0);
    EXPECT_EQ(countEffect("sounds/comb-sound.mp3"), 3u);
    release(centre(salon->messyHair()));
    // The voice comes after 9 frames, once the comb has flown home.
    expectOnFrame(combed, framesOf(0.3),
                  [&] { return countEffect("sounds/when-comb-done.mp3") == 1; });
    EXPECT_EQ(comb->position(), FirstClassScene::kCombHome);
    // 9 + 30 + 60 + 30 + 93 + 30 + 30 = 282 frames. The checks below look back at what this long
    // chain played on its way.
    expectOnFrame(combed, framesOf({0.3, 1.0, 2.0, 1.0, 3.1, 1.0, 1.0}),
                  [&] { return played("CleanBg:HairAni"); });
    EXPECT_TRUE(played("FirstClass:ThingMove"));
    EXPECT_TRUE(played("FirstClass:PopUpcomeAgain"));
    EXPECT_EQ(countEffect("sounds/packing-scene.mp3"), 1u);
    EXPECT_TRUE(played("PopUp:lipAni2"));
    EXPECT_TRUE(played("PopUp@190"));
    EXPECT_TRUE(played("FirstClass:PopUpOutAgain"));
    EXPECT_TRUE(played("CleanBg:DustBinComing"));
    EXPECT_EQ(salon->handHint()->position(), eng::Vec2(57.97f, 376.86f));

    // The hair pieces into the bin, in any order.
    int64_t lastDropped = -1;
    // All three pieces are armed together, so an order other than 1, 2, 3 must work as well.
    for (int piece : {3, 1, 2}) {
        ASSERT_TRUE(salon->step("hair " + std::to_string(piece)).armed) << piece;
        press(centre(salon->hairPiece(piece)));
        EXPECT_TRUE(salon->step("hair " + std::to_string(piece)).carried);
        // The hint shows where to go only while a piece is in hand, and it is hidden again with
        // the drop.
        EXPECT_TRUE(salon->handHint()->isVisible());
        const eng::Vec2 bin = centre(salon->dustbin());
        // Each move halves the way left, so after six moves 1/64 of it would remain. A piece that
        // has not dropped by then fails the visibility check below.
        for (int move = 1; move <= 6 && salon->hairPiece(piece)->isVisible(); ++move) {
            const eng::Vec2 from = salon->hairPiece(piece)->position();
            moveTo(from + (bin - from) * 0.5f);
        }
        // Overwritten by each piece, so after the loop it holds the frame of the last drop, from
        // which the next chain is counted.
        lastDropped = frame();
        EXPECT_FALSE(salon->hairPiece(piece)->isVisible()) << piece;
        EXPECT_FALSE(salon->step("hair " + std::to_string(piece)).armed);
        EXPECT_FALSE(salon->handHint()->isVisible());
        release(bin);
    }
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 3u);
    EXPECT_EQ(countEffect("sounds/put-in-dustbin.mp3"), 3u);
    EXPECT_TRUE(played("Dustbin:HairFallen"));
    expectOnFrame(lastDropped, framesOf(1.0),
                  [&] { return countEffect("sounds/when-items-in-dustbin.mp3") == 1; });
    EXPECT_TRUE(played("CleanBg:RemoveDustBin"));
    EXPECT_EQ(salon->handHint()->position(), eng::Vec2(884.0f, 664.76f));
    // 30 + 60 = 90 frames after the last drop.
    ASSERT_TRUE(expectOnFrame(lastDropped, framesOf({1.0, 2.0}),
                              [&] { return salon->step("brush").armed; }));
    EXPECT_TRUE(played("CleanBg:BrushAni"));

    // The brush sweeps the dust away, puffing it up with every rub sound.
    pressAndRub(salon->brush(), salon->floorDust(), 236);
    // The 236 moves above are 235 down to opacity 20 and one to finish, so this is the frame that
    // ended the step.
    const int64_t brushed = frame();
    EXPECT_TRUE(played("CleanBg@200"));
    EXPECT_FALSE(salon->step("brush").armed);
    EXPECT_EQ(salon->floorDust()->opacity(), 0);
    EXPECT_EQ(countEffect("sounds/brushrubn.mp3"), 5u);
    // The dust stops with the rub itself, before the finger is lifted.
    EXPECT_FALSE(salon->brushDust()->isActive());
    release(centre(salon->floorDust()));
    expectOnFrame(brushed, framesOf(0.3),
                  [&] { return salon->brush()->position() == FirstClassScene::kBrushHome; });
    // The brush is home after 9 frames and its removal starts at 15. The sponge is armed 60 frames
    // later, at 75.
    expectOnFrame(brushed, framesOf(0.5), [&] { return played("CleanBg:RemoveBrush"); });
    ASSERT_TRUE(
        expectOnFrame(brushed, framesOf({0.5, 2.0}), [&] { return salon->step("sponge").armed; }));
    EXPECT_TRUE(played("CleanBg:SPoangeAni"));

    // The sponge wipes both spots, the second first.
    press(centre(salon->sponge()));
    EXPECT_TRUE(played("CleanBg@330"));
    EXPECT_TRUE(salon->spotHand(1)->isVisible());
    EXPECT_TRUE(salon->spotHand(2)->isVisible());
    // The second spot goes first, as the sponge is not tied to an order.
    for (int spot : {2, 1}) {
        // Both spots start at 255 and need the full 235 + 1 moves each. The sponge stays in hand
        // from one spot to the other without a new press.
        rubOn(salon->waterSpot(spot), 236);
        EXPECT_EQ(salon->waterSpot(spot)->opacity(), 0) << spot;
        EXPECT_FALSE(salon->spotHand(spot)->isVisible());
    }
    const int64_t wiped = frame();
    EXPECT_FALSE(salon->step("sponge").armed);
    EXPECT_FALSE(salon->step("sponge").carried);
    EXPECT_EQ(salon->step("sponge").moves, 0);
    EXPECT_EQ(countEffect("sounds/when-water-clean.mp3"), 1u);
    release(centre(salon->waterSpot(1)));
    expectOnFrame(wiped, framesOf(0.3), [&] { return played("CleanBg:RemoveSponage"); });
    EXPECT_EQ(salon->handHint()->position(), eng::Vec2(604.39f, 476.86f));
    // 9 frames for the flight home and 30 more make 39.
    expectOnFrame(wiped, framesOf({0.3, 1.0}), [&] { return played("FirstClass:DoorOpen"); });
    EXPECT_EQ(countEffect("sounds/arranging-items.mp3"), 1u);

    // The three items onto the hand's spot in the cupboard, in order.
    int64_t lastPlaced = -1;
    // Unlike the hair pieces, the items are armed one at a time, so each round first checks that
    // its own item is ready.
    for (int item = 1; item <= FirstClassScene::kMoveItemCount; ++item) {
        ASSERT_TRUE(salon->step("item " + std::to_string(item)).armed) << item;
        EXPECT_TRUE(played("CleanBg:MoveItemAni" + std::to_string(item)));
        eng::Node* moved = salon->moveItem(item);
        press(centre(moved));
        // The place is read from the hint, and the result is the frame of the move that made the
        // item vanish.
        const int64_t placed = moveUntil(centre(moved), centre(salon->handHint()),
                                         [&] { return !moved->isVisible(); });
        release(centre(salon->handHint()));
        EXPECT_FALSE(moved->isVisible()) << item;
        // The number is worked out from the item: 410 for the first, 450 for the second and 490
        // for the third.
        EXPECT_TRUE(played("CleanBg@" + std::to_string(370 + 40 * item)));
        EXPECT_TRUE(played("FirstClass:ShowItem" + std::to_string(item)));
        lastPlaced = placed;
        // The last item has no successor to wait for. What it starts is checked after the loop.
        if (item < FirstClassScene::kMoveItemCount) {
            ASSERT_TRUE(expectOnFrame(placed, framesOf(1.0), [&] {
                return salon->step("item " + std::to_string(item + 1)).armed;
            }));
        }
    }
    // The items do not share one sound: the first file is heard for two of them and the second
    // file for one.
    EXPECT_EQ(countEffect("sounds/put-item-on-place1.mp3"), 2u);
    EXPECT_EQ(countEffect("sounds/put-item-on-place2.mp3"), 1u);
    expectOnFrame(lastPlaced, framesOf(1.0), [&] { return played("FirstClass:Doorclose"); });
    EXPECT_EQ(countEffect("sounds/when-items-placed-on-position.mp3"), 1u);
    expectOnFrame(lastPlaced, framesOf({1.0, 1.0}), [&] { return played("Book:TickAni"); });
    EXPECT_EQ(countEffect("sounds/wwhen-hair-styling-done.mp3"), 1u);
    EXPECT_EQ(countEffect("sounds/tick-sound.mp3"), 1u);
    // 30 + 30 + 123 = 183 frames from the last item to the popup.
    expectOnFrame(lastPlaced, framesOf({1.0, 1.0, 4.1}), [&] { return popupOf(salon) != nullptr; });
    expectLevelComplete(salon, 3);
    expectNothingMissing();
}

}  // namespace
