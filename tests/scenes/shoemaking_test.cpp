// The shoe workshop from its entry to the level-complete popup, played by touches alone, and
// its script where a player does the unexpected.

#include <algorithm>
#include <string>
#include <vector>

#include "eng/node.h"
#include "eng/sprite.h"
#include "eng/timeline.h"
#include "scenes/GamePlayScenceShoeaMaking.h"
#include "scenes_fixture.h"

namespace {

using Shoes = GamePlayScenceShoeaMaking;

// Plays the shoe workshop through queued touches and checks what they set off: the armed, carried
// and moves state of the scene's steps, the recorded sounds and animations, the opacities of the
// layers, and the frames on which delayed beats fall. The class holds what the tests share, above
// all makeObject, which takes either object from its first piece to its stone button. The recorder
// gathers from the start of a test until walkTo clears it, so a count is either a total or a
// difference from one taken earlier.
class ShoeMakingTest : public ScenesTest {
  protected:
    // Runs the scene up to the moment its first piece is armed.
    Shoes* startAtFirstPiece() {
        auto* scene = start<Shoes>();
        // The sum is 90 + 30 + 165 + 36 + 60 = 381 frames, and expectOnFrame also demands that the
        // piece is still unarmed on 380. The intro's events stay in the recorder.
        expectOnFrame(frame(), framesOf({3.0, 1.0, 5.5, 1.2, 2.0}),
                      [&] { return scene->step("shoe piece 1").armed; });
        return scene;
    }

    // Pieces are numbered from 1 as in the step names, so piece 9 is pieces[8].
    static eng::Vec2 pieceCentre(const Shoes::Board& board, int number) {
        return centre(board.pieces[number - 1]);
    }

    // Moves the finger `moves` times over the object; the point alternates so that every event
    // is a real move.
    static void rubOver(eng::Node* target, int moves) {
        // The centre is read once, so the target has to stay where it is during the rub. Each move
        // takes one frame: 100 moves last 100 frames.
        const eng::Vec2 middle = centre(target);
        for (int i = 0; i < moves; ++i) {
            moveTo({middle.x + (i % 2 == 0 ? 6.0f : -6.0f), middle.y});
        }
    }

