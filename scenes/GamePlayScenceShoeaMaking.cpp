/*
 * Lets the player assemble, clean, paint and decorate a shoe and then a bag, using one set of step
 * builders for both. loadBoard fills a Board for each object, and addSteps builds the same run of
 * steps from it twice, linked by the names each step arms. The three buttons and two tools are
 * shared by both objects, while the pieces, target, dust and repainted picture belong to each
 * board. The main timeline moves the buttons and tools, and each board's own timeline moves its
 * puzzle. Beat delays add up, each counting from the beat before.
 */
#include "scenes/GamePlayScenceShoeaMaking.h"

#include <string>

#include "eng/particle_system.h"
#include "eng/timeline.h"

namespace {

// Played for taps on pieces and buttons; the tools bring their own rubbing sounds instead.
constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kDecoration = "sounds/decoration-apply.mp3";
// The frame a piece's flight into its slot starts at: 100 for piece 1 up to 740 for piece 9.
constexpr int pieceFrame(int number) {
    return 20 + 80 * number;
}
// Where each tool in the hand stops the workshop's timeline: the rubbing hint over the object.
constexpr int kToolInHandFrame[GamePlayScenceShoeaMaking::kToolCount] = {420, 580};
constexpr eng::Vec2 kGirl1Away{1150, 326.53f};
constexpr eng::Vec2 kGirl2AtCounter{858.66f, 324.97f};

}  // namespace

// addSteps must stay last: it copies node pointers out of the boards, the buttons and the tools,
// and anything looked up later would be null in the steps.
void GamePlayScenceShoeaMaking::loadParts() {
    loadHandHint("Hand", "HandAni1.csb");
    loadPart("Curtin", "TailorCurtin.csb")->play("CurtinAni", true);
    dustParticles_ = emitterPart("Dustpar");
    loadGirls(girls_, girlTimelines_);
    for (eng::Node* girl : girls_) {
        addPupil(girl, "Main/faceBone/lenBone/len");
    }
    for (int number = 1; number <= kButtonCount; ++number) {
        buttons_[number - 1] = part(numbered("btn", number));
    }
    for (int number = 1; number <= kToolCount; ++number) {
        tools_[number - 1] = part(numbered("WorkingItem", number));
    }
    // The two layouts name their pictures differently, so the worn and the repainted node are
    // passed in; the grid, the pieces and the dust follow the same pattern in both.
    loadBoard(Object::Shoe, "ShoesBg", "ShoesMakingBg.csb", "Shoes", "Shoes1");
    loadBoard(Object::Bag, "BagBg", "ShoesMakingBg2.csb", "bag1", "bag2");
    addSteps();
}

void GamePlayScenceShoeaMaking::loadBoard(Object object, std::string_view name,
                                          std::string_view file, std::string_view target,
                                          std::string_view repainted) {
    Board& made = board(object);
    // A std::string, because the paths below are joined with + and a string_view cannot be.
    const std::string root(name);
    made.node = part(root);
    made.timeline = runPartTimeline(made.node, file);
    made.grid = part(root + "/grid");
    for (int number = 1; number <= kPieceCount; ++number) {
        made.pieces[number - 1] = part(root + "/grid/" + numbered("Puz", number));
    }
    made.target = part(root + "/" + std::string(target));
    // The dust is a child of the worn object, so its path goes through the target's name, which
    // differs for shoe and bag.
    made.dust = part(root + "/" + std::string(target) + "/dust");
    made.repainted = part(root + "/" + std::string(repainted));
}

void GamePlayScenceShoeaMaking::startIntro() {
    playEffect("sounds/Shoesbgstart.mp3", false);
    // The order book comes at 3 seconds, is read out from 4 and leaves at 9.5. The shoe's board
    // follows at 10.7 and piece 1 at 12.7.
    then({{3.0f, [this] { mainTimeline()->play("BookComing", false); }},
          {1.0f,
           [this] {
               playEffect("sounds/shoespopup.mp3", false);
               mainTimeline()->play("MoveShine", false);
           }},
          {5.5f,
           [this] {
               explode();
               mainTimeline()->play("BookOut", false);
           }},
          {1.2f, [this] { board(Object::Shoe).timeline->play("puzzleBgCome", false); }},
          {2.0f, [this] {
               // The glow and the arming share a beat, so the first piece does not invite a tap
               // before it can take one.
               board(Object::Shoe).timeline->play("PuzzAni1", true);
               arm(pieceName(Object::Shoe, 1));
           }}});
    // The girls get different lists of moves and delays, which keeps them from gesturing in
    // unison.
    runIdleLoop(girls_[0], girlTimelines_[0], 0.5f,
                {{0.5f, "BreathAni"}, {2.2f, "HandAni1"}, {3.2f, "HandAni2"}, {5.0f, ""}});
    runIdleLoop(girls_[1], girlTimelines_[1], 0.5f,
                {{1.0f, "BreathAni"}, {2.2f, "HandAni1"}, {7.0f, ""}});
}

