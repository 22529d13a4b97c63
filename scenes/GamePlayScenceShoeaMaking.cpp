#include "scenes/GamePlayScenceShoeaMaking.h"

#include <string>

#include "eng/particle_system.h"
#include "eng/timeline.h"

namespace {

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
    loadBoard(Object::Shoe, "ShoesBg", "ShoesMakingBg.csb", "Shoes", "Shoes1");
    loadBoard(Object::Bag, "BagBg", "ShoesMakingBg2.csb", "bag1", "bag2");
}

void GamePlayScenceShoeaMaking::loadBoard(Object object, std::string_view name,
                                          std::string_view file, std::string_view target,
                                          std::string_view repainted) {
    Board& made = board(object);
    const std::string root(name);
    made.node = part(root);
    made.timeline = runPartTimeline(made.node, file);
    made.grid = part(root + "/grid");
    for (int number = 1; number <= kPieceCount; ++number) {
        made.pieces[number - 1] = part(root + "/grid/" + numbered("Puz", number));
    }
    made.target = part(root + "/" + std::string(target));
    made.dust = part(root + "/" + std::string(target) + "/dust");
    made.repainted = part(root + "/" + std::string(repainted));
}

void GamePlayScenceShoeaMaking::startIntro() {
    playEffect("sounds/Shoesbgstart.mp3", false);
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
          {2.0f, [this] { armFirstPiece(Object::Shoe); }}});
    runIdleLoop(girls_[0], girlTimelines_[0], 0.5f,
                {{0.5f, "BreathAni"}, {2.2f, "HandAni1"}, {3.2f, "HandAni2"}, {5.0f, ""}});
    runIdleLoop(girls_[1], girlTimelines_[1], 0.5f,
                {{1.0f, "BreathAni"}, {2.2f, "HandAni1"}, {7.0f, ""}});
}

void GamePlayScenceShoeaMaking::armFirstPiece(Object object) {
    board(object).timeline->play("PuzzAni1", true);
    state(object).pieceArmed[0] = true;
}

// The pieces, then the buttons, then the tools; for every number the shoe's flag comes before
// the bag's.
void GamePlayScenceShoeaMaking::onStepTouchBegan(eng::Vec2 point) {
    tapPiece(point);
    tapButton(point);
    tapTool(point);
}

void GamePlayScenceShoeaMaking::tapPiece(eng::Vec2 point) {
    for (int number = 1; number <= kPieceCount; ++number) {
        for (Object object : kObjects) {
            const Board& made = board(object);
            if (state(object).pieceArmed[number - 1] &&
                getChildRect(made.grid, made.pieces[number - 1]).containsPoint(point)) {
                playEffect(kSelection, false);
                pieceStep(object, number);
                return;
            }
        }
    }
}

void GamePlayScenceShoeaMaking::tapButton(eng::Vec2 point) {
    auto button = [this](Object object, int number) {
        return TapStep{&state(object).buttonArmed[number - 1], buttons_[number - 1],
                       [this, object, number] {
                           if (number == kButtonCount) {
                               stoneButtonStep(object);
                           } else {
                               toolButtonStep(object, number);
                           }
                       }};
    };
    firstHit(point,
             {button(Object::Shoe, 1), button(Object::Bag, 1), button(Object::Shoe, 2),
              button(Object::Bag, 2), button(Object::Shoe, 3), button(Object::Bag, 3)},
             kSelection);
}

void GamePlayScenceShoeaMaking::tapTool(eng::Vec2 point) {
    auto tool = [this](Object object, int number) {
        return TapStep{&state(object).toolArmed[number - 1], tools_[number - 1],
                       [this, object, number] { pickUpTool(object, number); }};
    };
    firstHit(point, {tool(Object::Shoe, 1), tool(Object::Bag, 1), tool(Object::Shoe, 2),
                     tool(Object::Bag, 2)});
}

