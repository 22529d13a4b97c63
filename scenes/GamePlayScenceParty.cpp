#include "scenes/GamePlayScenceParty.h"

#include "bridge/BannerSqueeze.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/sprite.h"
#include "eng/timeline.h"
#include "screens/GamePlaySceneSnapShot.h"
#include "screens/ScreenDecor.h"

namespace {

constexpr eng::Vec2 kHandAtPrize{9.19f, 580};
constexpr eng::Vec2 kHandAtJuicer{473.78f, 494.12f};
constexpr int kHandZ = 2;
constexpr int kEatingZ = 0;
constexpr int kBodyRestFrame = 60;
constexpr int kPop1SaidFrame = 60;
constexpr const char* kSelection = "sounds/selection.mp3";
// Girl N's pupil, the same on the stage and at the table.
constexpr const char* kPupilBones[GamePlayScenceParty::kGirlCount] = {
    "Main/faceBone/lenBone/len", "Main/faceBone/lenBone/len", "Main/BodyBone/faceBone/lenBone/len"};

}  // namespace

// What differs between the first two girls' shows; the third wins and has a show of her own.
struct GamePlayScenceParty::Presentation {
    int number;
    const char* walk;
    const char* speech;
    float boardAfter;
    const char* board;
    const char* back;
};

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

    eating_ = addLayout("PartyJucieEating.csb", kLayoutCentre, {0.5f, 0.5f}, kEatingZ);
    for (int number = 1; number <= kGirlCount; ++number) {
        const AnimatedNode girl = loadGirl(eating_.node, numbered("Girl", number));
        tableGirls_[number - 1] = girl.node;
        girl.timeline->play("BreathAni", true);
    }
    for (int number = 1; number <= kGirlCount; ++number) {
        addPupil(tableGirls_[number - 1], kPupilBones[number - 1]);
    }
    pop2Timeline_ = loadPart(eating_.node, "Pop1", "PartyPop2.csb");
    juiceTimeline_ = loadPart(eating_.node, "JuiceBg", "PartyJucieMaking.csb");
    for (int number = 1; number <= kWorkCount; ++number) {
        works_[number - 1] = part(eating_.node, "JuiceBg/" + numbered("work", number));
    }
    for (int number = 1; number <= kWorkingItemCount; ++number) {
        workingItems_[number - 1] = part(eating_.node, numbered("workingItem", number));
    }
}

void GamePlayScenceParty::startIntro() {
    switchMusic("sounds/music-turn-on.mp3");
    playEffect("sounds/Partystart.mp3", false);
    then({{3.0f, [this] { stageTimeline_->play("girlComing1", false); }},
          {2.0f, [this] { pointAtStageGirl(1); }}});
}

void GamePlayScenceParty::onStepTouchBegan(eng::Vec2 point) {
    if (cameraArmed && hits(cameraButton(), point)) {
        disableSceneTouch();
        forwardButtonTapped();
        return;
    }
    static constexpr Presentation kShows[] = {
        {1, "girlComingOnStage", "sounds/PartySpeake1.mp3", 3.0f, "ShowBoard1", "girlBack1"},
        {2, "GirlStage2", "sounds/PartySpeake2.mp3", 6.0f, "ShowBoard2", "girlBack2"},
    };
    firstHit(point, {{&stageGirlArmed[0], stageGirls_[0], [this] { showGirl(kShows[0]); }},
                     {&stageGirlArmed[1], stageGirls_[1], [this] { showGirl(kShows[1]); }},
                     {&stageGirlArmed[2], stageGirls_[2], [this] { winnerStep(); }}});
    if (working1Armed && hits(working1_, point)) {
        toTheTableStep();
    }
    firstHit(point,
             {{&workArmed[0], works_[0], [this] { workStep(1); }},
              {&workArmed[1], works_[1], [this] { workStep(2); }},
              {&workArmed[2], works_[2], [this] { workStep(3); }},
              {&workArmed[3], works_[3], [this] { workStep(4); }},
              {&workArmed[4], works_[4], [this] { juiceMachineStep(); }}},
             kSelection);
    for (int number = 1; number <= kWorkingItemCount; ++number) {
        if (workingItemArmed[number - 1] && hits(workingItems_[number - 1], point)) {
            playEffect(kSelection, false);
            itemStep(number);
        }
    }
}

void GamePlayScenceParty::onLeaveHome() {
    switchMusic("sounds/bg.mp3");
}

void GamePlayScenceParty::switchMusic(std::string_view path) {
    stopbackGroundMusic();
    playbackGroundMusic(path);
}

// --- the stage --------------------------------------------------------------------------------

// The hand points at the girl who waits at the back of the catwalk, and she may be tapped.
void GamePlayScenceParty::pointAtStageGirl(int number) {
    showHandHint();
    stageGirlArmed[number - 1] = true;
}

// What every girl does when she is tapped: she stops breathing and walks to the front.
void GamePlayScenceParty::presentGirl(int number, std::string_view walk) {
    stageGirlArmed[number - 1] = false;
    stopAt(stageGirlTimelines_[number - 1], kBodyRestFrame);
    hideHandHint();
    stageTimeline_->play(walk, false);
    playEffect("sounds/taking-step.mp3", false);
}

void GamePlayScenceParty::showGirl(const Presentation& girl) {
    presentGirl(girl.number, girl.walk);
    eng::Timeline* body = stageGirlTimelines_[girl.number - 1];
    then({{1.5f,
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
          {3.0f, [this, next = girl.number + 1] { pointAtStageGirl(next); }}});
}

void GamePlayScenceParty::winnerStep() {
    presentGirl(3, "GirlStage3");
    moveHandHint(kHandAtPrize);
    eng::Timeline* body = stageGirlTimelines_[2];
    then({{1.5f,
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
               stopAt(pop1Timeline_, kPop1SaidFrame);
               mainTimeline()->play("PopUpOut", false);
               playEffect("sounds/when-girl-win.mp3", false);
           }},
          {1.0f, [this] {
               explode();
               showHandHint();
               working1Armed = true;
           }}});
}

