/*
 * Plays a fashion show and then a juice party as one chain of steps that the player taps through.
 * loadParts collects nodes and timelines from the layouts, and addSteps turns them into steps:
 * work runs at the tap, the timed beats follow, and arms names the step that becomes touchable
 * next. A beat's delay counts from the beat before it, not from the tap. The stage and the table
 * are separate layouts, swapped in toTheTableBeats. The camera stands outside the chain:
 * forwardButtonTapped saves the listeners and the scale, and onScreenShot either leaves for the
 * photo screen or puts them back.
 */
#include "scenes/GamePlayScenceParty.h"

#include "bridge/BannerSqueeze.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/sprite.h"
#include "eng/timeline.h"
#include "screens/GamePlaySceneSnapShot.h"
#include "screens/ScreenDecor.h"

namespace {

// Where the hand goes while it is hidden during the winner's walk, so that it reappears beside the
// cup.
constexpr eng::Vec2 kHandAtPrize{9.19f, 580};
constexpr eng::Vec2 kHandAtJuicer{473.78f, 494.12f};
// Higher than kEatingZ, because the hand still has to point at the juice machine after the table
// has replaced the stage.
constexpr int kHandZ = 2;
constexpr int kEatingZ = 0;
// The frame a stage girl's own timeline is held at when she is tapped, which ends her breathing
// loop before she walks.
constexpr int kBodyRestFrame = 60;
constexpr int kPop1SaidFrame = 60;
constexpr const char* kSelection = "sounds/selection.mp3";
// Girl N's pupil, the same on the stage and at the table.
constexpr std::string_view kStageGirlSteps[GamePlayScenceParty::kGirlCount] = {
    "stage girl 1", "stage girl 2", "stage girl 3"};
// The machine is the fifth entry, so "work 4" arms it through the same index rule as the others:
// work N arms kWorkSteps[N].
constexpr std::string_view kWorkSteps[GamePlayScenceParty::kWorkCount] = {
    "work 1", "work 2", "work 3", "work 4", "juice machine"};
// Odd items are the girls' cookies, even ones their glasses.
constexpr std::string_view kItemSteps[GamePlayScenceParty::kWorkingItemCount] = {
    "girl 1 cookie", "girl 1 glass",  "girl 2 cookie",
    "girl 2 glass",  "girl 3 cookie", "girl 3 glass"};
// The third girl's skeleton has one more bone above the face, so her path differs; a shared path
// would not fit all three.
constexpr const char* kPupilBones[GamePlayScenceParty::kGirlCount] = {
    "Main/faceBone/lenBone/len", "Main/faceBone/lenBone/len", "Main/BodyBone/faceBone/lenBone/len"};

}  // namespace

// What differs between the first two girls' shows; the third wins and has a show of her own.
struct GamePlayScenceParty::Presentation {
    // Counts from 1, so it is also the index of the next girl's name in kStageGirlSteps.
    int number;
    const char* walk;
    const char* speech;
    // Seconds between the start of her speech and her board, not between the tap and the board.
    float boardAfter;
    const char* board;
    const char* back;
};

