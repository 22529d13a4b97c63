/*
 * Takes four pieces through the workshop in a fixed order. The necklace and the bracelet share one
 * panel of four buttons, and jewelPass tells which of them it works on; the ring and the earrings
 * have boards of their own with two buttons and a brush. A button step clears its flag, plays its
 * work and arms what follows through timed beats. The cloth and the brushes are dragged instead:
 * their moves are fed to rub(), which fades the old look out and the new one in, and they share
 * rubCount across pieces.
 */
#include "scenes/GamePlayScenceJewelleryMaking.h"

#include <string>

#include "eng/timeline.h"

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kHammerUse = "sounds/when-hammer-use.mp3";
constexpr const char* kDiamondApply = "sounds/jawellarapply.mp3";
constexpr const char* kDecoration = "sounds/jewdecoration-apply.mp3";
// Girl 1 is sent here once the bracelet is done, which frees the counter for girl 2.
constexpr eng::Vec2 kGirl1Away{1150, 326.53f};
constexpr eng::Vec2 kGirl2AtCounter{858.66f, 324.97f};
// How long the hammer and the nozzle each work before the next button is armed.
constexpr float kToolWorkSeconds = 7.0f;

}  // namespace

void GamePlayScenceJewelleryMaking::loadParts() {
    loadHandHint("Hand", "HandAni1.csb");
    loadGirls(girls_, girlTimelines_);
    for (eng::Node* girl : girls_) {
        addPupil(girl, "Main/faceBone/lenBone/len");
    }
    // The number is the count of parts to polish, two for the necklace and three for the bracelet.
    // It must fit the arrays in Piece and the flags passed last.
    loadPiece(pieces_[0], "NeckleBG", "JewalryNeckleMaking.csb", 2, "Shade", "ClourShad", "dummy",
              partDone.necklace);
    loadPiece(pieces_[1], "BarseltBg", "JewalryBaresltMaking.csb", 3, "black", "Glod", "dumBar",
              partDone.bracelet);
    panelTimeline_ = loadPart("NeckButtonBg", "JewalruNeckleBtn.csb");
    for (int number = 1; number <= kPanelButtonCount; ++number) {
        panelButtons_[number - 1] = part("NeckButtonBg/" + numbered("btn", number));
    }
    cloth_ = part("NeckButtonBg/WorkingItem1");
    // The ring's old-colour node is also the area its brush must touch; the earrings have a
    // separate area node.
    loadBoard(Jewel::Ring, "RingBg", "JewalryRingMaking.csb", "stand1", "stand2", "stand1");
    loadBoard(Jewel::Earrings, "EarRing", "JewalryEarRingMaking.csb", "stand/Ear1", "stand/Ear2",
              "Dummy");
}

// Fills a piece from its name stems. For the necklace, part 1 gives "NeckleBG/stand/Shade1" for
// the dull layer and "NeckleBG/stand/ClourShad1" for the shining one. The piece keeps a pointer to
// the scene's done flags, not a copy, so polishing writes straight into them.
void GamePlayScenceJewelleryMaking::loadPiece(Piece& piece, std::string_view name,
                                              std::string_view file, int partCount,
                                              std::string_view dullStem,
                                              std::string_view shiningStem,
                                              std::string_view areaStem, bool* done) {
    const std::string stand = std::string(name) + "/stand/";
    piece.node = part(name);
    piece.timeline = runPartTimeline(piece.node, file);
    piece.partCount = partCount;
    piece.done = done;
    for (int k = 1; k <= partCount; ++k) {
        piece.dull[k - 1] = part(stand + numbered(dullStem, k));
        piece.shining[k - 1] = part(stand + numbered(shiningStem, k));
        // The contact areas are looked up by their bare name, such as "dummy1", without the
        // piece's path. The stems must therefore differ between pieces.
        piece.area[k - 1] = part(numbered(areaStem, k));
    }
}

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
    // The board points at the scene's own flags for its jewel. The touch code can then treat both
    // boards alike, while the flags stay in one place.
    const bool isRing = jewel == Jewel::Ring;
    // Index 0 is the brush button and index 1 the diamond button.
    made.buttonArmed = isRing ? ringButtonArmed : earringButtonArmed;
    made.brushArmed = isRing ? &brushArmed.ring : &brushArmed.earrings;
    made.brushDragging = isRing ? &brushDragging.ring : &brushDragging.earrings;
}