// --- the steps --------------------------------------------------------------------------------

std::span<const std::string_view> GamePlayScenceShoeaMaking::objectSteps(Object object) {
    // Both lists hold the names in playing order: nine pieces, then button and tool in turn, and
    // the stone button last. The three name methods below rely on that order, so a name inserted
    // in the middle would shift their results.
    return object == Object::Shoe ? std::span<const std::string_view>(kShoeSteps)
                                  : std::span<const std::string_view>(kBagSteps);
}

std::string_view GamePlayScenceShoeaMaking::pieceName(Object object, int number) {
    return objectSteps(object)[number - 1];
}

// Clean, paint, stone.
std::string_view GamePlayScenceShoeaMaking::buttonName(Object object, int number) {
    // Buttons take every second place after the pieces. With nine pieces, clean is at index 9,
    // paint at 11 and stone at 13.
    return objectSteps(object)[kPieceCount + 2 * (number - 1)];
}

// Sponge, spray can.
std::string_view GamePlayScenceShoeaMaking::toolName(Object object, int number) {
    // A tool stands right behind its button: the sponge at index 10, the spray can at 12. There is
    // no third tool, as the stone button is the last entry.
    return objectSteps(object)[kPieceCount + 2 * (number - 1) + 1];
}

// The shoe, then the bag: nine pieces, the clean button and its sponge, the paint button and its
// spray can, the stone button.
void GamePlayScenceShoeaMaking::addSteps() {
    std::vector<Step> steps;
    // Each object gives 14 steps, nine pieces, two pairs of button and tool, and the stone, so 28
    // in all.
    for (const Object object : {Object::Shoe, Object::Bag}) {
        addPieceSteps(object, steps);
        for (int number = 1; number <= kToolCount; ++number) {
            steps.push_back(toolButtonStep(object, number));
            steps.push_back(toolStep(object, number));
        }
        steps.push_back(stoneStep(object));
    }
    setSteps(std::move(steps));
}

// Each piece flies into its slot; the next one glows, and after the last the buttons come.
void GamePlayScenceShoeaMaking::addPieceSteps(Object object, std::vector<Step>& steps) {
    const Board& made = board(object);
    for (int number = 1; number <= kPieceCount; ++number) {
        Step piece{.name = pieceName(object, number),
                   .target = made.pieces[number - 1],
                   .hit = hitInside(made.grid, made.pieces[number - 1]),
                   .sound = kSelection,
                   .work = [this, object, number] {
                       // The board's timeline jumps to the piece's own frame first, which also
                       // ends the glow loop it was playing. Piece 3 starts at 20 + 80 * 3 = 260.
                       stopAtAndPlay(board(object).timeline, pieceFrame(number),
                                     "PuzzMove" + std::to_string(number), false);
                       playEffect("sounds/pieces-joining.mp3", false);
                   }};
        // Pieces 1 to 8 hand over to the next piece after a second. Piece 9 has no successor and
        // runs the longer puzzleDoneBeats before it arms the clean button.
        if (number < kPieceCount) {
            piece.then = {{1.0f, [this, object, number] {
                               explode();
                               board(object).timeline->play("PuzzAni" + std::to_string(number + 1),
                                                            true);
                           }}};
            piece.arms = {pieceName(object, number + 1)};
        } else {
            piece.then = puzzleDoneBeats(object);
            piece.arms = {buttonName(object, 1)};
        }
        steps.push_back(std::move(piece));
    }
}

std::vector<GamePlayScene::Beat> GamePlayScenceShoeaMaking::puzzleDoneBeats(Object object) {
    // The finished object lies on the table at 2 seconds, the buttons come at 3.5 and the first
    // one glows at 5.5. The animation has the same name for both objects, but it plays on the
    // board of the one passed in.
    return {{1.0f,
             [this, object] {
                 explode();
                 if (object == Object::Shoe) {
                     playEffect("sounds/when-done-puzzle.mp3", false);
                 }
             }},
            {1.0f, [this, object] { board(object).timeline->play("ShoesOnTable", false); }},
            {1.5f, [this] { mainTimeline()->play("ButtonComing", false); }},
            {2.0f, [this] { mainTimeline()->play("ButtonAni1", true); }}};
}