// Order matters here: the parts are looked up first and addSteps comes last, because the steps
// copy node and timeline pointers while they are being built. A part loaded after addSteps would
// reach them as null.
void GamePlayScenceParty::loadParts() {
    working1_ = part("working1");

    const LayoutRoot hand = addLayout("HandAni1.csb", kHandStart, {0, 0}, kHandZ);
    hand.node->setRotation(kHandRotation);
    addHandHint("Hand", hand.node, hand.timeline);

    loadPart("Light", "PartyLight.csb")->play("lightAni", true);
    loadPart("Curtin", "PartyCurtin.csb")->play("lightAni", true);
    stageTimeline_ = loadPart("GirlBg", "PartyGirl.csb");
    for (int number = 1; number <= kGirlCount; ++number) {
        const AnimatedNode girl = loadGirl("GirlBg/" + numbered("Girl", number));
        stageGirls_[number - 1] = girl.node;
        stageGirlTimelines_[number - 1] = girl.timeline;
        girl.timeline->play("BreathAni", true);
    }
    for (int number = 1; number <= kGirlCount; ++number) {
        addPupil(stageGirls_[number - 1], kPupilBones[number - 1]);
    }
    pop1Timeline_ = loadPart("Pop1", "PartyPop1.csb");

    // The table is loaded together with the stage, so the change of place in toTheTableBeats is a
    // matter of visibility and loads nothing.
    eating_ = addLayout("PartyJucieEating.csb", kLayoutCentre, {0.5f, 0.5f}, kEatingZ);
    for (int number = 1; number <= kGirlCount; ++number) {
        const AnimatedNode girl = loadGirl(eating_.node, numbered("Girl", number));
        tableGirls_[number - 1] = girl.node;
        // This timeline is not kept, since no later step stops a table girl's breathing; the stage
        // girls' timelines are kept for presentGirl.
        girl.timeline->play("BreathAni", true);
    }
    for (int number = 1; number <= kGirlCount; ++number) {
        addPupil(tableGirls_[number - 1], kPupilBones[number - 1]);
    }
    // The search starts at the table's root because the main layout has a "Pop1" of its own,
    // loaded above.
    pop2Timeline_ = loadPart(eating_.node, "Pop1", "PartyPop2.csb");
    juiceTimeline_ = loadPart(eating_.node, "JuiceBg", "PartyJucieMaking.csb");
    for (int number = 1; number <= kWorkCount; ++number) {
        works_[number - 1] = part(eating_.node, "JuiceBg/" + numbered("work", number));
    }
    for (int number = 1; number <= kWorkingItemCount; ++number) {
        workingItems_[number - 1] = part(eating_.node, numbered("workingItem", number));
    }
    addSteps();
}

// The first girl enters after 3 seconds. The hand and her step come together 2 seconds later, 5
// seconds into the scene, so a tap during her entrance does not start the show.
void GamePlayScenceParty::startIntro() {
    switchMusic("sounds/music-turn-on.mp3");
    playEffect("sounds/Partystart.mp3", false);
    then({{3.0f, [this] { stageTimeline_->play("girlComing1", false); }},
          {2.0f, [this] {
               showHandHint();
               arm(kStageGirlSteps[0]);
           }}});
}

// The stage, the juice and the table in turn; the camera answers from the table on, and after
// a capture that failed.
void GamePlayScenceParty::addSteps() {
    std::vector<Step> steps;
    addStageSteps(steps);
    addJuiceSteps(steps);
    addTableSteps(steps);
    // The frame adds the camera button after the parts.
    steps.push_back({.name = "camera",
                     .findTarget = [this] { return static_cast<eng::Node*>(cameraButton()); },
                     .hit = [this](eng::Vec2 point) { return hits(cameraButton(), point); },
                     .work =
                         [this] {
                             // Touch goes off before the capture starts, so a second tap cannot
                             // ask for another photo. onScreenShot turns it on again if the
                             // capture fails.
                             disableSceneTouch();
                             forwardButtonTapped();
                         }});
    setSteps(std::move(steps));
}

void GamePlayScenceParty::onLeaveHome() {
    switchMusic("sounds/bg.mp3");
}

// The old track is stopped before the new one starts; the intro, the move to the table and leaving
// for home all change music through here.
void GamePlayScenceParty::switchMusic(std::string_view path) {
    stopbackGroundMusic();
    playbackGroundMusic(path);
}

// --- the stage --------------------------------------------------------------------------------

// The hand points at the girl who waits at the back of the catwalk, and she may be tapped; the
// third wins, and the hand points at the cup that takes the party to the table.
void GamePlayScenceParty::addStageSteps(std::vector<Step>& steps) {
    // These must stay static: the steps' work lambdas hold references to the entries and run long
    // after this method has returned.
    static constexpr Presentation kShows[] = {
        {1, "girlComingOnStage", "sounds/PartySpeake1.mp3", 3.0f, "ShowBoard1", "girlBack1"},
        {2, "GirlStage2", "sounds/PartySpeake2.mp3", 6.0f, "ShowBoard2", "girlBack2"},
    };
    // Girl 1 arms kStageGirlSteps[1], which is "stage girl 2", and girl 2 arms "stage girl 3",
    // whose step is built separately below.
    for (const Presentation& girl : kShows) {
        steps.push_back({.name = kStageGirlSteps[girl.number - 1],
                         .target = stageGirls_[girl.number - 1],
                         .work = [this, &girl] { presentGirl(girl.number, girl.walk); },
                         .then = showBeats(girl),
                         .arms = {kStageGirlSteps[girl.number]}});
    }
    steps.push_back({.name = kStageGirlSteps[2],
                     .target = stageGirls_[2],
                     .work =
                         [this] {
                             // presentGirl hides the hand first, so the move to the cup is not
                             // seen. The last of winnerBeats shows it at the new place.
                             presentGirl(3, "GirlStage3");
                             moveHandHint(kHandAtPrize);
                         },
                     .then = winnerBeats(),
                     .arms = {"cup"}});
    steps.push_back({.name = "cup",
                     .target = working1_,
                     .sound = kSelection,
                     .work =
                         [this] {
                             // The hand gets its place at the juicer already now, though it is
                             // next shown only after the fourth ingredient. The steps in between
                             // leave it hidden.
                             hideHandHintAt(kHandAtJuicer);
                             mainTimeline()->play("TroffMove", false);
                         },
                     .then = toTheTableBeats(),
                     .arms = {kWorkSteps[0]}});
}

