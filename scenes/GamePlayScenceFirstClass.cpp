/*
 * Runs the hair-cutting lesson as a chain of small steps, with an armed flag deciding which node
 * answers a touch. A touch either starts a tap step (book, shower, scissors) or lifts a node; each
 * move then drags that node and tests it against its target, and letting go sends back whatever is
 * still held. A finished step queues its follow-ups with then(), where each delay counts from the
 * entry before it, and the next flag is armed at the end of that wait. The main timeline drives
 * the book and the tools up to the comb, the cleaning timeline the tidying after it. loadParts has
 * to fill the node and timeline pointers before the other methods run.
 */
#include "scenes/GamePlayScenceFirstClass.h"

#include <string>

#include "eng/particle_system.h"
#include "eng/sprite.h"
#include "eng/timeline.h"

namespace {

// The hint is not moved again until combDone, so combing shows the hand at this same point.
constexpr eng::Vec2 kHandAtBook{423.09f, 608.84f};
constexpr eng::Vec2 kHandAtDustbin{57.97f, 376.86f};
constexpr eng::Vec2 kHandAtDust{884.0f, 664.76f};
// This sets more than where the hand is drawn: moveItemOver tests the held item against the hand's
// box, so changing this point also moves the place where items are accepted.
constexpr eng::Vec2 kHandAtCupboard{604.39f, 476.86f};
// Shared by the floor brush and the sponge.
constexpr const char* kBrushRub = "sounds/brushrubn.mp3";
// The cleaning timeline's frame while item 1, 2 or 3 to put back is held.
constexpr int kMoveItemHeldFrame[GamePlayScenceFirstClass::kMoveItemCount] = {410, 450, 490};

}  // namespace

// Part names count from 1 and the arrays from 0, so workingItem1 lands in workingItems_[0]. A
// container such as CleanBg is loaded before the parts below it are looked up by path.
void GamePlayScenceFirstClass::loadParts() {
    loadPart("CuritnBg", "FirstClassImage.csb")->play("CurtinAni", true);
    loadPart("CuttingGirlBg", "FirstCuttingGirl.csb")->play("eyeblink", true);
    hairKharb_ = part("CuttingGirlBg/hairKharb");
    loadHandHint("Hand", "HandAni1.csb");
    moveHandHint(kHandAtBook);
    popUpTimeline_ = loadPart("PopUp", "FirstClassPop.csb");
    showerTimeline_ = loadPart("Showerbg", "FirstCuttingShower.csb");
    scissorTimeline_ = loadPart("ScissorBg", "FirstCuttingHairCutting.csb");
    bookOpen_ = part("bookOpen");
    for (int number = 1; number <= kWorkingItemCount; ++number) {
        workingItems_[number - 1] = part(numbered("workingItem", number));
    }
    // The same part as workingItems_[3], fetched again as a sprite. The touch test uses the array
    // entry, while the drag and the rub use comb_.
    comb_ = spritePart(numbered("workingItem", 4));
    loadGirls(girls_, girlTimelines_);
    addPupil(girls_[0], "Main/faceBone/lenBone/len");
    addPupil(girls_[1], "Main/faceBone/lenBone/len");
    // The third girl's face hangs under an extra BodyBone, so her path is one level deeper than
    // the other two. The girls must already be loaded here, because addPupil takes the node that
    // loadGirls stored.
    addPupil(girls_[2], "Main/BodyBone/faceBone/lenBone/len");

    cleaningTimeline_ = loadPart("CleanBg", "FirstClassCleaning.csb");
    floorDust_ = part("CleanBg/dust");
    dustbin_ = part("CleanBg/Dustbin");
    dustbinTimeline_ = runPartTimeline(dustbin_, "FirstClassDustBin.csb");
    // Mind the capital letter: CleanBg/WorkingItem1 is the brush, while workingItem1 in the main
    // scene is the book.
    brush_ = part("CleanBg/" + numbered("WorkingItem", 1));
    dust_ = emitterPart("CleanBg/WorkingItem1/Dust");
    sponge_ = part("CleanBg/" + numbered("WorkingItem", 2));
    // Each spot has a hand of its own because both hints can show at once, which the single shared
    // hand could not do.
    for (int number = 1; number <= kSpotCount; ++number) {
        water_[number - 1] = part("CleanBg/" + numbered("water", number));
        loadHandHint(kSpotHands[number - 1], numbered("HandAni", number) + ".csb");
    }
    for (int number = 1; number <= kHairCount; ++number) {
        hair_[number - 1] = part("CleanBg/" + numbered("Hair", number));
    }
    for (int number = 1; number <= kMoveItemCount; ++number) {
        moveItems_[number - 1] = part("CleanBg/" + numbered("MoveItem", number));
    }
}

