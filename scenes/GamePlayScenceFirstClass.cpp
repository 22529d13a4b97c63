/*
 * Plays a lesson in two halves: a haircut with book, shower, scissors and comb, then tidying up
 * hair, dust, water and three items. loadParts finds the nodes and builds the steps, and
 * startIntro arms the book after the opening talk. Most steps arm their successor by name, but the
 * comb arms all the hair pieces at once, and the piece that empties the floor brings the brush.
 * The first half is hinted by loops on the main timeline, the second by loops on the cleaning
 * timeline: picking a thing up stops its loop, and letting go too early starts it again.
 */
#include "scenes/GamePlayScenceFirstClass.h"

#include <string>

#include "eng/particle_system.h"
#include "eng/sprite.h"
#include "eng/timeline.h"

namespace {

constexpr eng::Vec2 kHandAtBook{423.09f, 608.84f};
constexpr eng::Vec2 kHandAtDustbin{57.97f, 376.86f};
constexpr eng::Vec2 kHandAtDust{884.0f, 664.76f};
constexpr eng::Vec2 kHandAtCupboard{604.39f, 476.86f};
constexpr const char* kBrushRub = "sounds/brushrubn.mp3";
constexpr const char* kSelection = "sounds/selection.mp3";
// The cleaning timeline's frame while item 1, 2 or 3 to put back is held.
constexpr int kMoveItemHeldFrame[GamePlayScenceFirstClass::kMoveItemCount] = {410, 450, 490};

}  // namespace

void GamePlayScenceFirstClass::loadParts() {
    // The timelines of the curtain and the girl's blinking are not kept, since no step here has to
    // stop these loops.
    loadPart("CuritnBg", "FirstClassImage.csb")->play("CurtinAni", true);
    loadPart("CuttingGirlBg", "FirstCuttingGirl.csb")->play("eyeblink", true);
    hairKharb_ = part("CuttingGirlBg/hairKharb");
    loadHandHint("Hand", "HandAni1.csb");
    // The open-book hint and the comb's hint both show the hand without moving it first, so this
    // position serves them until combDoneBeats moves it to the dustbin.
    moveHandHint(kHandAtBook);
    popUpTimeline_ = loadPart("PopUp", "FirstClassPop.csb");
    showerTimeline_ = loadPart("Showerbg", "FirstCuttingShower.csb");
    scissorTimeline_ = loadPart("ScissorBg", "FirstCuttingHairCutting.csb");
    bookOpen_ = part("bookOpen");
    for (int number = 1; number <= kWorkingItemCount; ++number) {
        workingItems_[number - 1] = part(numbered("workingItem", number));
    }
    comb_ = spritePart(numbered("workingItem", 4));
    loadGirls(girls_, girlTimelines_);
    addPupil(girls_[0], "Main/faceBone/lenBone/len");
    addPupil(girls_[1], "Main/faceBone/lenBone/len");
    addPupil(girls_[2], "Main/BodyBone/faceBone/lenBone/len");

    cleaningTimeline_ = loadPart("CleanBg", "FirstClassCleaning.csb");
    floorDust_ = part("CleanBg/dust");
    dustbin_ = part("CleanBg/Dustbin");
    // The bin has its own timeline, so HairFallen can play there while HairAni goes on looping on
    // the cleaning timeline for the pieces still on the floor.
    dustbinTimeline_ = runPartTimeline(dustbin_, "FirstClassDustBin.csb");
    brush_ = part("CleanBg/" + numbered("WorkingItem", 1));
    // The dust emitter hangs under the brush node, so the puffs follow the brush.
    dust_ = emitterPart("CleanBg/WorkingItem1/Dust");
    sponge_ = part("CleanBg/" + numbered("WorkingItem", 2));
    for (int number = 1; number <= kSpotCount; ++number) {
        water_[number - 1] = part("CleanBg/" + numbered("water", number));
        // Each water spot gets a hand of its own, addressed by its name in kSpotHands, because
        // both spots can need a hint at the same time. Calls without a name mean the scene's main
        // hand.
        loadHandHint(kSpotHands[number - 1], numbered("HandAni", number) + ".csb");
    }
    for (int number = 1; number <= kHairCount; ++number) {
        hair_[number - 1] = part("CleanBg/" + numbered("Hair", number));
    }
    for (int number = 1; number <= kMoveItemCount; ++number) {
        moveItems_[number - 1] = part("CleanBg/" + numbered("MoveItem", number));
    }
    // Has to follow all the lookups above: the steps copy the node pointers as they are built, and
    // the items to put back also copy the hand hint as their drop target.
    setLessonSteps();
}