// Two timelines work together: the girl's own one is stopped in its rest pose, while the stage's
// shared one carries her along the walk. The footsteps last until the first beat of her show,
// where stopAllEffect cuts them off before she speaks.
void GamePlayScenceParty::presentGirl(int number, std::string_view walk) {
    stopAt(stageGirlTimelines_[number - 1], kBodyRestFrame);
    hideHandHint();
    stageTimeline_->play(walk, false);
    playEffect("sounds/taking-step.mp3", false);
}

std::vector<GamePlayScene::Beat> GamePlayScenceParty::showBeats(const Presentation& girl) {
    eng::Timeline* body = stageGirlTimelines_[girl.number - 1];
    // Counted from the tap, girl 1 speaks at 1.5 seconds, shows her board at 4.5, walks back at
    // 6.5 and the hand returns at 9.5. Girl 2's board waits 6 seconds instead of 3, which moves
    // her last three beats to 7.5, 9.5 and 12.5.
    return {{1.5f,
             [this, body, speech = girl.speech] {
                 stopAllEffect();
                 playEffect(speech, false);
                 body->play("HandAni1", false);
             }},
            {girl.boardAfter, [this, board = girl.board] { mainTimeline()->play(board, false); }},
            {2.0f,
             [this, back = girl.back] {
                 explode();
                 stageTimeline_->play(back, false);
             }},
            {3.0f, [this] { showHandHint(); }}};
}

std::vector<GamePlayScene::Beat> GamePlayScenceParty::winnerBeats() {
    eng::Timeline* body = stageGirlTimelines_[2];
    // From the tap: speech at 1.5 seconds, board at 4.6, win at 6.6, popup at 7.6, its voice at
    // 8.6, popup out at 9.6 and the hand at the cup at 10.6. The cup is armed when this chain is
    // through.
    return {{1.5f,
             [this, body] {
                 stopAllEffect();
                 playEffect("sounds/PartySpeake3.mp3", false);
                 body->play("HandAni2", false);
             }},
            {3.1f, [this] { mainTimeline()->play("ShowBoard3", false); }},
            {2.0f,
             [this] {
                 playEffect("sounds/when-she-win.mp3", false);
                 explode();
             }},
            {1.0f,
             [this, body] {
                 // Unlike the other two she has no walk back, so her breathing loop, stopped by
                 // presentGirl, is started again here.
                 body->play("BreathAni", true);
                 mainTimeline()->play("PopUpComing", false);
             }},
            {1.0f,
             [this] {
                 playEffect("sounds/partyPop1.mp3", false);
                 pop1Timeline_->play("lipAni1", true);
             }},
            {1.0f,
             [this] {
                 // The lips were started as a loop and would go on moving for ever, so they are
                 // stopped on a fixed frame before the popup leaves.
                 stopAt(pop1Timeline_, kPop1SaidFrame);
                 mainTimeline()->play("PopUpOut", false);
                 playEffect("sounds/when-girl-win.mp3", false);
             }},
            {1.0f, [this] {
                 explode();
                 showHandHint();
             }}};
}

