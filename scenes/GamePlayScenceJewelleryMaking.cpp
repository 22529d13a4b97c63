/*
 * Builds the jewellery scene as a chain of named steps, each of which lists in its arms the step
 * that follows it; only the first hammer is armed directly, at the end of the intro. The necklace
 * and the bracelet share one panel, its buttons and its cloth, so the panel's timeline is brought
 * back to its first state between them, while the ring and the earrings each have a board of their
 * own. A rub's progress is a move count passed in by reference, and partDone_ remembers which
 * parts of a panel piece already shine.
 */
#include "scenes/GamePlayScenceJewelleryMaking.h"

#include <string>

#include "eng/timeline.h"

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kHammerUse = "sounds/when-hammer-use.mp3";
constexpr const char* kDiamondApply = "sounds/jawellarapply.mp3";
constexpr const char* kDecoration = "sounds/jewdecoration-apply.mp3";
constexpr eng::Vec2 kGirl1Away{1150, 326.53f};
constexpr eng::Vec2 kGirl2AtCounter{858.66f, 324.97f};
// The hammer and the nozzle both work this long before the panel moves on to its next button
// animation.
constexpr float kToolWorkSeconds = 7.0f;

// Each panel piece's steps: hammer, nozzle, cloth button, cloth, diamond.
constexpr std::string_view kPanelSteps[2][5] = {
    {"necklace hammer", "necklace nozzle", "necklace cloth button", "necklace cloth",
     "necklace diamond"},
    {"bracelet hammer", "bracelet nozzle", "bracelet cloth button", "bracelet cloth",
     "bracelet diamond"}};
// These are the column numbers of kPanelSteps, from kHammer = 0 to kDiamond = 4, and the rows are
// kNecklace and kBracelet. The order must stay the same in both, or a step gets another step's
// name and the chain of arms breaks.
enum PanelStep { kHammer, kNozzle, kClothButton, kCloth, kDiamond };
// Each board's steps: brush button, brush, diamond.
constexpr std::string_view kBoardSteps[2][3] = {
    {"ring brush button", "ring brush", "ring diamond"},
    {"earrings brush button", "earrings brush", "earrings diamond"}};
// The columns of kBoardSteps; row 0 is the ring and row 1 the earrings, as in boards_. The diamond
// needs its own name here because it is column 2, while kDiamond in the same namespace is 4.
enum BoardStep { kBrushButton, kBrush, kBoardDiamond };

}  // namespace

void GamePlayScenceJewelleryMaking::loadParts() {
    loadHandHint("Hand", "HandAni1.csb");
    loadGirls(girls_, girlTimelines_);
    for (eng::Node* girl : girls_) {
        addPupil(girl, "Main/faceBone/lenBone/len");
    }
    // The part count, 2 here and 3 for the bracelet, must not exceed kMaxParts, the size of the
    // arrays that loadPiece fills.
    loadPiece(pieces_[kNecklace], "NeckleBG", "JewalryNeckleMaking.csb", 2, "Shade", "ClourShad",
              "dummy");
    loadPiece(pieces_[kBracelet], "BarseltBg", "JewalryBaresltMaking.csb", 3, "black", "Glod",
              "dumBar");
    panelTimeline_ = loadPart("NeckButtonBg", "JewalruNeckleBtn.csb");
    for (int number = 1; number <= kPanelButtonCount; ++number) {
        panelButtons_[number - 1] = part("NeckButtonBg/" + numbered("btn", number));
    }
    cloth_ = part("NeckButtonBg/WorkingItem1");
    loadBoard(Jewel::Ring, "RingBg", "JewalryRingMaking.csb", "stand1", "stand2", "stand1");
    loadBoard(Jewel::Earrings, "EarRing", "JewalryEarRingMaking.csb", "stand/Ear1", "stand/Ear2",
              "Dummy");
    // Must stay last: the steps copy node pointers such as panelButtons_[0], cloth_ and each
    // board's brush when they are built, so a part loaded afterwards would leave its step with a
    // null target.
    addSteps();
}