// Queues two independent chains that both start now: the book comes in at 3 s while the pop-up
// chain is still waiting for its 11 s.
void GamePlayScenceFirstClass::startIntro() {
    then({{3.0f, [this] {
               playEffect("sounds/firststrpopup.mp3", false);
               openBookTimeline()->play("BookComing", false);
           }}});
    // The delays add up: the pop-up comes at 11.0 s, talks from 12.0 s, leaves at 14.0 s, and the
    // book can be tapped from 15.2 s.
    then({{11.0f, [this] { mainTimeline()->play("PopUpcoming", false); }},
          {1.0f,
           [this] {
               playEffect("sounds/firstclasspop1.mp3", false);
               popUpTimeline_->play("lipAni1", true);
           }},
          {2.0f,
           [this] {
               // lipAni1 was started as a loop, so it has to be stopped by hand before the pop-up
               // leaves.
               stopAt(popUpTimeline_, 60);
               mainTimeline()->play("PopUpOut", false);
           }},
          {1.2f, [this] {
               explode();
               popUpTimeline_->play("ChangeText", false);
               mainTimeline()->play("WorkingAni1", true);
               bookArmed = true;
           }}});
    // Each girl has her own list of delays, so the three do not keep moving in step; the first and
    // third differ just in the last one, 5.0 against 3.5.
    runIdleLoop(girls_[0], girlTimelines_[0], 0.5f,
                {{0.5f, "BreathAni"}, {2.2f, "HandAni1"}, {3.2f, "HandAni2"}, {5.0f, ""}});
    runIdleLoop(girls_[1], girlTimelines_[1], 0.5f,
                {{1.0f, "BreathAni"}, {2.2f, "HandAni1"}, {7.0f, ""}});
    runIdleLoop(girls_[2], girlTimelines_[2], 0.5f,
                {{0.5f, "BreathAni"}, {2.2f, "HandAni1"}, {3.2f, "HandAni2"}, {3.5f, ""}});
}

// --- touch began ------------------------------------------------------------------------------

void GamePlayScenceFirstClass::onStepTouchBegan(eng::Vec2 point) {
    // Each row pairs a flag with the node to test and the step to run. A hit ends the handling of
    // this touch, so a flag changed by the step cannot let the same touch trigger something
    // further down.
    if (firstHit(point, {{&bookArmed, workingItems_[0], [this] { bookStep(); }},
                         {&showerArmed, workingItems_[1], [this] { showerStep(); }},
                         {&scissorsArmed, workingItems_[2], [this] { scissorsStep(); }},
                         {&combArmed, workingItems_[3], [this] { pickUpCombStep(); }}})) {
        return;
    }
    // Has no return, but nothing below is armed yet while the book lies open, so the touch falls
    // through without effect.
    if (bookOpenArmed && hits(bookOpen_, point)) {
        bookOpenStep();
    }
    // Hair is tried first; the brush and sponge are tested just when no piece was picked up.
    if (pickUpHair(point) ||
        firstHit(point, {{&brushArmed, brush_, [this] { pickUpBrushStep(); }},
                         {&spongeArmed, sponge_, [this] { pickUpSpongeStep(); }}})) {
        return;
    }
    pickUpMoveItem(point);
}

void GamePlayScenceFirstClass::bookStep() {
    // WorkingAni1 is looping at this point, so it is halted at frame 110 before the opening
    // animation takes over the same timeline.
    stopAtAndPlay(mainTimeline(), 110, "BookOpen", false);
    playEffect("sounds/click-on-book.mp3", false);
    // Cleared within the same touch, so a second tap during the 1.1 s wait cannot queue the step
    // twice.
    bookArmed = false;
    then({{1.1f, [this] {
               showHandHint();
               bookOpenArmed = true;
           }}});
}