// Buttons 1 and 2 bring their tool beside the object.
Step GamePlayScenceShoeaMaking::toolButtonStep(Object object, int number) {
    // Static, so the lambda can still index it when the button is tapped, long after this method
    // has returned.
    static constexpr int kToolComingFrame[kToolCount] = {340, 500};
    const std::string tool = std::to_string(number);
    return {.name = buttonName(object, number),
            .target = buttons_[number - 1],
            .sound = kSelection,
            .work =
                [this, number, tool] {
                    stopAtAndPlay(mainTimeline(), kToolComingFrame[number - 1],
                                  "workingItemComing" + tool, false);
                },
            .then = {{1.0f, [this, tool] { mainTimeline()->play("workingItemAni" + tool, true); }}},
            .arms = {toolName(object, number)}};
}

// A tool rubs only while its box overlaps the object's; let go, the object keeps the opacities
// it has reached and the count goes on at the next pick-up. Done, it goes home and sinks away.
Step GamePlayScenceShoeaMaking::toolStep(Object object, int number) {
    const std::string tool = std::to_string(number);
    // done runs when the rubbing is complete, letGo when the tool is dropped before that. The then
    // beats belong to the first case: they leave the tool kDropBackSeconds to reach home before it
    // sinks away, and a second later the next button glows. Sponge 1 leads to button 2, paint, and
    // spray can 2 to button 3, stone.
    return {.name = toolName(object, number),
            .gesture = Gesture::Rub,
            .target = tools_[number - 1],
            .work = [this, number] { pickUpTool(number); },
            .over = board(object).target,
            .rubbing = number == 1 ? cleaning(object) : painting(object),
            .whileCarried =
                [this](bool isOver) {
                    if (isOver) {
                        // The hint shows where to rub, so it goes once the tool is over the
                        // object; pickUpTool brings it back at the next pick-up.
                        hideHandHint();
                    }
                },
            .done = [this, number] { putToolAway(number); },
            .letGo = [this, number] { releaseTool(number); },
            .then = {{kDropBackSeconds,
                      [this, tool] { mainTimeline()->play("workingItemOut" + tool, false); }},
                     {1.0f,
                      [this, number] {
                          explode();
                          mainTimeline()->play("ButtonAni" + std::to_string(number + 1), true);
                      }}},
            .arms = {buttonName(object, number + 1)}};
}

// The stone finishes the object: the shoe goes and the bag's board comes; the bag ends the
// scene.
Step GamePlayScenceShoeaMaking::stoneStep(Object object) {
    Step stone{.name = buttonName(object, kButtonCount),
               .target = buttons_[kButtonCount - 1],
               .sound = kSelection,
               .work =
                   [this, object] {
                       // Two timelines start together: the main one moves the stone and the
                       // board's own one shows it on the object.
                       stopAtAndPlay(mainTimeline(), 500, "MoveStone", false);
                       board(object).timeline->play("ShowShoesStone", false);
                       playEffect(kDecoration, false);
                   },
               .then = stoneBeats(object)};
    // The bag's stone arms nothing, because its beats end in levelCompleteStage.
    if (object == Object::Shoe) {
        stone.arms = {pieceName(Object::Bag, 1)};
    }
    return stone;
}

std::vector<GamePlayScene::Beat> GamePlayScenceShoeaMaking::stoneBeats(Object object) {
    const bool isShoe = object == Object::Shoe;
    // Both objects share these two beats; the rest of the chain depends on which one is finished.
    std::vector<Beat> beats = {
        {1.0f,
         [this, isShoe] {
             playEffect(isShoe ? "sounds/shoes-done.mp3" : "sounds/bag-done.mp3", false);
             explode();
         }},
        {1.0f, [this] { mainTimeline()->play("ButtonOutAndShoesOut", false); }}};
    // For the bag the tick comes 3 seconds after the tap and the level ends at 7.1.
    if (!isShoe) {
        beats.insert(beats.end(), {{1.0f, [this] { tickStage(false); }},
                                   {4.1f, [this] { levelCompleteStage(); }}});
        return beats;
    }
    // For the shoe, girl 1 leaves at 3 seconds and girl 2 takes her place at 4. The bag's board
    // comes at 5.2, and its first piece glows at 7.2 and is then armed.
    beats.insert(beats.end(),
                 {{1.0f, [this] { moveTo(girls_[0], kGirl1Away, 1.0f); }},
                  {1.0f,
                   [this] {
                       moveTo(girls_[1], kGirl2AtCounter, 1.0f);
                       // The shoe's board is hidden 2 seconds after "ButtonOutAndShoesOut" has
                       // started, which leaves that animation time to be seen before the bag's
                       // board arrives.
                       board(Object::Shoe).node->setVisible(false);
                       stopAt(mainTimeline(), 250);
                   }},
                  {1.2f, [this] { board(Object::Bag).timeline->play("puzzleBgCome", false); }},
                  {2.0f, [this] { board(Object::Bag).timeline->play("PuzzAni1", true); }}});
    return beats;
}