void GamePlayScenceFirstClass::startIntro() {
    then({{3.0f, [this] {
               playEffect("sounds/firststrpopup.mp3", false);
               openBookTimeline()->play("BookComing", false);
           }}});
    // The four delays add up: the pop-up comes at 11 s, the girl speaks at 12 s, the pop-up leaves
    // at 14 s and the book is armed at 15.2 s of this chain.
    then({{11.0f, [this] { mainTimeline()->play("PopUpcoming", false); }},
          {1.0f,
           [this] {
               playEffect("sounds/firstclasspop1.mp3", false);
               popUpTimeline_->play("lipAni1", true);
           }},
          {2.0f,
           [this] {
               // lipAni1 loops, so it has to be stopped by hand before the pop-up slides out.
               stopAt(popUpTimeline_, 60);
               mainTimeline()->play("PopUpOut", false);
           }},
          {1.2f, [this] {
               explode();
               popUpTimeline_->play("ChangeText", false);
               mainTimeline()->play("WorkingAni1", true);
               arm("book");
           }}});
    runIdleLoop(girls_[0], girlTimelines_[0], 0.5f,
                {{0.5f, "BreathAni"}, {2.2f, "HandAni1"}, {3.2f, "HandAni2"}, {5.0f, ""}});
    runIdleLoop(girls_[1], girlTimelines_[1], 0.5f,
                {{1.0f, "BreathAni"}, {2.2f, "HandAni1"}, {7.0f, ""}});
    runIdleLoop(girls_[2], girlTimelines_[2], 0.5f,
                {{0.5f, "BreathAni"}, {2.2f, "HandAni1"}, {3.2f, "HandAni2"}, {3.5f, ""}});
}

// --- the steps -------------------------------------------------------------------------------

void GamePlayScenceFirstClass::setLessonSteps() {
    std::vector<Step> steps = {bookStep(), bookOpenStep(), showerStep(), scissorsStep(),
                               combStep()};
    // The hair pieces form a group without an order among themselves, while the items further down
    // are chained one after the other.
    for (int piece = 0; piece < kHairCount; ++piece) {
        steps.push_back(hairStep(piece));
    }
    steps.push_back(brushStep());
    steps.push_back(spongeStep());
    for (int item = 0; item < kMoveItemCount; ++item) {
        steps.push_back(moveItemStep(item));
    }
    setSteps(std::move(steps));
}

Step GamePlayScenceFirstClass::bookStep() {
    return {.name = "book",
            .target = workingItems_[0],
            .work =
                [this] {
                    // Ends the WorkingAni1 loop, the book's hint, and opens the book on the same
                    // timeline.
                    stopAtAndPlay(mainTimeline(), 110, "BookOpen", false);
                    playEffect("sounds/click-on-book.mp3", false);
                },
            .then = {{1.1f, [this] { showHandHint(); }}},
            .arms = {"open book"}};
}

Step GamePlayScenceFirstClass::bookOpenStep() {
    return {.name = "open book",
            .target = bookOpen_,
            .work =
                [this] {
                    // The hint came up 1.1 s after the book was touched; it has to go before the
                    // book closes.
                    hideHandHint();
                    mainTimeline()->play("TickAniandCloseBook", false);
                    playEffect("sounds/selethAir.mp3", false);
                },
            .then = {{2.1f,
                      [this] {
                          explode();
                          mainTimeline()->play("WorkingThingComing", false);
                      }},
                     {2.3f, [this] { mainTimeline()->play("WorkingAni2", true); }}},
            .arms = {"shower"}};
}