    // One object from its first piece to its stone button: the nine pieces in order, the
    // sponge (let go once half way), the spray can.
    void makeObject(Shoes* scene, const std::string& object, const Shoes::Board& board,
                    const std::string& boardName) {
        // Both helpers ask the scene again at each call; a state kept in a variable would still
        // show the step as it was before the touch.
        auto work = [&](const std::string& step) { return scene->step(object + " " + step); };
        auto piece = [&](int number) { return work("piece " + std::to_string(number)); };
        int64_t lastPiece = -1;
        for (int number = 1; number <= Shoes::kPieceCount; ++number) {
            ASSERT_TRUE(piece(number).armed) << number;
            // tapAt returns the frame of the press, and the release has already used one of the 30
            // frames to the next piece. After the loop lastPiece holds the ninth press, from which
            // the way to the clean button is timed.
            lastPiece = tapAt(pieceCentre(board, number));
            EXPECT_FALSE(piece(number).armed);
            EXPECT_TRUE(played(boardName + "@" + std::to_string(20 + 80 * number)));
            EXPECT_TRUE(played(boardName + ":PuzzMove" + std::to_string(number)));
            if (number < Shoes::kPieceCount) {
                ASSERT_TRUE(expectOnFrame(lastPiece, framesOf(1.0),
                                          [&] { return piece(number + 1).armed; }));
                EXPECT_TRUE(played(boardName + ":PuzzAni" + std::to_string(number + 1)));
            }
        }
        ASSERT_TRUE(expectOnFrame(lastPiece, framesOf({1.0, 1.0, 1.5, 2.0}),
                                  [&] { return work("clean").armed; }));
        EXPECT_TRUE(played(boardName + ":ShoesOnTable"));
        EXPECT_TRUE(played("ShoesMaking:ButtonComing"));

        // Clean: the sponge comes, rubs 100 times, is let go, comes home and goes on from there.
        const int64_t sponge = tapAt(scene->button(1));
        EXPECT_TRUE(played("ShoesMaking@340"));
        EXPECT_TRUE(played("ShoesMaking:workingItemComing1"));
        ASSERT_TRUE(expectOnFrame(sponge, framesOf(1.0), [&] { return work("sponge").armed; }));
        // A baseline, because in the bag's round the recorder still holds the shoe's sponge
        // sounds.
        const size_t spongeSounds = countEffect("sounds/sponge-cleaning.mp3");
        press(centre(scene->tool(1)));
        EXPECT_TRUE(work("sponge").carried);
        EXPECT_TRUE(played("ShoesMaking@420"));
        // While carried, the tool is held by its middle; the end of the step puts the anchor back
        // to the middle of its top edge, as checked below.
        EXPECT_EQ(scene->tool(1)->anchorPoint(), eng::Vec2(0.5f, 0.5f));
        EXPECT_TRUE(scene->handHint()->isVisible());
        rubOver(board.target, 100);
        EXPECT_FALSE(scene->handHint()->isVisible());
        // Each move over the object takes 1 off the dust: 255 - 100 = 155.
        EXPECT_EQ(board.dust->opacity(), 155);
        EXPECT_EQ(work("sponge").moves, 100);
        EXPECT_EQ(countEffect("sounds/sponge-cleaning.mp3"), spongeSounds + 2);
        release(centre(board.target));
        const int64_t letGo = frame();
        EXPECT_FALSE(work("sponge").carried);
        // Letting go early leaves the step armed, so the sponge can be picked up again and goes on
        // from the 155 it had reached.
        EXPECT_TRUE(work("sponge").armed);
        expectOnFrame(letGo, framesOf(0.3),
                      [&] { return scene->tool(1)->position() == Shoes::kToolHome[0]; });
        EXPECT_EQ(board.dust->opacity(), 155);
        press(centre(scene->tool(1)));
        rubOver(board.target, 135);
        // 155 - 135 = 20, yet the sponge is still at work: the limit is tested on the opacity a
        // move finds, and the last one found 21. The next finds 20 and ends the step.
        EXPECT_EQ(board.dust->opacity(), 20);
        EXPECT_TRUE(work("sponge").carried);
        rubOver(board.target, 1);
        // The step ends on the move itself, with the finger still down, so the 9 + 30 = 39 frames
        // to the paint button count from here and not from the release.
        const int64_t cleaned = frame();
        EXPECT_FALSE(work("sponge").carried);
        EXPECT_FALSE(work("sponge").armed);
        EXPECT_EQ(board.dust->opacity(), 0);
        EXPECT_EQ(work("sponge").moves, 0);
        EXPECT_EQ(scene->tool(1)->anchorPoint(), eng::Vec2(0.5f, 1.0f));
        EXPECT_EQ(countEffect("sounds/sponge-cleaning.mp3"), spongeSounds + 5);
        release(centre(board.target));
        ASSERT_TRUE(
            expectOnFrame(cleaned, framesOf({0.3, 1.0}), [&] { return work("paint").armed; }));
        EXPECT_TRUE(played("ShoesMaking:workingItemOut1"));
        EXPECT_LT(scene->tool(1)->position().y, 0.0f);
        EXPECT_TRUE(played("ShoesMaking:ButtonAni2"));

        // Paint: the spray can fades the worn object into the repainted one.
        const int64_t spray = tapAt(scene->button(2));
        EXPECT_TRUE(played("ShoesMaking:workingItemComing2"));
        ASSERT_TRUE(expectOnFrame(spray, framesOf(1.0), [&] { return work("spray").armed; }));
        const size_t paintSounds = countEffect("sounds/pen-sound.mp3");
        press(centre(scene->tool(2)));
        EXPECT_TRUE(played("ShoesMaking@580"));
        rubOver(board.target, 235);
        // The two pictures trade places move by move, 255 - 235 = 20 for the worn one against 235
        // for the repainted one; the 236th move sets both to their ends, 0 and 255.
        EXPECT_EQ(board.target->opacity(), 20);
        EXPECT_EQ(board.repainted->opacity(), 235);
        rubOver(board.target, 1);
        const int64_t painted = frame();
        EXPECT_FALSE(work("spray").armed);
        EXPECT_FALSE(work("spray").carried);
        EXPECT_EQ(board.target->opacity(), 0);
        EXPECT_EQ(board.repainted->opacity(), 255);
        EXPECT_EQ(work("spray").moves, 0);
        EXPECT_EQ(countEffect("sounds/pen-sound.mp3"), paintSounds + 5);
        release(centre(board.target));
        ASSERT_TRUE(
            expectOnFrame(painted, framesOf({0.3, 1.0}), [&] { return work("stone").armed; }));
        EXPECT_TRUE(played("ShoesMaking:workingItemOut2"));
        EXPECT_LT(scene->tool(2)->position().y, 0.0f);
        EXPECT_TRUE(played("ShoesMaking:ButtonAni3"));
    }
};

TEST_F(ShoeMakingTest, TheShoeThenTheBagLeadToThePopupWithLevelEight) {
    auto* scene = start<Shoes>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(countEffect("sounds/Shoesbgstart.mp3"), 1u);
    EXPECT_TRUE(played("Curtin:CurtinAni"));
    const int64_t entered = frame();
    // The beats are checked in rising order along one clock, 90, 120, 285, 321 and 381 frames
    // after the entry, because expectOnFrame fails once its frame has gone by.
    expectOnFrame(entered, framesOf(3.0), [&] { return played("ShoesMaking:BookComing"); });
    expectOnFrame(entered, framesOf({3.0, 1.0}), [&] { return played("ShoesMaking:MoveShine"); });
    EXPECT_EQ(countEffect("sounds/shoespopup.mp3"), 1u);
    expectOnFrame(entered, framesOf({3.0, 1.0, 5.5}),
                  [&] { return played("ShoesMaking:BookOut"); });
    expectOnFrame(entered, framesOf({3.0, 1.0, 5.5, 1.2}),
                  [&] { return played("ShoesBg:puzzleBgCome"); });
    expectOnFrame(entered, framesOf({3.0, 1.0, 5.5, 1.2, 2.0}),
                  [&] { return played("ShoesBg:PuzzAni1"); });

    makeObject(scene, "shoe", scene->shoeBoard(), "ShoesBg");
    EXPECT_EQ(countEffect("sounds/when-done-puzzle.mp3"), 1u);

    // The stone finishes the shoe; girl 1 leaves, girl 2 steps up, the bag's board comes.
    const int64_t shoeStone = tapAt(scene->button(3));
    EXPECT_TRUE(played("ShoesMaking:MoveStone"));
    EXPECT_TRUE(played("ShoesBg:ShowShoesStone"));
    EXPECT_EQ(countEffect("sounds/decoration-apply.mp3"), 1u);
    expectOnFrame(shoeStone, framesOf(1.0),
                  [&] { return countEffect("sounds/shoes-done.mp3") == 1; });
    expectOnFrame(shoeStone, framesOf({1.0, 1.0}),
                  [&] { return played("ShoesMaking:ButtonOutAndShoesOut"); });
    // The screen is 960 wide, so x 1150 puts girl 1 beyond its right edge.
    expectOnFrame(shoeStone, framesOf({1.0, 1.0, 1.0, 1.0}),
                  [&] { return scene->girl(1)->position() == eng::Vec2(1150, 326.53f); });
    EXPECT_FALSE(scene->shoeBoard().node->isVisible());
    EXPECT_TRUE(played("ShoesMaking@250"));
    expectOnFrame(shoeStone, framesOf({1.0, 1.0, 1.0, 1.0, 1.0}),
                  [&] { return scene->girl(2)->position() == eng::Vec2(858.66f, 324.97f); });
    // The 1.2 s start on frame 120 together with girl 2's 1.0 s, so this sum leaves her beat out:
    // 120 + 36 = 156, six frames after she arrives.
    expectOnFrame(shoeStone, framesOf({1.0, 1.0, 1.0, 1.0, 1.2}),
                  [&] { return played("BagBg:puzzleBgCome"); });
    ASSERT_TRUE(expectOnFrame(shoeStone, framesOf({1.0, 1.0, 1.0, 1.0, 1.2, 2.0}),
                              [&] { return scene->step("bag piece 1").armed; }));

    makeObject(scene, "bag", scene->bagBoard(), "BagBg");
    // Still the shoe's one: the bag's puzzle ends without this sound.
    EXPECT_EQ(countEffect("sounds/when-done-puzzle.mp3"), 1u);

    // The bag's stone ends the scene.
    const int64_t bagStone = tapAt(scene->button(3));
    EXPECT_TRUE(played("BagBg:ShowShoesStone"));
    expectOnFrame(bagStone, framesOf(1.0), [&] { return countEffect("sounds/bag-done.mp3") == 1; });
    expectOnFrame(bagStone, framesOf({1.0, 1.0, 1.0}), [&] { return played("Book:TickAni"); });
    EXPECT_EQ(countEffect("sounds/tick-sound.mp3"), 1u);
    expectOnFrame(bagStone, framesOf({1.0, 1.0, 1.0, 4.1}),
                  [&] { return popupOf(scene) != nullptr; });
    expectLevelComplete(scene, 8);
    expectNothingMissing();
}

TEST_F(ShoeMakingTest, TheFirstPieceIsArmedTwelvePointSevenSecondsAfterTheEntry) {
    auto* scene = start<Shoes>();
    // 12.7 s at 30 frames a second is 381. The frames are plain numbers here, so the check doesn't
    // depend on framesOf.
    stepFrames(380);
    EXPECT_FALSE(scene->step("shoe piece 1").armed);
    stepFrames(1);
    EXPECT_TRUE(scene->step("shoe piece 1").armed);
}

TEST_F(ShoeMakingTest, ChainsStartedByTouchesFireOnTheirExactFrames) {
    auto* scene = startAtFirstPiece();
    const Shoes::Board& shoe = scene->shoeBoard();
    press(pieceCentre(shoe, 1));
    const int64_t firstPiece = frame();
    release(pieceCentre(shoe, 1));
    // framesUntil stops on the first frame where the condition holds, so the equality rules out an
    // early beat as well as a late one.
    EXPECT_EQ(framesUntil(firstPiece, [&] { return scene->step("shoe piece 2").armed; }), 30);

    // The last piece: the shoe on the counter 2 s on, the clean button 5.5 s on.
    for (int number = 2; number <= Shoes::kPieceCount; ++number) {
        const std::string name = "shoe piece " + std::to_string(number);
        // A piece not armed within 400 frames gives -1 and stops the test. The ninth is only
        // waited for in this loop; its press comes below, where its frame is kept.
        ASSERT_NE(framesUntil(frame(), [&] { return scene->step(name).armed; }), -1) << name;
        if (number < Shoes::kPieceCount) {
            tap(pieceCentre(shoe, number));
        }
    }
    press(pieceCentre(shoe, 9));
    const int64_t lastPiece = frame();
    release(pieceCentre(shoe, 9));
    EXPECT_EQ(framesUntil(lastPiece, [&] { return played("ShoesBg:ShoesOnTable"); }), 60);
    EXPECT_EQ(framesUntil(lastPiece, [&] { return scene->step("shoe clean").armed; }), 165);

    press(centre(scene->button(1)));
    const int64_t cleanButton = frame();
    release(centre(scene->button(1)));
    EXPECT_EQ(framesUntil(cleanButton, [&] { return scene->step("shoe sponge").armed; }), 30);

    // The sponge let go flies home in 0.3 s and wiggles there again.
    press(centre(scene->tool(1)));
    release(centre(scene->tool(1)));
    const int64_t letGo = frame();
    // The first of the two was the sponge's arrival after its button, so the second is the one
    // that follows the flight home.
    auto wiggles = [&] {
        const std::vector<std::string> texts = animations();
        return std::count(texts.begin(), texts.end(), "ShoesMaking:workingItemAni1") == 2;
    };
    EXPECT_EQ(framesUntil(letGo, wiggles), 9);
}

TEST_F(ShoeMakingTest, PiecesOutOfOrderAndUnarmedTargetsDoNothing) {
    auto* scene = startAtFirstPiece();
    // The intro is already recorded and the girls' idle loops go on during the taps, so only what
    // comes after this count is looked at, and only the girls may appear in it.
    const size_t animationsBefore = animations().size();
    for (int number = 2; number <= Shoes::kPieceCount; ++number) {
        tap(pieceCentre(scene->shoeBoard(), number));
        tap(pieceCentre(scene->bagBoard(), number));
    }
    for (int number = 1; number <= Shoes::kButtonCount; ++number) {
        tap(scene->button(number));
    }
    tap(scene->tool(1));
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 0u);
    EXPECT_EQ(countEffect("sounds/pieces-joining.mp3"), 0u);
    for (size_t i = animationsBefore; i < animations().size(); ++i) {
        EXPECT_TRUE(animations()[i].starts_with("Girl")) << animations()[i];
    }
    EXPECT_TRUE(scene->step("shoe piece 1").armed);
    EXPECT_FALSE(scene->step("shoe sponge").carried);
}