// Fills one panel piece from the layout, where parts are numbered from 1 while the arrays count
// from 0. The dull and shining layers are found under the piece's own "stand" node, but the areas
// are looked up by their stem alone, so two pieces must not use the same area stem.
void GamePlayScenceJewelleryMaking::loadPiece(Piece& piece, std::string_view name,
                                              std::string_view file, int partCount,
                                              std::string_view dullStem,
                                              std::string_view shiningStem,
                                              std::string_view areaStem) {
    const std::string stand = std::string(name) + "/stand/";
    piece.node = part(name);
    piece.timeline = runPartTimeline(piece.node, file);
    piece.partCount = partCount;
    for (int k = 1; k <= partCount; ++k) {
        piece.dull[k - 1] = part(stand + numbered(dullStem, k));
        piece.shining[k - 1] = part(stand + numbered(shiningStem, k));
        piece.area[k - 1] = part(numbered(areaStem, k));
    }
}

// Here every node, the rubbed area included, is found under the board's own name, so both boards
// can use the same names for their buttons and brush. The ring passes "stand1" as both its old
// colour and its area: the overlap is tested against the very layer that is rubbed away. The
// earrings have a separate area node.
void GamePlayScenceJewelleryMaking::loadBoard(Jewel jewel, std::string_view name,
                                              std::string_view file, std::string_view oldColour,
                                              std::string_view newColour, std::string_view area) {
    const std::string root = std::string(name) + "/";
    Board& made = board(jewel);
    made.node = part(name);
    made.timeline = runPartTimeline(made.node, file);
    for (int number = 1; number <= kBoardButtonCount; ++number) {
        made.buttons[number - 1] = part(root + numbered("btn", number));
    }
    made.oldColour = part(root + std::string(oldColour));
    made.newColour = part(root + std::string(newColour));
    made.area = part(root + std::string(area));
    made.brush = part(root + "brush");
    made.paint = part(root + "brush/Paint");
}

void GamePlayScenceJewelleryMaking::startIntro() {
    // The beats run one after another, so the first hammer is armed 3 + 8 + 1 + 2 = 14 seconds in,
    // when the panel's buttons have arrived and begun their loop.
    then({{3.0f,
           [this] {
               playEffect("sounds/JewOpepopups.mp3", false);
               openBookTimeline()->play("BookComing", false);
           }},
          {8.0f, [this] { necklace().timeline->play("NeckleComing", false); }},
          {1.0f, [this] { panelTimeline_->play("ButtonComing", false); }},
          {2.0f, [this] {
               panelTimeline_->play("ButtonAni1", true);
               arm(kPanelSteps[kNecklace][kHammer]);
           }}});
    runIdleLoop(girls_[0], girlTimelines_[0], 0.5f,
                {{0.5f, "BreathAni"}, {2.2f, "HandAni1"}, {3.2f, "HandAni2"}, {5.0f, ""}});
    runIdleLoop(girls_[1], girlTimelines_[1], 0.5f,
                {{1.0f, "BreathAni"}, {2.2f, "HandAni1"}, {7.0f, ""}});
}

// --- the steps --------------------------------------------------------------------------------

void GamePlayScenceJewelleryMaking::addSteps() {
    // The steps are listed in playing order, but the way from one to the next is set by the names
    // in their arms. Adding or moving a step therefore means changing the arms of the step before
    // it as well.
    std::vector<Step> steps;
    addPanelSteps(kNecklace, steps);
    addPanelSteps(kBracelet, steps);
    addBoardSteps(Jewel::Ring, steps);
    addBoardSteps(Jewel::Earrings, steps);
    setSteps(std::move(steps));
}

// --- the panel --------------------------------------------------------------------------------

void GamePlayScenceJewelleryMaking::addPanelSteps(int piece, std::vector<Step>& steps) {
    // Both pieces get these five steps on the same targets: panelButtons_[0], for example, serves
    // "necklace hammer" and "bracelet hammer". Which of the two a touch starts depends on which
    // name is armed.
    steps.push_back(hammerStep(piece));
    steps.push_back(nozzleStep(piece));
    steps.push_back(clothButtonStep(piece));
    steps.push_back(clothStep(piece));
    steps.push_back(diamondStep(piece));
}