void GamePlayScenceFirstClass::bookOpenStep() {
    hideHandHint();
    mainTimeline()->play("TickAniandCloseBook", false);
    playEffect("sounds/selethAir.mp3", false);
    bookOpenArmed = false;
    // The shower becomes available 2.1 + 2.3 = 4.4 s after the tap, once the working tools have
    // come in and their hint loop has begun.
    then({{2.1f,
           [this] {
               explode();
               mainTimeline()->play("WorkingThingComing", false);
           }},
          {2.3f, [this] {
               mainTimeline()->play("WorkingAni2", true);
               showerArmed = true;
           }}});
}

void GamePlayScenceFirstClass::showerStep() {
    stopAt(mainTimeline(), 330);
    startWorking(workingItems_[1], showerTimeline_, "sounds/showerrun.mp3");
    showerArmed = false;
    // The shower needs one tap and no drag: it runs for 5 s, is ended by doneWorking, and the
    // scissors are armed half a second later, 5.5 s after the tap.
    then({
        {5.0f, [this] { doneWorking(workingItems_[1]); }},
        {0.5f,
         [this] {
             scissorsArmed = true;
             mainTimeline()->play("WorkingAni3", true);
         }},
    });
}

void GamePlayScenceFirstClass::scissorsStep() {
    stopAt(mainTimeline(), 370);
    startWorking(workingItems_[2], scissorTimeline_, "sounds/scissor-loop.mp3");
    scissorsArmed = false;
    // Same timing as the shower, with the comb armed at 5.5 s.
    then({
        {5.0f, [this] { doneWorking(workingItems_[2]); }},
        {0.5f,
         [this] {
             combArmed = true;
             mainTimeline()->play("WorkingAni4", true);
         }},
    });
}

// Unlike the tap steps, this leaves combArmed set, so a comb let go too early can be picked up
// again. Just combOver clears it, when the rub is complete.
void GamePlayScenceFirstClass::pickUpCombStep() {
    stopAt(mainTimeline(), 410);
    pickUp(comb_);
    holdComb(comb_);
    showHandHint();
    combDragging = true;
}

// Returns true as soon as one piece is lifted. Where pieces overlap, the lowest index wins and a
// single touch never lifts two.
bool GamePlayScenceFirstClass::pickUpHair(eng::Vec2 point) {
    for (int piece = 0; piece < kHairCount; ++piece) {
        if (hairArmed[piece] && hits(hair_[piece], point)) {
            playEffect("sounds/selection.mp3", false);
            pickUp(hair_[piece]);
            showHandHint();
            hairDragging[piece] = true;
            return true;
        }
    }
    return false;
}

void GamePlayScenceFirstClass::pickUpBrushStep() {
    // Parks the looping BrushAni before the drag starts; dropEveryDrag starts it again if the
    // brush is let go unfinished.
    stopAt(cleaningTimeline_, 200);
    pickUp(brush_);
    showHandHint();
    brushDragging = true;
}

// A spot wiped clean before the sponge was let go keeps its hint hidden.
void GamePlayScenceFirstClass::pickUpSpongeStep() {
    for (int spot = 0; spot < kSpotCount; ++spot) {
        if (!spotClean[spot]) {
            showHandHint(kSpotHands[spot]);
        }
    }
    stopAt(cleaningTimeline_, 330);
    pickUp(sponge_);
    spongeDragging = true;
}

bool GamePlayScenceFirstClass::pickUpMoveItem(eng::Vec2 point) {
    for (int item = 0; item < kMoveItemCount; ++item) {
        if (moveItemArmed[item] && hits(moveItems_[item], point)) {
            // Each item has its own hint loop, so the frame to park on is looked up by item: the
            // second one (index 1) stops at 450.
            stopAt(cleaningTimeline_, kMoveItemHeldFrame[item]);
            pickUp(moveItems_[item]);
            showHandHint();
            moveItemDragging[item] = true;
            return true;
        }
    }
    return false;
}

// --- touch moved ------------------------------------------------------------------------------