void GamePlayScenceJewelleryMaking::startIntro() {
    // The delays add up to 3.0 + 8.0 + 1.0 + 2.0 = 14 seconds before the first button works.
    // jewelPass is set in that same beat, so the steps the button starts find the necklace.
    then({{3.0f,
           [this] {
               playEffect("sounds/JewOpepopups.mp3", false);
               openBookTimeline()->play("BookComing", false);
           }},
          {8.0f, [this] { necklace().timeline->play("NeckleComing", false); }},
          {1.0f, [this] { panelTimeline_->play("ButtonComing", false); }},
          {2.0f, [this] {
               panelTimeline_->play("ButtonAni1", true);
               panelButtonArmed[0] = true;
               jewelPass = 1;
           }}});
    runIdleLoop(girls_[0], girlTimelines_[0], 0.5f,
                {{0.5f, "BreathAni"}, {2.2f, "HandAni1"}, {3.2f, "HandAni2"}, {5.0f, ""}});
    runIdleLoop(girls_[1], girlTimelines_[1], 0.5f,
                {{1.0f, "BreathAni"}, {2.2f, "HandAni1"}, {7.0f, ""}});
}

// The panel's buttons, the cloth, the boards' buttons (the ring's before the earrings'), then
// the brushes.
void GamePlayScenceJewelleryMaking::onStepTouchBegan(eng::Vec2 point) {
    // The groups below are tried one after another, without a return between them. A step that
    // arms the cloth or a brush does so a second or more later, so the tap on its button cannot
    // also pick the tool up.
    firstHit(point,
             {{&panelButtonArmed[0], panelButtons_[0], [this] { hammerStep(); }},
              {&panelButtonArmed[1], panelButtons_[1], [this] { nozzleStep(); }},
              {&panelButtonArmed[2], panelButtons_[2], [this] { clothButtonStep(); }},
              {&panelButtonArmed[3], panelButtons_[3], [this] { diamondStep(); }}},
             kSelection);
    // The cloth stays armed until the whole piece shines, so it can be picked up as often as
    // needed.
    if (clothArmed && hits(cloth_, point)) {
        pickUpCloth();
    }
    Board& ringBoard = board(Jewel::Ring);
    Board& earringBoard = board(Jewel::Earrings);
    firstHit(point,
             {{&ringBoard.buttonArmed[0], ringBoard.buttons[0],
               [this] { brushButtonStep(Jewel::Ring); }},
              {&earringBoard.buttonArmed[0], earringBoard.buttons[0],
               [this] { brushButtonStep(Jewel::Earrings); }},
              {&ringBoard.buttonArmed[1], ringBoard.buttons[1],
               [this] { boardDiamondStep(Jewel::Ring); }},
              {&earringBoard.buttonArmed[1], earringBoard.buttons[1],
               [this] { boardDiamondStep(Jewel::Earrings); }}},
             kSelection);
    // No selection sound is passed for the brushes, unlike the buttons.
    firstHit(point, {{ringBoard.brushArmed, ringBoard.brush, [this] { pickUpBrush(Jewel::Ring); }},
                     {earringBoard.brushArmed, earringBoard.brush,
                      [this] { pickUpBrush(Jewel::Earrings); }}});
}

// --- the panel --------------------------------------------------------------------------------

void GamePlayScenceJewelleryMaking::hammerStep() {
    // The pass is taken at the tap and carried into the beat seven seconds later, so the sound
    // chosen there belongs to the piece that was hammered.
    const int32_t pass = jewelPass;
    panelButtonArmed[0] = false;
    stopAt(panelTimeline_, 100);
    // The same four steps serve both pieces; currentPiece() supplies the timeline to play on.
    currentPiece().timeline->play("HammerWorking", false);
    playEffect("sounds/hammer.mp3", true);
    then({{kToolWorkSeconds, [this, pass] {
               // The hammer sound loops, so it has to be stopped here, and before the next sound
               // is played or that one would be cut off too.
               stopAllEffect();
               explode();
               panelTimeline_->play("ButtonAni2", true);
               // The bracelet plays this sound after the hammer, the necklace after the nozzle.
               if (pass == 2) {
                   playEffect(kHammerUse, false);
               }
               panelButtonArmed[1] = true;
           }}});
}