// The bag's board reuses the piece names; its pieces answer the bag's flags only.
TEST_F(ShoeMakingTest, TheBagsPiecesAreItsOwnUnderTheSameNames) {
    auto* scene = start<Shoes>();
    ASSERT_NE(scene->bagBoard().pieces[0], scene->shoeBoard().pieces[0]);
    EXPECT_EQ(scene->bagBoard().pieces[0]->name(), "Puz1");
    EXPECT_EQ(scene->shoeBoard().pieces[0]->name(), "Puz1");
    // walkTo clears the recorder on arrival. Without that, the shoe's own PuzzMove1, played on the
    // way, would fail the last check.
    walkTo(scene, "bag piece 1");
    tap(pieceCentre(scene->bagBoard(), 1));
    EXPECT_FALSE(scene->step("bag piece 1").armed);
    EXPECT_TRUE(played("BagBg:PuzzMove1"));
    EXPECT_FALSE(played("ShoesBg:PuzzMove1"));
}

TEST_F(ShoeMakingTest, MovesOffTheObjectNeitherCountNorFade) {
    auto* scene = start<Shoes>();
    walkTo(scene, "shoe sponge");
    // The tool's place and the object's scale are set by hand, so the touches don't depend on how
    // far an animation has got.
    scene->tool(1)->setPosition(Shoes::kToolHome[0]);
    scene->shoeBoard().target->setScale(0.8f);
    press(centre(scene->tool(1)));
    ASSERT_TRUE(scene->step("shoe sponge").carried);
    for (int i = 0; i < 50; ++i) {
        // The x swings between 150 and 151 so that each event is a real move; the last, with i =
        // 49, leaves the finger on 151, where the tool is expected below.
        moveTo({150.0f + float(i % 2), 560});
    }
    EXPECT_EQ(scene->step("shoe sponge").moves, 0);
    EXPECT_EQ(scene->shoeBoard().dust->opacity(), 255);
    EXPECT_TRUE(scene->handHint()->isVisible());
    EXPECT_EQ(scene->tool(1)->position(), eng::Vec2(151, 560));
}