void GamePlayScenceShoeaMaking::pieceStep(Object object, int number) {
    Board& made = board(object);
    state(object).pieceArmed[number - 1] = false;
    stopAtAndPlay(made.timeline, pieceFrame(number), "PuzzMove" + std::to_string(number), false);
    playEffect("sounds/pieces-joining.mp3", false);
    if (number < kPieceCount) {
        then({{1.0f, [this, object, number] {
                   explode();
                   board(object).timeline->play("PuzzAni" + std::to_string(number + 1), true);
                   state(object).pieceArmed[number] = true;
               }}});
        return;
    }
    then({{1.0f,
           [this, object] {
               explode();
               if (object == Object::Shoe) {
                   playEffect("sounds/when-done-puzzle.mp3", false);
               }
           }},
          {1.0f, [this, object] { board(object).timeline->play("ShoesOnTable", false); }},
          {1.5f, [this] { mainTimeline()->play("ButtonComing", false); }},
          {2.0f, [this, object] {
               mainTimeline()->play("ButtonAni1", true);
               state(object).buttonArmed[0] = true;
           }}});
}

// Buttons 1 and 2 bring their tool beside the object.
void GamePlayScenceShoeaMaking::toolButtonStep(Object object, int number) {
    static constexpr int kToolComingFrame[kToolCount] = {340, 500};
    const std::string tool = std::to_string(number);
    state(object).buttonArmed[number - 1] = false;
    stopAtAndPlay(mainTimeline(), kToolComingFrame[number - 1], "workingItemComing" + tool, false);
    then({{1.0f, [this, object, number, tool] {
               mainTimeline()->play("workingItemAni" + tool, true);
               state(object).toolArmed[number - 1] = true;
           }}});
}

// The stone finishes the object: the shoe goes and the bag's board comes; the bag ends the
// scene.
void GamePlayScenceShoeaMaking::stoneButtonStep(Object object) {
    state(object).buttonArmed[2] = false;
    stopAtAndPlay(mainTimeline(), 500, "MoveStone", false);
    board(object).timeline->play("ShowShoesStone", false);
    playEffect(kDecoration, false);
    if (object == Object::Bag) {
        then({{1.0f,
               [this] {
                   playEffect("sounds/bag-done.mp3", false);
                   explode();
               }},
              {1.0f, [this] { mainTimeline()->play("ButtonOutAndShoesOut", false); }},
              {1.0f, [this] { tickStage(false); }},
              {4.1f, [this] { levelCompleteStage(); }}});
        return;
    }
    then({{1.0f,
           [this] {
               playEffect("sounds/shoes-done.mp3", false);
               explode();
           }},
          {1.0f, [this] { mainTimeline()->play("ButtonOutAndShoesOut", false); }},
          {1.0f, [this] { moveTo(girls_[0], kGirl1Away, 1.0f); }},
          {1.0f,
           [this] {
               moveTo(girls_[1], kGirl2AtCounter, 1.0f);
               board(Object::Shoe).node->setVisible(false);
               stopAt(mainTimeline(), 250);
           }},
          {1.2f, [this] { board(Object::Bag).timeline->play("puzzleBgCome", false); }},
          {2.0f, [this] { armFirstPiece(Object::Bag); }}});
}

// --- the tools --------------------------------------------------------------------------------

void GamePlayScenceShoeaMaking::pickUpTool(Object object, int number) {
    eng::Node* item = tools_[number - 1];
    stopAt(mainTimeline(), kToolInHandFrame[number - 1]);
    pickUp(item);
    if (number == 1) {
        item->setAnchorPoint({0.5f, 0.5f});
    }
    showHandHint();
    state(object).toolDragging[number - 1] = true;
}

void GamePlayScenceShoeaMaking::onStepTouchMoved(eng::Vec2 point) {
    for (Object object : kObjects) {
        for (int number = 1; number <= kToolCount; ++number) {
            if (state(object).toolDragging[number - 1]) {
                dragTo(tools_[number - 1], point);
                rubWithTool(object, number);
            }
        }
    }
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
    rubbing.appearing = {board(object).repainted};
    return rubbing;
}