// The work starts the tool on the piece's own timeline while the shared panel is held still; the
// beat seven seconds later ends the noise and starts the panel's loop for the next button.
Step GamePlayScenceJewelleryMaking::hammerStep(int piece) {
    return {.name = kPanelSteps[piece][kHammer],
            .target = panelButtons_[0],
            .sound = kSelection,
            .work =
                [this, piece] {
                    stopAt(panelTimeline_, 100);
                    pieces_[piece].timeline->play("HammerWorking", false);
                    // This sound loops, so it goes on until the stopAllEffect() in the beat below;
                    // without that call the hammering would carry on into the nozzle step.
                    playEffect("sounds/hammer.mp3", true);
                },
            .then = {{kToolWorkSeconds,
                      [this, piece] {
                          stopAllEffect();
                          explode();
                          panelTimeline_->play("ButtonAni2", true);
                          // The same sound is played once for each piece, but at different points:
                          // after the hammer for the bracelet, after the nozzle for the necklace
                          // (see nozzleStep).
                          if (piece == kBracelet) {
                              playEffect(kHammerUse, false);
                          }
                      }}},
            .arms = {kPanelSteps[piece][kNozzle]}};
}

// Works like hammerStep, except that its two sounds start together and neither loops, so the beat
// has nothing to stop.
Step GamePlayScenceJewelleryMaking::nozzleStep(int piece) {
    return {.name = kPanelSteps[piece][kNozzle],
            .target = panelButtons_[1],
            .sound = kSelection,
            .work =
                [this, piece] {
                    stopAt(panelTimeline_, 140);
                    pieces_[piece].timeline->play("NuzleWorking", false);
                    playEffect("sounds/epairing-2nd-item.mp3", false);
                    playEffect("sounds/2nd-accesory-working.mp3", false);
                },
            .then = {{kToolWorkSeconds,
                      [this, piece] {
                          explode();
                          panelTimeline_->play("ButtonAni3", true);
                          if (piece == kNecklace) {
                              playEffect(kHammerUse, false);
                          }
                      }}},
            .arms = {kPanelSteps[piece][kClothButton]}};
}

// Only the panel moves here, bringing in the cloth; the piece itself is untouched. The loop
// started a second later is the one that pickUpCloth() stops and releaseCloth() starts again.
Step GamePlayScenceJewelleryMaking::clothButtonStep(int piece) {
    return {.name = kPanelSteps[piece][kClothButton],
            .target = panelButtons_[2],
            .sound = kSelection,
            .work = [this] { stopAtAndPlay(panelTimeline_, 180, "workingItemComing", false); },
            .then = {{1.0f, [this] { panelTimeline_->play("workingItemAni", true); }}},
            .arms = {kPanelSteps[piece][kCloth]}};
}

// One spot, the middle part's area, rubs every part that the cloth overlaps there.
Step GamePlayScenceJewelleryMaking::clothStep(int piece) {
    // area[1] exists for both pieces: it is the second of the necklace's two and the middle one of
    // the bracelet's three. The rub ends only when polish() returns true; a cloth let go before
    // that goes through releaseCloth() and can be picked up again. The first beat waits
    // kDropBackSeconds, so that the cloth is sent home before the panel's timeline takes it out.
    return {.name = kPanelSteps[piece][kCloth],
            .gesture = Gesture::Rub,
            .target = cloth_,
            .work = [this] { pickUpCloth(); },
            .over = pieces_[piece].area[1],
            .rubMove = [this, piece](int& moves) { return polish(piece, moves); },
            .done = [this] { putClothAway(); },
            .letGo = [this] { releaseCloth(); },
            .then = {{kDropBackSeconds, [this] { panelTimeline_->play("workingItemOut", false); }},
                     {1.0f, [this] { panelTimeline_->play("ButtonAni4", true); }}},
            .arms = {kPanelSteps[piece][kDiamond]}};
}