// --- the tools --------------------------------------------------------------------------------

void GamePlayScenceShoeaMaking::pickUpTool(int number) {
    eng::Node* item = tools_[number - 1];
    // Holding the main timeline ends the tool's waiting loop, which was playing on it, before the
    // tool is picked up.
    stopAt(mainTimeline(), kToolInHandFrame[number - 1]);
    pickUp(item);
    // Only the sponge is carried by its centre; putToolAway sets its anchor back to the top
    // middle.
    if (number == 1) {
        item->setAnchorPoint({0.5f, 0.5f});
    }
    showHandHint();
}

// The sponge takes the dust away; the restarted dust puffs keep time with its sound.
RubDef GamePlayScenceShoeaMaking::cleaning(Object object) {
    RubDef rubbing(board(object).dust, Rub::Remove, "sounds/sponge-cleaning.mp3");
    rubbing.onSound = [this] { dustParticles_->resetSystem(); };
    return rubbing;
}

// The spray can fades the worn object into the repainted one.
RubDef GamePlayScenceShoeaMaking::painting(Object object) {
    RubDef rubbing(board(object).target, Rub::Remove, "sounds/pen-sound.mp3");
    // One rub drives both pictures: the worn object fades out while the repainted one appears by
    // the same progress.
    rubbing.appearing = {board(object).repainted};
    return rubbing;
}

// Runs once the rubbing is complete. In contrast to releaseTool it passes no callback to sendHome,
// because the tool is not to wait for another pick-up: the beats in toolStep take it off the
// stage.
void GamePlayScenceShoeaMaking::putToolAway(int number) {
    if (number == 1) {
        dustParticles_->stopSystem();
        playEffect("sounds/when-dust-cleaning.mp3", false);
        tools_[0]->setAnchorPoint({0.5f, 1.0f});
    }
    sendHome(tools_[number - 1], kToolHome[number - 1]);
}

// The waiting loop, ended by pickUpTool, is started again from sendHome's callback and not at
// once, so that it begins when the tool is back in its place.
void GamePlayScenceShoeaMaking::releaseTool(int number) {
    hideHandHint();
    sendHome(tools_[number - 1], kToolHome[number - 1], [this, number] {
        mainTimeline()->play("workingItemAni" + std::to_string(number), true);
    });
}

// The order book, the shoe's nine pieces, the sponge, the spray can in two goes (the tool let go
// half way), the stone, then the bag the same way (its sponge in two goes), each as soon as a
// player can touch it.
std::string_view GamePlayScenceShoeaMaking::autoplaySteps() {
    // The first wait of 6 seconds falls while the order book is open, between 3 and 9.5. The waits
    // of 0.8 catch the stone before its first beat at 1 second, and the final 6.4 brings the bag's
    // total to 7.2, just past the level's end at 7.1.
    return R"(wait 6
shot shoe-order-book
step shoe piece 1
step shoe piece 2
step shoe piece 3
step shoe piece 4
step shoe piece 5
await shoe piece 6
shot shoe-puzzle
step shoe piece 6
step shoe piece 7
step shoe piece 8
step shoe piece 9
await shoe clean
shot shoe-dusty
step shoe clean
step shoe sponge
step shoe paint
letgo 120 shoe spray
shot shoe-half-painted
wait 0.4
step shoe spray
step shoe stone
wait 0.8
shot shoe-stone
step bag piece 1
step bag piece 2
step bag piece 3
step bag piece 4
step bag piece 5
step bag piece 6
await bag piece 7
shot bag-puzzle
step bag piece 7
step bag piece 8
step bag piece 9
step bag clean
letgo 120 bag sponge
shot bag-half-clean
wait 0.4
step bag sponge
step bag paint
step bag spray
step bag stone
wait 0.8
shot bag-stone
wait 6.4
)";
}