void GamePlayScenceParty::toTheTableStep() {
    working1Armed = false;
    playEffect(kSelection, false);
    hideHandHintAt(kHandAtJuicer);
    mainTimeline()->play("TroffMove", false);
    then({{1.5f, [this] { explode(); }},
          {1.5f,
           [this] {
               switchMusic("sounds/bg.mp3");
               mainLayout()->setVisible(false);
               eating_.node->setVisible(true);
           }},
          {1.0f,
           [this] {
               cameraButton()->setVisible(true);
               cameraArmed = true;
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
          {1.0f, [this] {
               juiceTimeline_->play("WorkAni1", true);
               workArmed[0] = true;
           }}});
}

// --- the juice --------------------------------------------------------------------------------

void GamePlayScenceParty::workStep(int number) {
    static constexpr int kDropFrames[] = {30, 110, 190, 270};
    workArmed[number - 1] = false;
    stopAtAndPlay(juiceTimeline_, kDropFrames[number - 1], numbered("Move", number), false);
    if (number + 1 < kWorkCount) {
        then({{1.0f, [this, number] {
                   explode();
                   juiceTimeline_->play(numbered("WorkAni", number + 1), true);
                   workArmed[number] = true;
               }}});
    } else {
        then({{2.9f, [this, number] {
                   explode();
                   showHandHint();
                   workArmed[number] = true;
               }}});
    }
}

void GamePlayScenceParty::juiceMachineStep() {
    workArmed[kWorkCount - 1] = false;
    hideHandHint();
    stopAtAndPlay(juiceTimeline_, 270, "MachineWorking", false);
    then({{2.4f,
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
          {1.0f, [this] {
               eating_.timeline->play("CookAni1", true);
               workingItemArmed[0] = true;
           }}});
}

// --- the table --------------------------------------------------------------------------------

// Odd items are the girls' cookies, even ones their glasses; each girl eats, then drinks. Both
// of an item's callbacks count from the tap.
void GamePlayScenceParty::itemStep(int number) {
    static constexpr int kServeFrames[kWorkingItemCount] = {190, 270, 440, 520, 440, 710};
    const int girl = (number + 1) / 2;
    const bool cookie = number % 2 == 1;
    workingItemArmed[number - 1] = false;
    stopAtAndPlay(eating_.timeline, kServeFrames[number - 1],
                  numbered(cookie ? "CookMove" : "GlassMove", girl), false);
    if (cookie) {
        then({{0.5f,
               [this, girl] { playEffect("sounds/eat" + std::to_string(girl) + ".mp3", false); }}});
        then({{1.5f, [this, girl, number] {
                   playEffect("sounds/when-eating-ccokies.mp3", false);
                   eating_.timeline->play(numbered("GlassAni", girl), true);
                   workingItemArmed[number] = true;
               }}});
        return;
    }
    then({{0.5f, [this] { playEffect("sounds/drink.mp3", false); }}});
    then({{4.0f, [this, girl, number] {
               playEffect("sounds/when-drinking.mp3", false);
               explode();
               if (number < kWorkingItemCount) {
                   eating_.timeline->play(numbered("CookAni", girl + 1), true);
                   workingItemArmed[number] = true;
               }
           }}});
}

// --- the camera -------------------------------------------------------------------------------

void GamePlayScenceParty::forwardButtonTapped() {
    eng::EventDispatcher& dispatcher = eng::Director::instance().eventDispatcher();
    listenersBeforePhoto_ = dispatcher.snapshotListeners();
    dispatcher.removeAllEventListeners();
    capturePhoto({});
    // A banner may have squeezed the layer; the photo shows the whole screen.
    squeezeBeforePhoto_ = scaleY();
    unsqueezeKeepingBanner(this);
}

// The photo screen shows and saves the picture. A failed capture (a full or read-only folder)
// must not leave the player without a touch or a key: the scene is given back as it was before
// the camera, with a notice.
void GamePlayScenceParty::onScreenShot(bool succeeded, const std::string&) {
    if (succeeded) {
        listenersBeforePhoto_ = {};
        runScene(GamePlaySceneSnapShot::createScene(), kPhotoFadeSeconds);
        return;
    }
    showWhatThePhotoHid();
    setScaleY(squeezeBeforePhoto_);
    listenersBeforePhoto_.registerAgain(eng::Director::instance().eventDispatcher());
    enableSceneTouch();
    showPhotoNotSaved(this);
}

// The stage girls as soon as each is armed, the cup, the juice, the six items, then the camera.
std::string_view GamePlayScenceParty::autoplaySteps() {
    return R"(wait 5.1
shot party
tapnode GirlBg/Girl1
wait 4.6
shot party-first-girl
wait 5
tapnode GirlBg/Girl2
wait 12.6
tapnode GirlBg/Girl3
wait 5
shot party-winner
wait 5.7
tapnode working1
wait 10.3
shot party-juice
tapnode JuiceBg/work1
wait 1.1
tapnode JuiceBg/work2
wait 1.1
tapnode JuiceBg/work3
wait 1.1
tapnode JuiceBg/work4
wait 3
tapnode JuiceBg/work5
wait 6.8
tapnode workingItem1
wait 1.6
tapnode workingItem2
wait 4.1
tapnode workingItem3
wait 1.6
tapnode workingItem4
wait 4.1
tapnode workingItem5
wait 1.6
tapnode workingItem6
wait 5.5
shot party-table
tapnode camera
)";
}