// The diamond finishes the piece: after the necklace the bracelet comes to the same panel,
// after the bracelet the ring's board.
Step GamePlayScenceJewelleryMaking::diamondStep(int piece) {
    const bool isNecklace = piece == kNecklace;
    return {.name = kPanelSteps[piece][kDiamond],
            .target = panelButtons_[3],
            .sound = kSelection,
            .work =
                [this, piece] {
                    stopAtAndPlay(panelTimeline_, 350, "DiamondMove", false);
                    pieces_[piece].timeline->play("ShowDiamond", false);
                    playEffect(kDiamondApply, false);
                },
            .then = isNecklace ? necklaceDoneBeats() : braceletDoneBeats(),
            .arms = {isNecklace ? kPanelSteps[kBracelet][kHammer] : kBoardSteps[0][kBrushButton]}};
}

// Clears the necklace away and brings the panel back to the state in which startIntro() left it,
// with ButtonAni1 looping, so that the bracelet's hammer finds the same buttons. The beats take 1
// + 1 + 1 + 1 + 2 = 6 seconds.
std::vector<GamePlayScene::Beat> GamePlayScenceJewelleryMaking::necklaceDoneBeats() {
    return {{1.0f,
             [this] {
                 playEffect(kDecoration, false);
                 explode();
             }},
            {1.0f,
             [this] {
                 panelTimeline_->play("ButtonOut1", false);
                 necklace().timeline->play("RemoveNeckle", false);
             }},
            {1.0f,
             [this] {
                 explode();
                 // The pieces and boards use the same animation names, so it is the timeline and
                 // not the name that decides what comes in: this "NeckleComing" brings the
                 // bracelet.
                 bracelet().timeline->play("NeckleComing", false);
             }},
            {1.0f, [this] { panelTimeline_->play("ButtonComing", false); }},
            {2.0f, [this] { panelTimeline_->play("ButtonAni1", true); }}};
}

std::vector<GamePlayScene::Beat> GamePlayScenceJewelleryMaking::braceletDoneBeats() {
    return {{1.0f,
             [this] {
                 playEffect(kDecoration, false);
                 explode();
             }},
            {1.0f,
             [this] {
                 panelTimeline_->play("ButtonOut1", false);
                 bracelet().timeline->play("RemoveNeckle", false);
                 moveTo(girls_[0], kGirl1Away, 1.0f);
             }},
            {1.5f,
             [this] {
                 moveTo(girls_[1], kGirl2AtCounter, 1.0f);
                 ring().timeline->play("NeckleComing", false);
             }},
            {1.0f, [this] { ring().timeline->play("ButtonComing", false); }},
            {1.0f, [this] { ring().timeline->play("btnAni1", true); }}};
}

// --- the polishing cloth ----------------------------------------------------------------------

void GamePlayScenceJewelleryMaking::pickUpCloth() {
    // The panel's timeline is stopped before the cloth is picked up, because its running loop
    // would otherwise go on animating the cloth while the player drags it.
    stopAt(panelTimeline_, 270);
    pickUp(cloth_);
    showHandHint();
}

// Every part whose area the cloth overlaps is rubbed, several in one move, all on one count; a
// part stays done once it shines, and the piece is finished in the move that finishes its last
// part.
bool GamePlayScenceJewelleryMaking::polish(int pieceIndex, int& moves) {
    const Piece& piece = pieces_[pieceIndex];
    // This points into a member, so parts finished before the cloth was let go still count when it
    // is picked up again.
    bool* done = partDone_[pieceIndex];
    // Stays true only if every part is done, whether or not the cloth is over it in this move.
    // With the bracelet at done, not done, done the result is false and the rubbing goes on.
    bool allDone = true;
    for (int k = 0; k < piece.partCount; ++k) {
        if (overlaps(cloth_, piece.area[k])) {
            hideHandHint();
            RubDef shine(piece.dull[k], Rub::Remove, "sounds/towel-cleaning.mp3");
            shine.appearing = {piece.shining[k]};
            if (rub(shine, moves)) {
                stopAllEffect();
                settleRub(shine);
                done[k] = true;
            }
        }
        allDone = allDone && done[k];
    }
    // The count belongs to the caller and is shared by the parts, so it is cleared only with the
    // last of them; a part that finishes earlier leaves it running for the others.
    if (allDone) {
        moves = 0;
    }
    return allDone;
}

