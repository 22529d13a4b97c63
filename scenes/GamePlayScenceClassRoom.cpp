/*
 * Plays a classroom scene as a chain of eight touch steps, from the board through chalk, duster,
 * calendar and pencil to the phone call. loadParts looks up the nodes and timelines and then
 * builds the steps that drive them; startIntro plays the opening and arms the first step. From
 * there control passes by name: a touch runs a step's work, its timed beats follow, and its arms
 * entry unlocks the next step. The steps share their timelines and one hand hint, so whatever one
 * step leaves looping or showing, a later one has to stop or hide.
 */
#include "scenes/GamePlayScenceClassRoom.h"

#include <string>

#include "eng/timeline.h"

namespace {

constexpr eng::Vec2 kHandAtBoard{354, 536};
constexpr eng::Vec2 kHandAtCalendar{738, 428};
constexpr eng::Vec2 kHandAtPhone{2.35f, 499.14f};
constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kChalkRub = "sounds/chowk-rub.mp3";
constexpr const char* kButtonPress = "sounds/button-press.mp3";

}  // namespace

void GamePlayScenceClassRoom::loadParts() {
    loadHandHint("Hand", "HandAni.csb");
    loadGirls(girls_, girlTimelines_);
    addPupil(girls_[0], "Main/faceBone/lenBone/len");
    addPupil(girls_[1], "Main/faceBone/lenBone/len");
    // The third girl's bone tree has one more level, BodyBone, so her path differs from the other
    // two.
    addPupil(girls_[2], "Main/BodyBone/faceBone/lenBone/len");
    for (int number = 1; number <= kWorkingItemCount; ++number) {
        // Part numbers start at 1 and the array at 0: the steps below take slot 0 for the board, 1
        // for the calendar, 2 for the pencil and 3 for the phone.
        workingItems_[number - 1] = part(numbered("workingItem", number));
    }
    boardBg_ = part("BoardBg");
    boardTimeline_ = runPartTimeline(boardBg_, "ClasswhiteBorad.csb");
    text4_ = part("BoardBg/Text4");
    chalk_ = part("BoardBg/" + numbered("BoardItem", 1));
    duster_ = part("BoardBg/" + numbered("BoardItem", 2));
    // The star is a child of the duster, so it travels along while the duster is carried.
    star_ = part("BoardBg/" + numbered("BoardItem", 2) + "/Star");
    phoneTimeline_ = loadPart("MobileBg", "ClassMobile.csb");
    mobile_ = part("MobileBg/mobile");
    popUpTimeline_ = loadPart("MobileBg/PopUp", "ClassPop1.csb");
    // Has to come last: the steps copy pointers such as text4_ and mobile_ when they are built, so
    // a part looked up after this would still be null in them.
    addSteps();
}

void GamePlayScenceClassRoom::startIntro() {
    // A beat's delay counts from the beat before it, so the board is armed 3.0 + 8.0 = 11 s into
    // the scene.
    then({{3.0f,
           [this] {
               openBookTimeline()->play("BookComing", false);
               playEffect("sounds/board-popup.mp3", false);
           }},
          {8.0f, [this] {
               showHandHint();
               arm("board");
           }}});
    // The times in the second girl's list add up to 10.2 s against 5.9 s for the other two, which
    // keeps the class from moving in unison.
    runIdleLoop(girls_[0], girlTimelines_[0], 0.5f,
                {{0.5f, "BreathAni"}, {2.2f, "HandAni1"}, {3.2f, ""}});
    runIdleLoop(girls_[1], girlTimelines_[1], 0.5f,
                {{1.0f, "BreathAni"}, {2.2f, "HandAni1"}, {7.0f, ""}});
    runIdleLoop(girls_[2], girlTimelines_[2], 0.5f,
                {{0.5f, "BreathAni"}, {2.2f, "HandAni1"}, {3.2f, ""}});
}

// --- the steps --------------------------------------------------------------------------------

void GamePlayScenceClassRoom::addSteps() {
    // The names in the arms entries link the steps, so renaming a step means changing the entry
    // that arms it and the autoplay script too. The chalk is the target of two steps, told apart
    // by name.
    setSteps({boardStep(), chalkStep(), dusterStep(), secondChalkStep(), calendarStep(),
              pencilStep(), phoneStep(), dialStep()});
}

// One tap dials all three digits and starts the call.
Step GamePlayScenceClassRoom::dialStep() {
    // Arms nothing, being the last step: the final beat of callBeats completes the level instead.
    return {.name = "dial", .target = mobile_, .work = [this] { dial(); }, .then = callBeats()};
}