void GamePlayScenceFirstClass::onStepTouchMoved(eng::Vec2 point) {
    // The node is moved first and tested afterwards, so the overlap checks see its new position.
    // The checks compare the dragged node with its target, not the finger.
    if (combDragging) {
        dragTo(comb_, point);
        combOver();
    }
    for (int piece = 0; piece < kHairCount; ++piece) {
        if (hairDragging[piece]) {
            dragTo(hair_[piece], point);
            hairOver(piece);
        }
    }
    if (brushDragging) {
        dragTo(brush_, point);
        brushOver();
    }
    if (spongeDragging) {
        dragTo(sponge_, point);
        spongeOver();
    }
    for (int item = 0; item < kMoveItemCount; ++item) {
        if (moveItemDragging[item]) {
            dragTo(moveItems_[item], point);
            moveItemOver(item);
        }
    }
}

void GamePlayScenceFirstClass::combOver() {
    if (!overlaps(comb_, hairKharb_)) {
        return;
    }
    hideHandHint();
    const RubDef combing(hairKharb_, Rub::Remove, "sounds/comb-sound.mp3");
    // Counts a move just while the comb touches the hair, and gives true once the hair is rubbed
    // away. Until then the count is kept in the member, so combing can be spread over several
    // drags.
    if (!rub(combing, combMoveCount)) {
        return;
    }
    finishRub(combing, combMoveCount);
    combArmed = false;
    // Must be cleared here, while the finger is still down. Otherwise the coming touch end would
    // treat the comb as dropped and restart WorkingAni4.
    combDragging = false;
    layDownComb(comb_);
    sendHome(comb_, kCombHome);
    combDone();
}

void GamePlayScenceFirstClass::combDone() {
    // The longest wait in the scene: 0.3 + 1 + 2 + 1 + 3.1 + 1 + 1 = 9.4 s from the last comb
    // stroke until the hair pieces can be picked up.
    then({{0.3f,
           [this] {
               playEffect("sounds/when-comb-done.mp3", false);
               explode();
           }},
          {1.0f, [this] { mainTimeline()->play("ThingMove", false); }},
          {2.0f, [this] { mainTimeline()->play("PopUpcomeAgain", false); }},
          {1.0f,
           [this] {
               playEffect("sounds/packing-scene.mp3", false);
               popUpTimeline_->play("lipAni2", false);
           }},
          {3.1f,
           [this] {
               // Done at 7.4 s, two seconds before the pieces are armed, so the hand already
               // points at the bin when pickUpHair shows it.
               moveHandHint(kHandAtDustbin);
               stopAt(popUpTimeline_, 190);
               mainTimeline()->play("PopUpOutAgain", false);
           }},
          {1.0f,
           [this] {
               explode();
               cleaningTimeline_->play("DustBinComing", false);
           }},
          {1.0f, [this] {
               cleaningTimeline_->play("HairAni", true);
               // All three are armed together, so they may go into the bin in any order.
               for (bool& armed : hairArmed) {
                   armed = true;
               }
           }}});
}

// The next step waits 1 s after the piece that fills the bin, so it comes once, and never
// sooner, however close together the pieces go in.
void GamePlayScenceFirstClass::hairOver(int piece) {
    if (!overlaps(hair_[piece], dustbin_)) {
        return;
    }
    hideHandHint();
    // Clearing both flags takes the piece out of play: it can't be picked up again, and the touch
    // end won't fly the hidden node home.
    hairArmed[piece] = false;
    hairDragging[piece] = false;
    hair_[piece]->setVisible(false);
    dustbinTimeline_->play("HairFallen", false);
    hairDone[piece] = true;
    playEffect("sounds/put-in-dustbin.mp3", false);
    // hairArmed cannot answer this, since it is also false before the step begins; hairDone
    // records just the pieces that reached the bin.
    for (bool done : hairDone) {
        if (!done) {
            return;
        }
    }
    then({{1.0f,
           [this] {
               playEffect("sounds/when-items-in-dustbin.mp3", false);
               moveHandHint(kHandAtDust);
               explode();
               cleaningTimeline_->play("RemoveDustBin", false);
           }},
          {2.0f, [this] {
               cleaningTimeline_->play("BrushAni", true);
               brushArmed = true;
           }}});
}