Step GamePlayScenceFirstClass::showerStep() {
    // The frame, 330, is where the shower's own hint loop WorkingAni2 is stopped; WorkingAni3 is
    // the hint for the tool after it. The scissors take over from there, stopping WorkingAni3 at
    // 370 and starting WorkingAni4 for the comb.
    return toolStep("shower", 1, showerTimeline_, 330, "sounds/showerrun.mp3", "WorkingAni3",
                    "scissors");
}

Step GamePlayScenceFirstClass::scissorsStep() {
    return toolStep("scissors", 2, scissorTimeline_, 370, "sounds/scissor-loop.mp3", "WorkingAni4",
                    "comb");
}

// The shower and the scissors: five seconds at work, then the next tool's hint.
Step GamePlayScenceFirstClass::toolStep(std::string_view name, int item, eng::Timeline* working,
                                        int stopFrame, std::string_view loopSound,
                                        std::string_view nextHint, std::string_view next) {
    // The lambdas below keep loopSound and nextHint as views and run long after this method has
    // returned, so callers must pass text that outlives the scene. String literals, as in both
    // calls above, do.
    eng::Node* tool = workingItems_[item];
    return {.name = name,
            .target = tool,
            .work =
                [this, tool, working, stopFrame, loopSound] {
                    stopAt(mainTimeline(), stopFrame);
                    startWorking(tool, working, loopSound);
                },
            .then = {{5.0f, [this, tool] { doneWorking(tool); }},
                     {0.5f, [this, nextHint] { mainTimeline()->play(nextHint, true); }}},
            .arms = {next}};
}

Step GamePlayScenceFirstClass::combStep() {
    return {.name = "comb",
            .gesture = Gesture::Rub,
            .target = comb_,
            .work =
                [this] {
                    // Stops WorkingAni4, which letGo starts again if the comb is dropped before
                    // the hair is done.
                    stopAt(mainTimeline(), 410);
                    pickUp(comb_);
                    // Paired with layDownComb, which both ways out of the step call before the
                    // comb flies home.
                    holdComb(comb_);
                    showHandHint();
                },
            .over = hairKharb_,
            .rubbing = RubDef(hairKharb_, Rub::Remove, "sounds/comb-sound.mp3"),
            .whileCarried = hideHintWhenOver(),
            .done =
                [this] {
                    layDownComb(comb_);
                    sendHome(comb_, kCombHome);
                },
            .letGo =
                [this] {
                    hideHandHint();
                    layDownComb(comb_);
                    sendHomeLooping(comb_, kCombHome, mainTimeline(), "WorkingAni4");
                },
            .then = combDoneBeats(),
            .arms = {kHairSteps[0], kHairSteps[1], kHairSteps[2]}};
}

std::vector<SceneBeat> GamePlayScenceFirstClass::combDoneBeats() {
    // Counted from the end of combing, the beats fall at 0.3, 1.3, 3.3, 4.3, 7.4, 8.4 and 9.4 s.
    // They hand the lesson over from the main timeline to the cleaning timeline, whose HairAni
    // loop then hints at the pieces.
    return {{0.3f,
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
                 // From here the hidden hand waits at the dustbin, where each hair step shows it
                 // as the place to drop a piece.
                 moveHandHint(kHandAtDustbin);
                 stopAt(popUpTimeline_, 190);
                 mainTimeline()->play("PopUpOutAgain", false);
             }},
            {1.0f,
             [this] {
                 explode();
                 cleaningTimeline_->play("DustBinComing", false);
             }},
            {1.0f, [this] { cleaningTimeline_->play("HairAni", true); }}};
}