// A rub counts only while the tool's box overlaps the object's.
void GamePlayScenceShoeaMaking::rubWithTool(Object object, int number) {
    if (!overlaps(tools_[number - 1], board(object).target)) {
        return;
    }
    hideHandHint();
    const RubDef rubbing = number == 1 ? cleaning(object) : painting(object);
    int32_t& count = state(object).rubCount[number - 1];
    if (!rub(rubbing, count)) {
        return;
    }
    finishRub(rubbing, count);
    if (number == 1) {
        dustParticles_->stopSystem();
        playEffect("sounds/when-dust-cleaning.mp3", false);
        tools_[0]->setAnchorPoint({0.5f, 1.0f});
    }
    putToolAway(object, number);
}

// The finished tool goes home and sinks away; the next button is armed.
void GamePlayScenceShoeaMaking::putToolAway(Object object, int number) {
    const std::string tool = std::to_string(number);
    state(object).toolArmed[number - 1] = false;
    state(object).toolDragging[number - 1] = false;
    sendHome(tools_[number - 1], kToolHome[number - 1]);
    then(
        {{kDropBackSeconds, [this, tool] { mainTimeline()->play("workingItemOut" + tool, false); }},
         {1.0f, [this, object, number] {
              explode();
              state(object).buttonArmed[number] = true;
              mainTimeline()->play("ButtonAni" + std::to_string(number + 1), true);
          }}});
}

void GamePlayScenceShoeaMaking::onStepTouchEnded() {
    for (Object object : kObjects) {
        for (int number = 1; number <= kToolCount; ++number) {
            if (state(object).toolDragging[number - 1]) {
                releaseTool(object, number);
            }
        }
    }
}

// The object keeps the opacities it has reached and the count goes on at the next pick-up.
void GamePlayScenceShoeaMaking::releaseTool(Object object, int number) {
    state(object).toolDragging[number - 1] = false;
    hideHandHint();
    sendHome(tools_[number - 1], kToolHome[number - 1], [this, number] {
        mainTimeline()->play("workingItemAni" + std::to_string(number), true);
    });
}

// The order book, the shoe's nine pieces, the sponge rubbed from dust opacity 255 to 20 (236
// counted moves), the spray can in two goes (the tool let go half way), the stone, then the bag
// the same way, each as soon as its step is armed.
std::string_view GamePlayScenceShoeaMaking::autoplaySteps() {
    return R"(wait 6
shot shoe-order-book
wait 6.8
tapnode ShoesBg/grid/Puz1
wait 1.1
tapnode ShoesBg/grid/Puz2
wait 1.1
tapnode ShoesBg/grid/Puz3
wait 1.1
tapnode ShoesBg/grid/Puz4
wait 1.1
tapnode ShoesBg/grid/Puz5
wait 0.95
shot shoe-puzzle
wait 0.15
tapnode ShoesBg/grid/Puz6
wait 1.1
tapnode ShoesBg/grid/Puz7
wait 1.1
tapnode ShoesBg/grid/Puz8
wait 1.1
tapnode ShoesBg/grid/Puz9
wait 5.6
shot shoe-dusty
tapnode btn1
wait 1.1
rub WorkingItem1 ShoesBg/Shoes 240
wait 1.3
tapnode btn2
wait 1.1
rub WorkingItem2 ShoesBg/Shoes 120
shot shoe-half-painted
wait 0.4
rub WorkingItem2 ShoesBg/Shoes 130
wait 1.3
tapnode btn3
wait 0.8
shot shoe-stone
wait 6.5
tapnode BagBg/grid/Puz1
wait 1.1
tapnode BagBg/grid/Puz2
wait 1.1
tapnode BagBg/grid/Puz3
wait 1.1
tapnode BagBg/grid/Puz4
wait 1.1
tapnode BagBg/grid/Puz5
wait 1.1
tapnode BagBg/grid/Puz6
wait 0.95
shot bag-puzzle
wait 0.15
tapnode BagBg/grid/Puz7
wait 1.1
tapnode BagBg/grid/Puz8
wait 1.1
tapnode BagBg/grid/Puz9
wait 5.6
tapnode btn1
wait 1.1
rub WorkingItem1 BagBg/bag1 120
shot bag-half-clean
wait 0.4
rub WorkingItem1 BagBg/bag1 130
wait 1.3
tapnode btn2
wait 1.1
rub WorkingItem2 BagBg/bag1 240
wait 1.3
tapnode btn3
wait 0.8
shot bag-stone
wait 6.4
)";
}