std::vector<GamePlayScene::Beat> GamePlayScenceParty::toTheTableBeats() {
    // The swap comes 3 seconds after the tap, the camera at 4, the popup's voice at 5, its exit at
    // 8.1 and the juice board at 9.1. "work 1" is armed after the last beat at 10.1.
    return {{1.5f, [this] { explode(); }},
            {1.5f,
             [this] {
                 switchMusic("sounds/bg.mp3");
                 mainLayout()->setVisible(false);
                 eating_.node->setVisible(true);
             }},
            {1.0f,
             [this] {
                 // The camera is shown and armed in the same beat by a direct call, because this
                 // step's arms waits for the end of the chain. A photo can therefore be taken
                 // about 6 seconds before the first ingredient answers.
                 cameraButton()->setVisible(true);
                 arm("camera");
                 eating_.timeline->play("PopUpcoming", false);
             }},
            {1.0f,
             [this] {
                 playEffect("sounds/partyPop11.mp3", false);
                 pop2Timeline_->play("lipAni1", false);
             }},
            {3.1f, [this] { eating_.timeline->play("POpUpOut", false); }},
            {1.0f,
             [this] {
                 explode();
                 eating_.timeline->play("JuiceBgComing", false);
             }},
            {1.0f, [this] { juiceTimeline_->play("WorkAni1", true); }}};
}

// --- the juice --------------------------------------------------------------------------------

// Four ingredients drop into the machine; the hand points at it after the last.
void GamePlayScenceParty::addJuiceSteps(std::vector<Step>& steps) {
    // Start frames of the four drops, 80 apart. Indexed by number - 1, so ingredient 3 starts at
    // 190.
    static constexpr int kDropFrames[] = {30, 110, 190, 270};
    // Stops before kWorkCount: the fifth work is the machine, which has a step of its own below.
    for (int number = 1; number < kWorkCount; ++number) {
        Step work{.name = kWorkSteps[number - 1],
                  .target = works_[number - 1],
                  .sound = kSelection,
                  .work =
                      [this, number] {
                          stopAtAndPlay(juiceTimeline_, kDropFrames[number - 1],
                                        numbered("Move", number), false);
                      },
                  .arms = {kWorkSteps[number]}};
        // After ingredients 1 to 3 the next one's loop starts, for example "WorkAni2" after work
        // 1. The fourth has no successor, so its chain waits 2.9 seconds and brings the hand to
        // the machine instead.
        if (number + 1 < kWorkCount) {
            work.then = {{1.0f, [this, number] {
                              explode();
                              juiceTimeline_->play(numbered("WorkAni", number + 1), true);
                          }}};
        } else {
            work.then = {{2.9f, [this] {
                              explode();
                              showHandHint();
                          }}};
        }
        steps.push_back(std::move(work));
    }
    steps.push_back({.name = kWorkSteps[kWorkCount - 1],
                     .target = works_[kWorkCount - 1],
                     .sound = kSelection,
                     .work =
                         [this] {
                             hideHandHint();
                             stopAtAndPlay(juiceTimeline_, 270, "MachineWorking", false);
                         },
                     .then = juiceBeats(),
                     .arms = {kItemSteps[0]}});
}

std::vector<GamePlayScene::Beat> GamePlayScenceParty::juiceBeats() {
    // From the tap on the machine: glass at 2.4 seconds, juice at 3.4, sounds cut at 4.6, juice
    // board out at 5.6, and the first cookie's loop at 6.6, just before its step is armed.
    return {{2.4f,
             [this] {
                 explode();
                 juiceTimeline_->play("GlassComing", false);
             }},
            {1.0f, [this] { juiceTimeline_->play("JucieDrop", false); }},
            {1.2f, [this] { stopAllEffect(); }},
            {1.0f,
             [this] {
                 explode();
                 eating_.timeline->play("JuiceBgOut", false);
             }},
            {1.0f, [this] { eating_.timeline->play("CookAni1", true); }}};
}

// --- the table --------------------------------------------------------------------------------

void GamePlayScenceParty::addTableSteps(std::vector<Step>& steps) {
    for (int number = 1; number <= kWorkingItemCount; ++number) {
        steps.push_back(itemStep(number));
    }
}