// The brush comes 1 s after the piece that fills the bin, so it comes once, and never sooner,
// however close together the pieces go in.
Step GamePlayScenceFirstClass::hairStep(int piece) {
    eng::Node* hair = hair_[piece];
    // Has no arms entry: a piece cannot know beforehand whether it is the last, so done decides
    // that and bringTheBrush arms the brush.
    return {.name = kHairSteps[piece],
            .gesture = Gesture::Drag,
            .target = hair,
            .sound = kSelection,
            .work =
                [this, hair] {
                    pickUp(hair);
                    showHandHint();
                },
            .over = dustbin_,
            .whileCarried = hideHintWhenOver(),
            .done =
                [this, hair] {
                    hair->setVisible(false);
                    dustbinTimeline_->play("HairFallen", false);
                    playEffect("sounds/put-in-dustbin.mp3", false);
                    // Relies on a step being disarmed before its done runs. Otherwise the last
                    // piece would still count itself as lying on the floor and the brush would
                    // never come.
                    if (allHairInTheBin()) {
                        bringTheBrush();
                    }
                },
            .letGo =
                [this, hair, piece] {
                    hideHandHint();
                    // The loop hints at the hair in general, so it starts again even when other
                    // pieces are already in the bin.
                    sendHomeLooping(hair, kHairHome[piece], cleaningTimeline_, "HairAni");
                }};
}

bool GamePlayScenceFirstClass::allHairInTheBin() const {
    // A piece still armed is still to be binned: with pieces 1 and 3 in and piece 2 left, the loop
    // returns false at piece 2. The answer means something only after the comb has armed the
    // pieces, as an unarmed step looks the same as a finished one.
    for (std::string_view piece : kHairSteps) {
        if (step(piece).armed) {
            return false;
        }
    }
    return true;
}

void GamePlayScenceFirstClass::bringTheBrush() {
    // The bin leaves 1 s after the last piece, and the brush is hinted and armed 2 s after that,
    // so 3 s pass in all.
    then({{1.0f,
           [this] {
               playEffect("sounds/when-items-in-dustbin.mp3", false);
               // Moves the hand from the dustbin to the dust while no piece is being carried,
               // ready for the brush step to show it.
               moveHandHint(kHandAtDust);
               explode();
               cleaningTimeline_->play("RemoveDustBin", false);
           }},
          {2.0f, [this] {
               cleaningTimeline_->play("BrushAni", true);
               arm("brush");
           }}});
}

// The dust stops puffing before the rub ends, so the brush rubs in place of the table's rub.
Step GamePlayScenceFirstClass::brushStep() {
    return {.name = "brush",
            .gesture = Gesture::Rub,
            .target = brush_,
            .work =
                [this] {
                    // Stops the BrushAni loop for as long as the brush is held.
                    stopAt(cleaningTimeline_, 200);
                    pickUp(brush_);
                    showHandHint();
                },
            .over = floorDust_,
            .rubMove = [this](int& moves) { return brushMove(moves); },
            .done = [this] { sendHome(brush_, kBrushHome); },
            .letGo =
                [this] {
                    hideHandHint();
                    sendHomeLooping(brush_, kBrushHome, cleaningTimeline_, "BrushAni");
                },
            .then = {{0.5f, [this] { cleaningTimeline_->play("RemoveBrush", false); }},
                     {2.0f,
                      [this] {
                          explode();
                          cleaningTimeline_->play("SPoangeAni", true);
                      }}},
            .arms = {"sponge"}};
}

bool GamePlayScenceFirstClass::brushMove(int& moves) {
    // A move that misses the dust ends here, so it neither counts towards the rub nor hides the
    // hint.
    if (!overlaps(brush_, floorDust_)) {
        return false;
    }
    hideHandHint();
    // The definition is built afresh on every move, so progress cannot live in it; it is the
    // caller's counter, moves, that carries over from one move to the next.
    RubDef brushing(floorDust_, Rub::Remove, kBrushRub);
    // Ties the puffs to the rubbing sound: the emitter restarts whenever the rub reports its
    // sound.
    brushing.onSound = [this] { dust_->resetSystem(); };
    if (!rub(brushing, moves)) {
        return false;
    }
    // This must come before finishRub, so that the emitter is already stopped when the rub is
    // closed. The true returned after it ends the step and leads to done.
    dust_->stopSystem();
    finishRub(brushing, moves);
    return true;
}