// Runs when polish() has finished the piece. The effects are stopped before the closing sound is
// played, as the other order would cut that sound off. No loop is started again on arrival, unlike
// in releaseCloth(), because the step's own beats take the cloth out.
void GamePlayScenceJewelleryMaking::putClothAway() {
    explode();
    stopAllEffect();
    playEffect("sounds/jewllery-cleaning-done.mp3", false);
    sendHome(cloth_, kClothHome);
}

// Runs when the cloth is let go too early. Its loop starts again only in the callback, once the
// cloth is home; started sooner, it would compete with the movement back.
void GamePlayScenceJewelleryMaking::releaseCloth() {
    hideHandHint();
    sendHome(cloth_, kClothHome, [this] { panelTimeline_->play("workingItemAni", true); });
}

// --- the boards -------------------------------------------------------------------------------

void GamePlayScenceJewelleryMaking::addBoardSteps(Jewel jewel, std::vector<Step>& steps) {
    // The same test as in board(), so that the names and the board belong to the same jewel. The
    // lambdas below capture only the jewel and look the board up when they run.
    const std::string_view* names = kBoardSteps[jewel == Jewel::Ring ? 0 : 1];
    const Board& made = board(jewel);
    steps.push_back(
        {.name = names[kBrushButton],
         .target = made.buttons[0],
         .sound = kSelection,
         .work = [this, jewel] { stopAtAndPlay(board(jewel).timeline, 120, "BrushComing", false); },
         .then = {{1.2f, [this, jewel] { board(jewel).timeline->play("BrushAni", true); }}},
         .arms = {names[kBrush]}});
    steps.push_back(brushStep(jewel));
    steps.push_back({.name = names[kBoardDiamond],
                     .target = made.buttons[1],
                     .sound = kSelection,
                     .work =
                         [this, jewel] {
                             stopAtAndPlay(board(jewel).timeline, 280, "DiamondMove", false);
                             playEffect(kDiamondApply, false);
                         },
                     .then = boardDoneBeats(jewel)});
    // The ring's diamond leads on to the earrings' brush button, while the earrings' diamond is
    // the last step and arms nothing. This relies on the diamond being the step pushed last, just
    // above.
    if (jewel == Jewel::Ring) {
        steps.back().arms = {kBoardSteps[1][kBrushButton]};
    }
}

// The counterpart of clothStep() for a single area: paint() decides when the rub is over. The
// burst comes with the beat after the brush has been sent home, not in done as it does for the
// cloth.
Step GamePlayScenceJewelleryMaking::brushStep(Jewel jewel) {
    const std::string_view* names = kBoardSteps[jewel == Jewel::Ring ? 0 : 1];
    return {.name = names[kBrush],
            .gesture = Gesture::Rub,
            .target = board(jewel).brush,
            .work = [this, jewel] { pickUpBrush(jewel); },
            .over = board(jewel).area,
            .rubMove = [this, jewel](int& moves) { return paint(jewel, moves); },
            .done = [this, jewel] { putBrushAway(jewel); },
            .letGo = [this, jewel] { releaseBrush(jewel); },
            .then = {{kDropBackSeconds,
                      [this, jewel] {
                          explode();
                          board(jewel).timeline->play("BrushOut", false);
                      }},
                     {1.0f, [this, jewel] { board(jewel).timeline->play("btnAni2", true); }}},
            .arms = {names[kBoardDiamond]}};
}

std::vector<GamePlayScene::Beat> GamePlayScenceJewelleryMaking::boardDoneBeats(Jewel jewel) {
    auto shine = [this] {
        playEffect(kDecoration, false);
        explode();
    };
    // The scene ends here: the book ticks 1 + 4 = 5 seconds after the diamond and the level is
    // completed at 9.1 seconds. The last two waits of the autoplay script, 0.8 + 8.4 = 9.2
    // seconds, just cover this.
    if (jewel == Jewel::Earrings) {
        return {{1.0f, shine}, {4.0f, [this] { tickStage(false); }}, {4.1f, [this] {
                                                                          levelCompleteStage();
                                                                      }}};
    }
    // Replaces the ring's board with the earrings' one, 1 + 2 + 2 + 1 + 1 = 7 seconds in all,
    // ending in the button loop that the earrings' brush button stops.
    return {{1.0f, shine},
            {2.0f, [this] { ring().timeline->play("ButtonOut", false); }},
            {2.0f, [this] { earrings().timeline->play("NeckleComing", false); }},
            {1.0f, [this] { earrings().timeline->play("ButtonComing", false); }},
            {1.0f, [this] { earrings().timeline->play("btnAni1", true); }}};
}