Step GamePlayScenceClassRoom::boardStep() {
    return {.name = "board",
            .target = workingItems_[0],
            .sound = kSelection,
            .work =
                [this] {
                    playEffect("sounds/when -touch-on-board.mp3", false);
                    hideHandHintAt(kHandAtBoard);
                    // The board's timeline plays three animations in turn: this one at once,
                    // ThingComing after 1.0 s and ChalkAni1 after 2.1 s. The last one loops until
                    // write() stops it.
                    boardTimeline_->play("BgComing", false);
                },
            .then = {{1.0f, [this] { boardTimeline_->play("ThingComing", false); }},
                     {1.1f, [this] { boardTimeline_->play("ChalkAni1", true); }}},
            .arms = {"chalk"}};
}

Step GamePlayScenceClassRoom::chalkStep() {
    return {.name = "chalk",
            .target = chalk_,
            .sound = kSelection,
            .work = [this] { write(120, "Chalkworking1"); },
            .then = {{7.5f,
                      [this] {
                          // Ends the looping rub sound that write() started. It comes before the
                          // next playEffect, which it would otherwise cut off as well.
                          stopAllEffect();
                          explode();
                          // write() hid the chalk, and the second chalk step needs it back as its
                          // target.
                          chalk_->setVisible(true);
                          playEffect("sounds/when-write-wrong.mp3", false);
                          boardTimeline_->play("DusterAni", true);
                      }}},
            .arms = {"duster"}};
}

Step GamePlayScenceClassRoom::dusterStep() {
    const RubDef rubOut(text4_, Rub::Remove, "sounds/duster.mp3");
    return {.name = "duster",
            .gesture = Gesture::Rub,
            .target = duster_,
            .sound = kSelection,
            .work =
                [this] {
                    // Stops the looping DusterAni hint, so that it does not go on playing while
                    // the duster is in hand.
                    stopAt(boardTimeline_, 430);
                    pickUp(duster_);
                    showHandHint();
                },
            .over = text4_,
            .rubbing = rubOut,
            .whileCarried =
                [this](bool isOver) {
                    // The hint goes for good at the first contact, while the star follows the
                    // duster on and off the text.
                    if (isOver) {
                        hideHandHint();
                    }
                    star_->setVisible(isOver);
                },
            .done =
                [this] {
                    // The rub ends with the duster over the text, so whileCarried has left the
                    // star on.
                    star_->setVisible(false);
                    text4_->setVisible(false);
                    sendHome(duster_, kDusterHome);
                },
            .letGo = [this] { dropDuster(); },
            .then = {{1.0f,
                      [this] {
                          explode();
                          boardTimeline_->play("ChalkAni2", true);
                      }}},
            .arms = {"second chalk"}};
}

// Let go before the wrong answer is gone: the duster flies home and its hint loops again.
void GamePlayScenceClassRoom::dropDuster() {
    star_->setVisible(false);
    hideHandHint();
    // Picking the duster up froze the board's timeline at frame 430; without this restart it would
    // stay there with no hint for the next try.
    sendHome(duster_, kDusterHome, [this] { boardTimeline_->play("DusterAni", true); });
}

Step GamePlayScenceClassRoom::secondChalkStep() {
    return {.name = "second chalk",
            .target = chalk_,
            .work = [this] { write(470, "Chalkworking2"); },
            .then = {{7.0f,
                      [this] {
                          explode();
                          stopAllEffect();
                          playEffect("sounds/when-board-writing-done.mp3", false);
                      }},
                     {2.0f,
                      [this] {
                          mainTimeline()->play("bgOut", false);
                          // Moved while still hidden; the hint shows 2.5 s later, once the
                          // calendar button has started to come in.
                          moveHandHint(kHandAtCalendar);
                      }},
                     {1.5f, [this] { mainTimeline()->play("CalendarbtnComing", false); }},
                     {1.0f, [this] { showHandHint(); }}},
            .arms = {"calendar"}};
}

Step GamePlayScenceClassRoom::calendarStep() {
    return {.name = "calendar",
            .target = workingItems_[1],
            .sound = kSelection,
            .work =
                [this] {
                    hideHandHintAt(kHandAtBoard);
                    workingItems_[1]->setVisible(false);
                    mainTimeline()->play("calenderOpen", false);
                },
            .then = {{1.1f, [this] { mainTimeline()->play("pencilComing", false); }},
                     {1.1f,
                      [this] {
                          // Loops as the pencil's hint until the pencil step stops it at frame
                          // 190.
                          mainTimeline()->play("PencilAni", true);
                          playEffect("sounds/mark-date.mp3", false);
                      }}},
            .arms = {"pencil"}};
}