void GamePlayScenceFirstClass::brushOver() {
    if (!overlaps(brush_, floorDust_)) {
        return;
    }
    hideHandHint();
    RubDef brushing(floorDust_, Rub::Remove, kBrushRub);
    // Ties the dust to the rubbing sound: the emitter restarts whenever rub calls this hook, and
    // is stopped below once the floor is done.
    brushing.onSound = [this] { dust_->resetSystem(); };
    if (!rub(brushing, brushMoveCount)) {
        return;
    }
    dust_->stopSystem();
    finishRub(brushing, brushMoveCount);
    brushArmed = false;
    brushDragging = false;
    // No arrival callback is passed here, unlike in dropEveryDrag, so BrushAni does not start
    // looping again after the step is finished.
    sendHome(brush_, kBrushHome);
    then({{0.5f, [this] { cleaningTimeline_->play("RemoveBrush", false); }},
          {2.0f, [this] {
               explode();
               cleaningTimeline_->play("SPoangeAni", true);
               spongeArmed = true;
           }}});
}

// One counter for both spots; a spot at its limit is wiped clean on the move that finds it so.
void GamePlayScenceFirstClass::spongeOver() {
    // Does not stop at the first overlap, so a sponge lying across both spots wipes both on the
    // same move.
    for (int spot = 0; spot < kSpotCount; ++spot) {
        if (!overlaps(sponge_, water_[spot])) {
            continue;
        }
        hideHandHint(kSpotHands[spot]);
        if (rub(water_[spot], Rub::Remove, spongeMoveCount, kBrushRub)) {
            // The rub ends while the spot is still faintly visible, so the remainder is cleared
            // outright.
            water_[spot]->setOpacity(0);
            spotClean[spot] = true;
            stopAllEffect();
        }
    }
    // Checked after the loop, so the move that cleans the second spot also finishes the step. The
    // two indices are written out and go with kSpotCount being 2.
    if (!spotClean[0] || !spotClean[1]) {
        return;
    }
    spongeArmed = false;
    spongeDragging = false;
    stopAllEffect();
    spongeMoveCount = 0;
    explode();
    sendHome(sponge_, kSpongeHome);
    playEffect("sounds/when-water-clean.mp3", false);
    then({{0.3f,
           [this] {
               // Has to come before the first item is armed, one second later, because
               // moveItemOver uses the hand's position as the drop place.
               moveHandHint(kHandAtCupboard);
               cleaningTimeline_->play("RemoveSponage", false);
           }},
          {1.0f, [this] {
               mainTimeline()->play("DoorOpen", false);
               cleaningTimeline_->play("MoveItemAni1", true);
               moveItemArmed[0] = true;
               playEffect("sounds/arranging-items.mp3", false);
           }}});
}

// All three go onto the same spot: the hand hint's own box, which points into the cupboard.
void GamePlayScenceFirstClass::moveItemOver(int item) {
    if (!overlaps(moveItems_[item], handHint())) {
        return;
    }
    hideHandHint();
    moveItems_[item]->setVisible(false);
    // The dragged node is hidden and the main timeline shows the item in its place; index 0 plays
    // ShowItem1.
    mainTimeline()->play(numbered("ShowItem", item + 1), false);
    moveItemArmed[item] = false;
    moveItemDragging[item] = false;
    if (item < kMoveItemCount - 1) {
        explode();
        playEffect(item == 0 ? "sounds/put-item-on-place1.mp3" : "sounds/put-item-on-place2.mp3",
                   false);
        // Just the following item is armed, which is what enforces the order. After item index 0
        // this plays MoveItemAni2 and sets moveItemArmed[1], a second after the drop.
        then({{1.0f, [this, item] {
                   cleaningTimeline_->play(numbered("MoveItemAni", item + 2), true);
                   moveItemArmed[item + 1] = true;
               }}});
        return;
    }
    playEffect("sounds/put-item-on-place1.mp3", false);
    // The last item closes the scene: the door at 1 s, the tick at 2 s and level complete at 6.1
    // s.
    then({{1.0f,
           [this] {
               playEffect("sounds/when-items-placed-on-position.mp3", false);
               mainTimeline()->play("Doorclose", false);
               explode();
           }},
          {1.0f,
           [this] {
               playEffect("sounds/wwhen-hair-styling-done.mp3", false);
               tickStage(false);
           }},
          {4.1f, [this] { levelCompleteStage(); }}});
}