void GamePlayScenceJewelleryMaking::pickUpBrush(Jewel jewel) {
    Board& made = board(jewel);
    stopAt(made.timeline, 200);
    pickUp(made.brush);
    // The brush is held by its middle only while it is dragged. Both putBrushAway() and
    // releaseBrush() set the anchor back to {0, 0} before sending it to kBrushHome, or it would
    // come to rest shifted by half its size.
    made.brush->setAnchorPoint({0.5f, 0.5f});
    showHandHint();
}

// Only the ring's brush starts its count again when done: the earrings' stays where it got to.
bool GamePlayScenceJewelleryMaking::paint(Jewel jewel, int& moves) {
    Board& made = board(jewel);
    // A move away from the area changes nothing: it is not counted, and the hand hint stays until
    // the brush first touches the piece.
    if (!overlaps(made.brush, made.area)) {
        return false;
    }
    hideHandHint();
    RubDef colour(made.oldColour, Rub::Remove, "sounds/paint-brush.mp3");
    colour.appearing = {made.newColour};
    // The paint on the brush shows from the rub's sound onwards and is hidden again when the
    // colour is finished or the brush is let go. The captured reference is to a member board, so
    // it outlives this call.
    colour.onSound = [&made] { made.paint->setVisible(true); };
    if (!rub(colour, moves)) {
        return false;
    }
    made.paint->setVisible(false);
    if (jewel == Jewel::Ring) {
        finishRub(colour, moves);
    } else {
        settleRub(colour);
    }
    return true;
}

// Needs no change to the paint, which paint() hid when it finished the colour; releaseBrush()
// interrupts the rub and has to hide it itself.
void GamePlayScenceJewelleryMaking::putBrushAway(Jewel jewel) {
    Board& made = board(jewel);
    made.brush->setAnchorPoint({0, 0});
    sendHome(made.brush, kBrushHome);
}

void GamePlayScenceJewelleryMaking::releaseBrush(Jewel jewel) {
    Board& made = board(jewel);
    made.paint->setVisible(false);
    hideHandHint();
    made.brush->setAnchorPoint({0, 0});
    sendHome(made.brush, kBrushHome,
             [this, jewel] { board(jewel).timeline->play("BrushAni", true); });
}

// The necklace (hammer, nozzle, the cloth over both parts at once in two goes, the diamond), the
// bracelet the same way in one go, the ring's brush and diamond, the earrings' brush in two goes
// and diamond, each as soon as a player can touch it.
std::string_view GamePlayScenceJewelleryMaking::autoplaySteps() {
    // The step names are plain text here and must match kPanelSteps and kBoardSteps exactly, which
    // the compiler can't check. The two "letgo" lines drop the cloth and the brush part way, so
    // that releaseCloth() and releaseBrush() are played as well.
    return R"(await necklace hammer
shot necklace-panel
step necklace hammer
wait 3
shot necklace-hammer
step necklace nozzle
step necklace cloth button
letgo 120 necklace cloth
shot necklace-polishing
wait 0.4
step necklace cloth
step necklace diamond
wait 0.8
shot necklace-diamond
step bracelet hammer
step bracelet nozzle
wait 3
shot bracelet-nozzle
step bracelet cloth button
step bracelet cloth
step bracelet diamond
step ring brush button
step ring brush
step ring diamond
wait 0.8
shot ring-diamond
step earrings brush button
letgo 120 earrings brush
shot earrings-colour
wait 0.4
step earrings brush
step earrings diamond
wait 0.8
shot earrings-diamond
wait 8.4
)";
}