void GamePlayScenceJewelleryMaking::nozzleStep() {
    const int32_t pass = jewelPass;
    panelButtonArmed[1] = false;
    stopAt(panelTimeline_, 140);
    currentPiece().timeline->play("NuzleWorking", false);
    playEffect("sounds/epairing-2nd-item.mp3", false);
    playEffect("sounds/2nd-accesory-working.mp3", false);
    // Both sounds above play once, so this beat has no loop to stop.
    then({{kToolWorkSeconds, [this, pass] {
               explode();
               panelTimeline_->play("ButtonAni3", true);
               if (pass == 1) {
                   playEffect(kHammerUse, false);
               }
               panelButtonArmed[2] = true;
           }}});
}

void GamePlayScenceJewelleryMaking::clothButtonStep() {
    panelButtonArmed[2] = false;
    // The button's loop is left for the animation that brings the cloth in. The cloth is armed a
    // second later, when its own hint starts.
    stopAtAndPlay(panelTimeline_, 180, "workingItemComing", false);
    then({{1.0f, [this] {
               panelTimeline_->play("workingItemAni", true);
               clothArmed = true;
           }}});
}

// The diamond finishes the piece: after the necklace the bracelet comes to the same panel,
// after the bracelet the ring's board.
void GamePlayScenceJewelleryMaking::diamondStep() {
    panelButtonArmed[3] = false;
    stopAtAndPlay(panelTimeline_, 350, "DiamondMove", false);
    currentPiece().timeline->play("ShowDiamond", false);
    playEffect(kDiamondApply, false);
    // jewelPass decides where the chain goes: back to the first panel button for the bracelet, or
    // on to the ring's board.
    if (jewelPass == 1) {
        then({{1.0f,
               [this] {
                   playEffect(kDecoration, false);
                   explode();
               }},
              {1.0f,
               [this] {
                   panelTimeline_->play("ButtonOut1", false);
                   necklace().timeline->play("RemoveNeckle", false);
                   // Changed as the necklace leaves and before the bracelet enters. No panel
                   // button is armed at this moment, so no step can start on the wrong piece. The
                   // first button is armed again four seconds later, six after the tap.
                   jewelPass = 2;
               }},
              {1.0f,
               [this] {
                   explode();
                   bracelet().timeline->play("NeckleComing", false);
               }},
              {1.0f, [this] { panelTimeline_->play("ButtonComing", false); }},
              {2.0f, [this] {
                   panelTimeline_->play("ButtonAni1", true);
                   panelButtonArmed[0] = true;
               }}});
        return;
    }
    then({{1.0f,
           [this] {
               playEffect(kDecoration, false);
               explode();
           }},
          {1.0f,
           [this] {
               panelTimeline_->play("ButtonOut1", false);
               bracelet().timeline->play("RemoveNeckle", false);
               // Girl 1's move takes one second and girl 2 sets off 1.5 seconds after its start,
               // so they do not cross at the counter.
               moveTo(girls_[0], kGirl1Away, 1.0f);
           }},
          {1.5f,
           [this] {
               moveTo(girls_[1], kGirl2AtCounter, 1.0f);
               ring().timeline->play("NeckleComing", false);
           }},
          {1.0f, [this] { ring().timeline->play("ButtonComing", false); }},
          {1.0f, [this] {
               ring().timeline->play("btnAni1", true);
               // From here on the panel is no longer used; the ring's own button flags carry the
               // chain, 5.5 seconds after the tap.
               ringButtonArmed[0] = true;
           }}});
}

// --- the polishing cloth ----------------------------------------------------------------------

void GamePlayScenceJewelleryMaking::pickUpCloth() {
    // Stops the looping hint so that it does not run on while the finger leads the cloth.
    stopAt(panelTimeline_, 270);
    pickUp(cloth_);
    showHandHint();
    clothDragging = true;
}