Step GamePlayScenceClassRoom::pencilStep() {
    return {.name = "pencil",
            .target = workingItems_[2],
            .sound = kSelection,
            .work =
                [this] {
                    stopAtAndPlay(mainTimeline(), 190, "pencilWorking", false);
                    playEffect("sounds/pen-sound.mp3", false);
                },
            .then = {{2.0f, [this] { explode(); }},
                     {1.1f,
                      [this] {
                          mainTimeline()->play("PencilOut", false);
                          // Places the hint 2.0 s ahead of the beat that shows it.
                          moveHandHint(kHandAtPhone);
                      }},
                     {2.0f,
                      [this] {
                          showHandHint();
                          mainTimeline()->play("PhoneVibrate", true);
                          playEffect("sounds/dial-numbers.mp3", false);
                      }}},
            .arms = {"phone"}};
}

Step GamePlayScenceClassRoom::phoneStep() {
    return {.name = "phone",
            .target = workingItems_[3],
            .sound = kSelection,
            .work =
                [this] {
                    hideHandHint();
                    // Ends the PhoneVibrate loop on the main timeline; the opened phone then moves
                    // on a timeline of its own.
                    stopAt(mainTimeline(), 380);
                    phoneTimeline_->play("MobileComing", false);
                },
            .then = {{1.0f, [this] { phoneTimeline_->play("HandAni", true); }}},
            .arms = {"dial"}};
}

void GamePlayScenceClassRoom::write(int frame, std::string_view animation) {
    chalk_->setVisible(false);
    stopAtAndPlay(boardTimeline_, frame, animation, false);
    // Loops with no end of its own, so the beats of a step that calls write() must stop the
    // effects.
    playEffect(kChalkRub, true);
}

void GamePlayScenceClassRoom::dial() {
    for (int digit = 0; digit < 3; ++digit) {
        playEffect(kButtonPress, false);
    }
    // Leaves the HandAni loop that the phone step started and goes straight on to the vibrating
    // phone.
    stopAtAndPlay(phoneTimeline_, 120, "MobileVibrate", false);
    playEffect("sounds/phone-dialing.mp3", false);
}

// The third girl comes in and talks in the pop-up; the task book ticks.
std::vector<GamePlayScene::Beat> GamePlayScenceClassRoom::callBeats() {
    // Counted from the tap, the beats fall at 1.0, 2.2, 6.2, 7.2, 8.2, 9.2 and 13.3 s. Both lip
    // animations loop, so each needs its stop: the first at frame 60, where the text changes, the
    // second at 190, before the pop-up leaves.
    return {{1.0f,
             [this] {
                 phoneTimeline_->play("PopUpCome", false);
                 mainTimeline()->play("GirlComing", false);
                 playEffect("sounds/when-3rd-girl-come.mp3", false);
             }},
            {1.2f,
             [this] {
                 playEffect("sounds/prompop1.mp3", false);
                 popUpTimeline_->play("lipAni1", true);
             }},
            {4.0f, [this] { stopAtAndPlay(popUpTimeline_, 60, "ChangeText", false); }},
            {1.0f,
             [this] {
                 playEffect("sounds/prompop2.mp3", false);
                 popUpTimeline_->play("lipAni2", true);
             }},
            {1.0f,
             [this] {
                 stopAt(popUpTimeline_, 190);
                 phoneTimeline_->play("PopUpOut", false);
             }},
            {1.0f, [this] { tickStage(true); }},
            {4.1f, [this] { levelCompleteStage(); }}};
}

// Board, first writing, the duster, second writing, calendar, pencil, phone and the call, each
// as soon as a player can touch it.
std::string_view GamePlayScenceClassRoom::autoplaySteps() {
    // The words after step and await must match the step names exactly. The closing wait of 13.5 s
    // outlasts the 13.3 s of callBeats, so a longer call needs a longer wait here.
    return R"(await board
shot classroom
step board
step chalk
await duster
shot classroom-first-writing
step duster
step second chalk
await calendar
shot classroom-calendar
step calendar
step pencil
step phone
await dial
shot classroom-phone
step dial
wait 13.5
)";
}