// A spot wiped clean before the sponge was let go keeps its hint hidden.
Step GamePlayScenceFirstClass::spongeStep() {
    return {.name = "sponge",
            .gesture = Gesture::Rub,
            .target = sponge_,
            .work =
                [this] {
                    for (int spot = 0; spot < kSpotCount; ++spot) {
                        if (!spotClean_[spot]) {
                            showHandHint(kSpotHands[spot]);
                        }
                    }
                    // Ends the SPoangeAni loop, which letGo starts again.
                    stopAt(cleaningTimeline_, 330);
                    pickUp(sponge_);
                },
            .over = water_[0],
            .alsoOver = {water_[1]},
            .rubMove = [this](int& moves) { return spongeMove(moves); },
            .done =
                [this] {
                    // Silences the rubbing before the closing sound starts; the other way round,
                    // the closing sound would be stopped too.
                    stopAllEffect();
                    explode();
                    sendHome(sponge_, kSpongeHome);
                    playEffect("sounds/when-water-clean.mp3", false);
                },
            .letGo =
                [this] {
                    // Hides both hands without asking which spots are clean, as hiding one that is
                    // already hidden changes nothing on screen. The next pick-up chooses again
                    // from spotClean_.
                    for (std::string_view hand : kSpotHands) {
                        hideHandHint(hand);
                    }
                    sendHomeLooping(sponge_, kSpongeHome, cleaningTimeline_, "SPoangeAni");
                },
            .then = spongeDoneBeats(),
            .arms = {kMoveItemSteps[0]}};
}

// The sponge goes, the cupboard opens and the first item to put back glows.
std::vector<SceneBeat> GamePlayScenceFirstClass::spongeDoneBeats() {
    return {{0.3f,
             [this] {
                 // More than a hint here: the items' steps use the hand's box as their drop
                 // target, so this position decides where an item can be put down. Moving the hand
                 // during those steps would move the target.
                 moveHandHint(kHandAtCupboard);
                 cleaningTimeline_->play("RemoveSponage", false);
             }},
            {1.0f, [this] {
                 mainTimeline()->play("DoorOpen", false);
                 cleaningTimeline_->play("MoveItemAni1", true);
                 playEffect("sounds/arranging-items.mp3", false);
             }}};
}

// One counter for both spots; a spot at its limit is wiped clean on the move that finds it so.
bool GamePlayScenceFirstClass::spongeMove(int& moves) {
    for (int spot = 0; spot < kSpotCount; ++spot) {
        if (!overlaps(sponge_, water_[spot])) {
            // Goes on to the other spot instead of returning, so a sponge lying over both wipes
            // both in a single move.
            continue;
        }
        hideHandHint(kSpotHands[spot]);
        if (rub(water_[spot], Rub::Remove, moves, kBrushRub)) {
            // Clears whatever the rubbing has left visible of the spot. spotClean_ then remembers
            // it across letting go, so a wiped spot needs no second round.
            water_[spot]->setOpacity(0);
            spotClean_[spot] = true;
            stopAllEffect();
        }
    }
    // The spots may be wiped in either order, and the step ends only when both are marked. Until
    // then the counter keeps its value, even after the first spot is done.
    if (!spotClean_[0] || !spotClean_[1]) {
        return false;
    }
    moves = 0;
    return true;
}