// --- touch ended ------------------------------------------------------------------------------

void GamePlayScenceFirstClass::onStepTouchEnded() {
    dropEveryDrag();
}

// Each tool or item flies home and its hint loops again; the step stays armed and what a rub
// has reached stays as it is.
void GamePlayScenceFirstClass::dropEveryDrag() {
    // Finished steps have already cleared their dragging flag, so just things let go short of
    // their goal are handled here.
    if (combDragging) {
        combDragging = false;
        hideHandHint();
        layDownComb(comb_);
        // The loop is restarted from the callback rather than at once, leaving the timeline parked
        // while sendHome brings the comb back.
        sendHome(comb_, kCombHome, [this] { mainTimeline()->play("WorkingAni4", true); });
    }
    for (int piece = 0; piece < kHairCount; ++piece) {
        if (hairDragging[piece]) {
            hairDragging[piece] = false;
            hideHandHint();
            sendHome(hair_[piece], kHairHome[piece],
                     [this] { cleaningTimeline_->play("HairAni", true); });
        }
    }
    if (brushDragging) {
        brushDragging = false;
        hideHandHint();
        sendHome(brush_, kBrushHome, [this] { cleaningTimeline_->play("BrushAni", true); });
    }
    if (spongeDragging) {
        spongeDragging = false;
        // Hides both hands without checking which are showing; pickUpSpongeStep brings back just
        // those for spots still dirty.
        for (std::string_view hand : kSpotHands) {
            hideHandHint(hand);
        }
        sendHome(sponge_, kSpongeHome, [this] { cleaningTimeline_->play("SPoangeAni", true); });
    }
    for (int item = 0; item < kMoveItemCount; ++item) {
        if (moveItemDragging[item]) {
            moveItemDragging[item] = false;
            hideHandHint();
            // The item index is captured by value because the callback can run after this loop has
            // ended. Index 2 restarts MoveItemAni3.
            sendHome(moveItems_[item], kMoveItemHome[item], [this, item] {
                cleaningTimeline_->play(numbered("MoveItemAni", item + 1), true);
            });
        }
    }
}

// Each step as soon as it is armed: the book, the shower, the scissors, the comb (let go half
// way, 236 moves in all take the hair from 255 past 20), the hair pieces, the brush, the sponge
// on each spot, the three items.
std::string_view GamePlayScenceFirstClass::autoplaySteps() {
    // The waits are tied to the delays in the steps above, each slightly longer than the chain it
    // covers: 4.5 against 4.4 s after the open book, 9.5 against 9.4 s after combing. Lengthening
    // a delay means lengthening its wait, or the next tap arrives before its flag is armed. The
    // items are dragged to Hand because its box is the drop place.
    return R"(wait 12.6
shot first-class
wait 2.7
tapnode workingItem1
wait 1.2
shot first-class-lesson
tapnode bookOpen
wait 4.5
tapnode workingItem2
wait 2.5
shot first-class-shower
wait 3.1
tapnode workingItem3
wait 2.5
shot first-class-scissors
wait 3.1
rub workingItem4 CuttingGirlBg/hairKharb 100
shot first-class-combing
rub workingItem4 CuttingGirlBg/hairKharb 140
wait 9.5
shot first-class-cleaning
dragnode CleanBg/Hair1 CleanBg/Dustbin 8
dragnode CleanBg/Hair2 CleanBg/Dustbin 8
dragnode CleanBg/Hair3 CleanBg/Dustbin 8
wait 3.2
rub CleanBg/WorkingItem1 CleanBg/dust 240
wait 2.7
rub CleanBg/WorkingItem2 CleanBg/water1 240
rub CleanBg/WorkingItem2 CleanBg/water2 240
wait 1.4
shot first-class-cupboard
dragnode CleanBg/MoveItem1 Hand 8
wait 1.1
dragnode CleanBg/MoveItem2 Hand 8
wait 1.1
dragnode CleanBg/MoveItem3 Hand 8
wait 7.5
)";
}