// Every part whose area the cloth overlaps is rubbed, several in one move; a part stays done
// once it shines, and the piece is finished in the move that finishes its last part.
void GamePlayScenceJewelleryMaking::polish(eng::Vec2 point) {
    dragTo(cloth_, point);
    Piece& piece = currentPiece();
    // Starts true and is cleared by a part that is not done. The test in the loop runs for parts
    // the cloth does not touch as well, so parts finished in earlier moves still count.
    bool allDone = true;
    for (int k = 0; k < piece.partCount; ++k) {
        if (overlaps(cloth_, piece.area[k])) {
            hideHandHint();
            // Built anew in every move. This loses nothing, because the progress lies in the nodes
            // and in rubCount, not in this definition.
            RubDef shine(piece.dull[k], Rub::Remove, "sounds/towel-cleaning.mp3");
            shine.appearing = {piece.shining[k]};
            if (rub(shine, rubCount)) {
                stopAllEffect();
                settleRub(shine);
                piece.done[k] = true;
            }
        }
        // With the necklace, part 1 may have been finished moves ago; when part 2 finishes now,
        // both flags are set and the piece is complete in this same move.
        allDone = allDone && piece.done[k];
    }
    if (!allDone) {
        return;
    }
    // Started again for the next rub, which uses the same count.
    rubCount = 0;
    explode();
    // Must come before the success sound below, which it would otherwise silence.
    stopAllEffect();
    clothArmed = false;
    // Cleared while the finger may still be down, so the release does not run releaseCloth() and
    // restart the cloth's hint.
    clothDragging = false;
    playEffect("sounds/jewllery-cleaning-done.mp3", false);
    sendHome(cloth_, kClothHome);
    // The first delay lets the cloth get home before the panel animation takes it away; the
    // diamond button is armed a second after that.
    then({{kDropBackSeconds, [this] { panelTimeline_->play("workingItemOut", false); }},
          {1.0f, [this] {
               panelTimeline_->play("ButtonAni4", true);
               panelButtonArmed[3] = true;
           }}});
}

// An unfinished cloth goes home but stays armed, and the parts already done keep their flags. Its
// hint loops again once it has landed.
void GamePlayScenceJewelleryMaking::releaseCloth() {
    clothDragging = false;
    hideHandHint();
    sendHome(cloth_, kClothHome, [this] { panelTimeline_->play("workingItemAni", true); });
}

// --- the boards -------------------------------------------------------------------------------

void GamePlayScenceJewelleryMaking::brushButtonStep(Jewel jewel) {
    Board& made = board(jewel);
    made.buttonArmed[0] = false;
    stopAtAndPlay(made.timeline, 120, "BrushComing", false);
    // The jewel is captured, not the board, and the board is looked up again when the beat runs.
    then({{1.2f, [this, jewel] {
               board(jewel).timeline->play("BrushAni", true);
               *board(jewel).brushArmed = true;
           }}});
}

void GamePlayScenceJewelleryMaking::boardDiamondStep(Jewel jewel) {
    Board& made = board(jewel);
    made.buttonArmed[1] = false;
    stopAtAndPlay(made.timeline, 280, "DiamondMove", false);
    playEffect(kDiamondApply, false);
    auto shine = [this] {
        playEffect(kDecoration, false);
        explode();
    };
    // The earrings are the last piece: the stage is ticked at 1.0 + 4.0 = 5.0 seconds and
    // completed at 9.1. The ring instead clears its board and arms the earrings' first button
    // after seven seconds.
    if (jewel == Jewel::Earrings) {
        then({
            {1.0f, shine},
            {4.0f, [this] { tickStage(false); }},
            {4.1f, [this] { levelCompleteStage(); }},
        });
        return;
    }
    then({{1.0f, shine},
          {2.0f, [this] { ring().timeline->play("ButtonOut", false); }},
          {2.0f, [this] { earrings().timeline->play("NeckleComing", false); }},
          {1.0f, [this] { earrings().timeline->play("ButtonComing", false); }},
          {1.0f, [this] {
               earrings().timeline->play("btnAni1", true);
               earringButtonArmed[0] = true;
           }}});
}

void GamePlayScenceJewelleryMaking::pickUpBrush(Jewel jewel) {
    Board& made = board(jewel);
    stopAt(made.timeline, 200);
    pickUp(made.brush);
    // The brush is held by its centre. Both ways out of the drag put the anchor back to the corner
    // before sending it home, because kBrushHome is used with that anchor; leaving it centred
    // would park the brush half its size off.
    made.brush->setAnchorPoint({0.5f, 0.5f});
    showHandHint();
    *made.brushDragging = true;
}