// All three go onto the same spot: the hand hint's own box, which points into the cupboard.
Step GamePlayScenceFirstClass::moveItemStep(int item) {
    eng::Node* moved = moveItems_[item];
    // The last item differs in three ways: it leaves explode to lessonDoneBeats, it arms nothing,
    // and its beats end the level.
    const bool last = item == kMoveItemCount - 1;
    Step step = {.name = kMoveItemSteps[item],
                 .gesture = Gesture::Drag,
                 .target = moved,
                 .work =
                     [this, moved, item] {
                         // Item 0 stops at frame 410, item 1 at 450 and item 2 at 490, each
                         // leaving its own MoveItemAni loop.
                         stopAt(cleaningTimeline_, kMoveItemHeldFrame[item]);
                         pickUp(moved);
                         showHandHint();
                     },
                 .over = handHint(),
                 .whileCarried = hideHintWhenOver(),
                 .done =
                     [this, moved, item, last] {
                         // The carried node vanishes and the main timeline shows the item in the
                         // cupboard instead. Animation names count from 1, so item 0 plays
                         // ShowItem1.
                         moved->setVisible(false);
                         mainTimeline()->play(numbered("ShowItem", item + 1), false);
                         if (!last) {
                             explode();
                         }
                         playEffect(item == 1 ? "sounds/put-item-on-place2.mp3"
                                              : "sounds/put-item-on-place1.mp3",
                                    false);
                     },
                 .letGo =
                     [this, moved, item] {
                         hideHandHint();
                         sendHomeLooping(moved, kMoveItemHome[item], cleaningTimeline_,
                                         numbered("MoveItemAni", item + 1));
                     }};
    // Returning here also keeps the code below in range: for the last item, item + 1 would index
    // past the end of kMoveItemSteps.
    if (last) {
        step.then = lessonDoneBeats();
        return step;
    }
    // Adds 2 because this is the next item, counted from 1: after item 0 the loop is MoveItemAni2,
    // and the step armed is the one at index 1.
    step.then = {
        {1.0f, [this, item] { cleaningTimeline_->play(numbered("MoveItemAni", item + 2), true); }}};
    step.arms = {kMoveItemSteps[item + 1]};
    return step;
}

std::vector<SceneBeat> GamePlayScenceFirstClass::lessonDoneBeats() {
    // The cupboard closes at 1.0 s, the stage is ticked at 2.0 s and the level completes at 6.1 s
    // after the last item.
    return {{1.0f,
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
            {4.1f, [this] { levelCompleteStage(); }}};
}

// --- the carried things -----------------------------------------------------------------------

std::function<void(bool)> GamePlayScenceFirstClass::hideHintWhenOver() {
    return [this](bool isOver) {
        // Works one way: moving off the target again does not bring the hint back. A new pick-up
        // does.
        if (isOver) {
            hideHandHint();
        }
    };
}

// Let go, a tool or an item flies home and its hint loops again; what a rub has reached stays.
void GamePlayScenceFirstClass::sendHomeLooping(eng::Node* node, eng::Vec2 home,
                                               eng::Timeline* timeline, std::string hint) {
    // Captures the timeline and the text by value because the callback runs later. The text is a
    // string rather than a view, since some callers pass a name built on the spot by numbered().
    sendHome(node, home, [timeline, hint] { timeline->play(hint, true); });
}

// Each step as soon as a player can touch it: the book, the shower, the scissors, the comb (let
// go half way), the hair pieces, the brush, the sponge over both spots, the three items.
std::string_view GamePlayScenceFirstClass::autoplaySteps() {
    // The letgo line drops the comb early on purpose, so the way through letGo and the restarted
    // hint is played as well. Names must match the steps' names, and the last wait of 7.5 s leaves
    // room for the 6.1 s of lessonDoneBeats.
    return R"(wait 12.6
shot first-class
step book
await open book
shot first-class-lesson
step open book
step shower
wait 2.5
shot first-class-shower
step scissors
wait 2.5
shot first-class-scissors
letgo 100 comb
shot first-class-combing
step comb
await hair 1
shot first-class-cleaning
step hair 1
step hair 2
step hair 3
step brush
step sponge
await item 1
shot first-class-cupboard
step item 1
step item 2
step item 3
wait 7.5
)";
}