// Each girl eats, then drinks. Both of an item's chains count from the tap: the sound of eating
// or drinking, and the item's end that arms the next.
Step GamePlayScenceParty::itemStep(int number) {
    static constexpr int kServeFrames[kWorkingItemCount] = {190, 270, 440, 520, 440, 710};
    // Integer division pairs the items: 1 and 2 give girl 1, 3 and 4 girl 2, 5 and 6 girl 3.
    const int girl = (number + 1) / 2;
    const bool cookie = number % 2 == 1;
    Step item{.name = kItemSteps[number - 1],
              .target = workingItems_[number - 1],
              .sound = kSelection,
              .work = [this, number, girl, cookie] {
                  stopAtAndPlay(eating_.timeline, kServeFrames[number - 1],
                                numbered(cookie ? "CookMove" : "GlassMove", girl), false);
                  // Each girl has her own eating sound, such as "sounds/eat2.mp3", while drinking
                  // shares one.
                  const std::string sound =
                      cookie ? "sounds/eat" + std::to_string(girl) + ".mp3" : "sounds/drink.mp3";
                  // Started inside work as a second chain, so it runs beside the item's own beats:
                  // the sound comes at 0.5 seconds and does not push back the end at 1.5 or 4.
                  then({{0.5f, [this, sound] { playEffect(sound, false); }}});
              }};
    // The last glass arms nothing, and an index of 6 would lie past the end of the names. From
    // then on the camera is what is left to tap.
    if (number < kWorkingItemCount) {
        item.arms = {kItemSteps[number]};
    }
    if (cookie) {
        // A cookie is followed by the same girl's glass, a glass by the next girl's cookie.
        item.then = {{1.5f, [this, girl] {
                          playEffect("sounds/when-eating-ccokies.mp3", false);
                          eating_.timeline->play(numbered("GlassAni", girl), true);
                      }}};
        return item;
    }
    item.then = {{4.0f, [this, girl, number] {
                      playEffect("sounds/when-drinking.mp3", false);
                      explode();
                      // After item 2 this plays "CookAni2" and after item 4 "CookAni3". Without
                      // the test item 6 would ask for a fourth girl.
                      if (number < kWorkingItemCount) {
                          eating_.timeline->play(numbered("CookAni", girl + 1), true);
                      }
                  }}};
    return item;
}

// --- the camera -------------------------------------------------------------------------------

void GamePlayScenceParty::forwardButtonTapped() {
    eng::EventDispatcher& dispatcher = eng::Director::instance().eventDispatcher();
    // The snapshot has to come before the removal, otherwise a failed capture would have nothing
    // to register again.
    listenersBeforePhoto_ = dispatcher.snapshotListeners();
    dispatcher.removeAllEventListeners();
    capturePhoto({});
    // A banner may have squeezed the layer; the photo shows the whole screen.
    squeezeBeforePhoto_ = scaleY();
    // The scale is saved just above because this call changes it; read afterwards, the squeeze
    // could not be restored.
    unsqueezeKeepingBanner(this);
}

// The photo screen shows and saves the picture. A failed capture (a full or read-only folder)
// must not leave the player without a touch or a key: the scene is given back as it was before
// the camera, with a notice.
void GamePlayScenceParty::onScreenShot(bool succeeded, const std::string&) {
    if (succeeded) {
        // The scene is being left, so the saved listeners are dropped and not registered again.
        listenersBeforePhoto_ = {};
        runScene(GamePlaySceneSnapShot::createScene(), kPhotoFadeSeconds);
        return;
    }
    showWhatThePhotoHid();
    // The tap used up the camera's step, so it is armed once more to allow another try.
    arm("camera");
    setScaleY(squeezeBeforePhoto_);
    // Undoes removeAllEventListeners; enableSceneTouch then undoes the camera step's own lock.
    // Both are needed before the player can touch the scene again.
    listenersBeforePhoto_.registerAgain(eng::Director::instance().eventDispatcher());
    enableSceneTouch();
    showPhotoNotSaved(this);
}

// The stage girls, the cup, the juice and the six items, each as soon as a player can touch it,
// then the camera once the last girl has drunk.
std::string_view GamePlayScenceParty::autoplaySteps() {
    // Names here must match the step names exactly. The waits follow the beats: 4.6 seconds falls
    // just after girl 1's board at 4.5, 5 after the winner's at 4.6, and 5.5 outlasts the last
    // glass's chain of 4.
    return R"(await stage girl 1
shot party
step stage girl 1
wait 4.6
shot party-first-girl
step stage girl 2
step stage girl 3
wait 5
shot party-winner
step cup
await work 1
shot party-juice
step work 1
step work 2
step work 3
step work 4
step juice machine
step girl 1 cookie
step girl 1 glass
step girl 2 cookie
step girl 2 glass
step girl 3 cookie
step girl 3 glass
wait 5.5
shot party-table
step camera
)";
}