// One case of the rub's end. The tool is 1 for the sponge, which wears down the dust, or 2 for the
// spray can, which wears down the target; it also indexes the home places. movesToEnd includes the
// move that ends the rub.
struct ShoeRubEnd {
    const char* name;
    int tool;
    uint8_t startOpacity;
    int movesToEnd;
};

class ShoeMakingRubEnd : public ShoeMakingTest, public ::testing::WithParamInterface<ShoeRubEnd> {};

// The rub ends on the first overlapping move that finds the layer below 21.
TEST_P(ShoeMakingRubEnd, OnTheFirstMoveFindingTheLayerBelowTwentyOne) {
    const ShoeRubEnd& rubEnd = GetParam();
    auto* scene = start<Shoes>();
    const std::string tool = rubEnd.tool == 1 ? "shoe sponge" : "shoe spray";
    const Shoes::Board& board = scene->shoeBoard();
    board.target->setScale(0.8f);
    eng::Node* layer = rubEnd.tool == 1 ? board.dust : board.target;
    // Set before the walk, which for the spray can leads through the whole sponge step; that step
    // fades the dust and leaves the target's opacity as set here.
    layer->setOpacity(rubEnd.startOpacity);
    walkTo(scene, tool);
    scene->tool(rubEnd.tool)->setPosition(Shoes::kToolHome[rubEnd.tool - 1]);
    press(centre(scene->tool(rubEnd.tool)));
    ASSERT_TRUE(scene->step(tool).carried);
    // With movesToEnd at 1 this makes no move at all, and the tool only has to be still carried
    // after the press.
    rubOver(board.target, rubEnd.movesToEnd - 1);
    EXPECT_TRUE(scene->step(tool).carried);
    rubOver(board.target, 1);
    const int64_t done = frame();
    EXPECT_FALSE(scene->step(tool).carried);
    EXPECT_FALSE(scene->step(tool).armed);
    EXPECT_EQ(layer->opacity(), 0);
    release(centre(board.target));
    expectOnFrame(done, framesOf({0.3, 1.0}), [&] {
        return scene->step(rubEnd.tool == 1 ? "shoe paint" : "shoe stone").armed;
    });
}

// A move that finds 21 or more takes 1 off; one that finds less ends the rub. From 21 the first
// move leaves 20 and the second ends it; from 22 it takes 21, 20 and then the end, three moves.
// From 20 or 5 the first move is already the last.
INSTANTIATE_TEST_SUITE_P(Opacities, ShoeMakingRubEnd,
                         ::testing::Values(ShoeRubEnd{"SpongeAboveTheLimit", 1, 21, 2},
                                           ShoeRubEnd{"SpongeAtTheLimit", 1, 20, 1},
                                           ShoeRubEnd{"SprayAboveTheLimit", 2, 22, 3},
                                           ShoeRubEnd{"SprayBelowTheLimit", 2, 5, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