// Only the ring's brush starts the shared count again: the earrings' rhythm goes on from the
// count reached.
void GamePlayScenceJewelleryMaking::paintWithBrush(Jewel jewel, eng::Vec2 point) {
    Board& made = board(jewel);
    dragTo(made.brush, point);
    // Away from the area the brush just follows the finger, and the colour keeps the progress it
    // has.
    if (!overlaps(made.brush, made.area)) {
        return;
    }
    hideHandHint();
    RubDef colour(made.oldColour, Rub::Remove, "sounds/paint-brush.mp3");
    colour.appearing = {made.newColour};
    // The paint on the brush appears with the rubbing sound, not at the first touch. It is hidden
    // again when the colour is finished or the brush released.
    colour.onSound = [&made] { made.paint->setVisible(true); };
    if (!rub(colour, rubCount)) {
        return;
    }
    made.paint->setVisible(false);
    if (jewel == Jewel::Ring) {
        finishRub(colour, rubCount);
    } else {
        settleRub(colour);
    }
    *made.brushArmed = false;
    *made.brushDragging = false;
    made.brush->setAnchorPoint({0, 0});
    sendHome(made.brush, kBrushHome);
    // Waits for the brush to get home, then sends it out and arms the diamond button a second
    // later.
    then({{kDropBackSeconds,
           [this, jewel] {
               explode();
               board(jewel).timeline->play("BrushOut", false);
           }},
          {1.0f, [this, jewel] {
               board(jewel).timeline->play("btnAni2", true);
               board(jewel).buttonArmed[1] = true;
           }}});
}

// The brush stays armed and the colour keeps its opacity, so the next pick-up continues the same
// layer.
void GamePlayScenceJewelleryMaking::releaseBrush(Jewel jewel) {
    Board& made = board(jewel);
    made.paint->setVisible(false);
    *made.brushDragging = false;
    hideHandHint();
    made.brush->setAnchorPoint({0, 0});
    sendHome(made.brush, kBrushHome,
             [this, jewel] { board(jewel).timeline->play("BrushAni", true); });
}

// --- touches after the first ------------------------------------------------------------------

void GamePlayScenceJewelleryMaking::onStepTouchMoved(eng::Vec2 point) {
    // The cloth and the two brushes belong to different stages, and each is disarmed before the
    // next is armed, so one move drives one tool at most.
    if (clothDragging) {
        polish(point);
    }
    for (Jewel jewel : {Jewel::Ring, Jewel::Earrings}) {
        if (*board(jewel).brushDragging) {
            paintWithBrush(jewel, point);
        }
    }
}

// A tool that finished its work has already cleared its drag flag and is passed over here; a
// release with nothing held does nothing.
void GamePlayScenceJewelleryMaking::onStepTouchEnded() {
    if (clothDragging) {
        releaseCloth();
    }
    for (Jewel jewel : {Jewel::Ring, Jewel::Earrings}) {
        if (*board(jewel).brushDragging) {
            releaseBrush(jewel);
        }
    }
}

// The necklace (hammer, nozzle, the cloth over both parts at once in two goes, the diamond), the
// bracelet the same way in one go, the ring's brush and diamond, the earrings' brush in two goes
// and diamond, each as soon as its step is armed. A rub takes a layer from 255 to 20 in 235
// counted moves and ends on the next.
std::string_view GamePlayScenceJewelleryMaking::autoplaySteps() {
    // A rub needs 236 moves, so 240 is enough in one go, and 120 + 130 = 250 in two, with a
    // release between them that must not lose the progress. The waits sit just above the chains,
    // such as 14.1 for the intro's 14 seconds and 7.1 for the hammer's 7, and have to grow with
    // them.
    return R"(wait 14.1
shot necklace-panel
tapnode NeckButtonBg/btn1
wait 3
shot necklace-hammer
wait 4.1
tapnode NeckButtonBg/btn2
wait 7.1
tapnode NeckButtonBg/btn3
wait 1.1
rub NeckButtonBg/WorkingItem1 dummy2 120
shot necklace-polishing
wait 0.4
rub NeckButtonBg/WorkingItem1 dummy2 130
wait 1.4
tapnode NeckButtonBg/btn4
wait 0.8
shot necklace-diamond
wait 5.3
tapnode NeckButtonBg/btn1
wait 7.1
tapnode NeckButtonBg/btn2
wait 3
shot bracelet-nozzle
wait 4.1
tapnode NeckButtonBg/btn3
wait 1.1
rub NeckButtonBg/WorkingItem1 dumBar2 240
wait 1.4
tapnode NeckButtonBg/btn4
wait 5.6
tapnode RingBg/btn1
wait 1.3
rub RingBg/brush RingBg/stand1 240
wait 1.4
tapnode RingBg/btn2
wait 0.8
shot ring-diamond
wait 6.3
tapnode EarRing/btn1
wait 1.3
rub EarRing/brush EarRing/Dummy 120
shot earrings-colour
wait 0.4
rub EarRing/brush EarRing/Dummy 130
wait 1.4
tapnode EarRing/btn2
wait 0.8
shot earrings-diamond
wait 8.4
)";
}
