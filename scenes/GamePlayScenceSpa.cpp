#include "scenes/GamePlayScenceSpa.h"

#include <string>

#include "eng/timeline.h"

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kShower = "sounds/showerrr.mp3";
constexpr const char* kDoor = "sounds/door-3-open.mp3";
constexpr const char* kPluck = "sounds/hair-plug.mp3";
constexpr const char* kMaskRub = "sounds/maksrub.mp3";
constexpr float kRinseSeconds = 3.7f;
constexpr float kMaskFadeSeconds = 3.0f;
constexpr float kMaskFadeAfter = 0.5f;
constexpr float kDoneHomeSlow = 0.5f;

}  // namespace

eng::Vec2 GamePlayScenceSpa::homeOf(int panel, int item) {
    if (item == 3) {
        return panel == 1 ? eng::Vec2{697.05f, 89.27f} : eng::Vec2{718.64f, 120.27f};
    }
    return panel == 3 ? eng::Vec2{233.17f, 92.82f} : eng::Vec2{323.55f, 92.82f};
}

void GamePlayScenceSpa::loadParts() {
    dummy_ = part("dummy");
    strip_ = part("strip");
    for (int number = 1; number <= kLegCount; ++number) {
        legs_[number - 1] = part(numbered("leg", number));
    }
    runPartTimeline(part("Curtin"), "MakeUpCuring.csb")->play("CuringAni", true);
    doorTimeline_ = loadPart("Door", "SpaDoor.csb");
    customersTimeline_ = loadPart("girlBg", "SpaGirl1.csb");
    for (int number = 1; number <= kGirlCount; ++number) {
        girls_[number - 1] = loadGirl("girlBg/" + numbered("Girl", number));
    }
    addPupil(girls_[0].node, "Main/faceBone/lenBone/len");
    addPupil(girls_[1].node, "Main/faceBone/lenBone/len");
    addPupil(girls_[2].node, "Main/BodyBone/faceBone/lenBone/len");
    for (int number = 1; number <= kMaskCount; ++number) {
        const std::string mask = numbered("mask", number);
        masks_[0][number - 1] = part("girlBg/Girl1/Main/faceBone/" + mask);
        masks_[1][number - 1] = part("girlBg/Girl3/Main/BodyBone/faceBone/" + mask);
    }
    showerTimeline_ = loadPart("ShowerBg", "HairShower.csb");
    for (int panel = 1; panel <= kPanelCount; ++panel) {
        const std::string name = numbered("btnBg", panel);
        panelTimelines_[panel - 1] = loadPart(name, numbered("SpaGirlBtn", panel) + ".csb");
        for (int item = 1; item <= kItemCount; ++item) {
            items_[panel - 1][item - 1] = part(name + "/" + numbered("WorkingItem", item));
        }
    }
    addRubbingItems();
}

void GamePlayScenceSpa::startIntro() {
    then({{3.0f, [this] {
               playEffect("sounds/SpaOpenpopups.mp3", false);
               openBookTimeline()->play("BookComing", false);
           }}});
    then({{11.0f,
           [this] {
               playEffect(kDoor, false);
               doorTimeline_->play("doorOpen", false);
               customersTimeline_->play("GirlCome1", false);
           }},
          {2.0f, [this] { mainTimeline()->play("ButtonComing", false); }},
          {0.5f, [this] { panelTimelines_[0]->play("ThingComing", false); }},
          {1.5f, [this] {
               explode();
               panelTimelines_[0]->play("WorkingAni1", true);
               armed(1, 1) = true;
           }}});
    for (const AnimatedNode& girl : girls_) {
        runIdleLoop(girl.node, girl.timeline, 1.0f, {{0.5f, "BreathAni"}, {2.3f, ""}});
    }
}

// --- the rubbing table ------------------------------------------------------------------------

void GamePlayScenceSpa::addRubbingItems() {
    auto applying = [](eng::Node* target, std::string_view sound) {
        RubDef rubbing(target, Rub::Apply, sound);
        rubbing.doneOnReaching = true;
        return rubbing;
    };
    RubDef towel(mask(3, 2), Rub::Remove, "sounds/towelrub.mp3");
    towel.doneOnReaching = true;
    rubbingItems_ = {
        {1, 1, dummy_, applying(mask(1, 1), kMaskRub), kDoneHomeSlow, "WorkingAni1",
         [this] {
             then({{1.0f, [this] {
                        explode();
                        armed(1, 2) = true;
                        panelTimelines_[0]->play("WorkingAni2", true);
                    }}});
         }},
        {1, 3, dummy_, applying(mask(1, 2), kMaskRub), kDropBackSeconds, "WorkingAni3",
         [this] {
             then({{1.0f, [this] {
                        explode();
                        panelTimelines_[0]->play("ShowerAgain", true);
                        secondRinseArmed = true;
                    }}});
         }},
        {2, 1, dummy_, applying(mask(3, 1), kMaskRub), kDoneHomeSlow, "WorkingAni1",
         [this] {
             then({{1.0f, [this] {
                        explode();
                        armed(2, 2) = true;
                        playEffect("sounds/firs-girl-mask.mp3", false);
                        panelTimelines_[1]->play("WorkingAni2", true);
                    }}});
         }},
        {2, 3, dummy_, towel, kDropBackSeconds, "WorkingAni3",
         [this] {
             auto showLegs = [this] {
                 legs_[0]->setVisible(true);
                 legs_[1]->setVisible(true);
             };
             then({
                 {1.0f, [this] { explode(); }},
                 {1.0f,
                  [this, showLegs] { nextCustomerComes(2, "GirlOut3", "GirlCome2", 3, showLegs); }},
             });
         }},
        {3, 1, legs_[2], applying(legs_[2], "sounds/wax-apply.mp3"), kDropBackSeconds,
         "WorkingAni1",
         [this] {
             then({{1.0f,
                    [this] {
                        explode();
                        mainTimeline()->play("StripComing", false);
                    }},
                   {1.0f, [this] {
                        mainTimeline()->play("stipAni", true);
                        stripArmed = true;
                    }}});
         }},
    };
}

// The panel that is done goes, its customer walks out, the next one comes in through the door
// and her panel comes up with its first item.
void GamePlayScenceSpa::nextCustomerComes(int panel, std::string_view leaves,
                                          std::string_view comes, int nextPanel,
                                          std::function<void()> beforePanel) {
    panelTimelines_[panel - 1]->play("GirlOut", false);
    then({{1.0f, [this, out = std::string(leaves)] { customersTimeline_->play(out, false); }},
          {2.0f,
           [this, in = std::string(comes)] {
               playEffect(kDoor, false);
               doorTimeline_->play("doorOpen", false);
               customersTimeline_->play(in, false);
           }},
          {2.0f,
           [this, nextPanel, beforePanel] {
               if (beforePanel) {
                   beforePanel();
               }
               panelTimelines_[nextPanel - 1]->play("ThingComing", false);
           }},
          {1.5f, [this, nextPanel] {
               explode();
               panelTimelines_[nextPanel - 1]->play("WorkingAni1", true);
               armed(nextPanel, 1) = true;
           }}});
}

// --- touches ----------------------------------------------------------------------------------

void GamePlayScenceSpa::onStepTouchBegan(eng::Vec2 point) {
    firstHit(
        point,
        {{&armed(1, 1), items_[0][0], [this] { pickUpStep(1, 1, 190); }},
         {&armed(1, 2), items_[0][1],
          [this] { rinse(1, [this] { fadeOut(mask(1, 1), kMaskFadeSeconds, kMaskFadeAfter); }); }},
         {&armed(1, 3), items_[0][2], [this] { pickUpStep(1, 3, 290); }}},
        kSelection);
    if (dragging(1, 1) || dragging(1, 3)) {
        return;
    }
    firstHit(point, {{&secondRinseArmed, items_[0][1], [this] { secondRinseStep(); }}}, kSelection);
    firstHit(point,
             {{&armed(2, 1), items_[1][0], [this] { pickUpStep(2, 1, 190); }},
              {&armed(3, 1), items_[2][0], [this] { pickUpStep(3, 1, 190); }},
              {&armed(2, 2), items_[1][1],
               [this] {
                   rinse(2, [this] {
                       fadeOut(mask(3, 1), kMaskFadeSeconds, kMaskFadeAfter);
                       fadeIn(mask(3, 2), kMaskFadeSeconds, kMaskFadeAfter);
                   });
               }},
              {&armed(3, 2), items_[2][1], [this] { secondTreatmentStep(); }},
              {&armed(2, 3), items_[1][2], [this] { pickUpStep(2, 3, 290); }},
              {&armed(3, 3), items_[2][2], [this] { lastTreatmentStep(); }}},
             kSelection);
    firstHit(point, {{&stripArmed, strip_, [this] { stripStep(); }}}, kSelection);
}

void GamePlayScenceSpa::pickUpStep(int panel, int item, int restFrame) {
    stopAt(panelTimelines_[panel - 1], restFrame);
    ::pickUp(items_[panel - 1][item - 1]);
    dragging(panel, item) = true;
}

void GamePlayScenceSpa::onStepTouchMoved(eng::Vec2 point) {
    for (size_t index = 0; index < rubbingItems_.size(); ++index) {
        RubbingItem& row = rubbingItems_[index];
        if (!dragging(row.panel, row.item)) {
            continue;
        }
        eng::Node* item = items_[row.panel - 1][row.item - 1];
        dragTo(item, point);
        if (!overlaps(item, row.over) || !rub(row.rubbing, rubMoveCount[index])) {
            continue;
        }
        finishRub(row.rubbing, rubMoveCount[index]);
        armed(row.panel, row.item) = false;
        dragging(row.panel, row.item) = false;
        sendHome(item, homeOf(row.panel, row.item), {}, row.doneHomeSeconds);
        row.done();
    }
}

void GamePlayScenceSpa::onStepTouchEnded() {
    for (const RubbingItem& row : rubbingItems_) {
        if (!dragging(row.panel, row.item)) {
            continue;
        }
        dragging(row.panel, row.item) = false;
        eng::Timeline* panel = panelTimelines_[row.panel - 1];
        const std::string hint(row.hint);
        sendHome(items_[row.panel - 1][row.item - 1], homeOf(row.panel, row.item),
                 [panel, hint] { panel->play(hint, true); });
    }
}

// --- the tap steps ----------------------------------------------------------------------------

// Panel 1's and panel 2's rinse: the shower runs over the face while the masks change.
void GamePlayScenceSpa::rinse(int panel, std::function<void()> fades) {
    stopAt(panelTimelines_[panel - 1], 240);
    eng::Node* shower = items_[panel - 1][1];
    startWorking(shower, showerTimeline_, kShower);
    fades();
    armed(panel, 2) = false;
    then({{kRinseSeconds, [this, panel, shower] {
               doneWorking(shower);
               armed(panel, 3) = true;
               panelTimelines_[panel - 1]->play("WorkingAni3", true);
           }}});
}

void GamePlayScenceSpa::secondRinseStep() {
    stopAt(panelTimelines_[0], 340);
    eng::Node* shower = items_[0][1];
    startWorking(shower, showerTimeline_, kShower);
    fadeOut(mask(1, 2), kMaskFadeSeconds, kMaskFadeAfter);
    secondRinseArmed = false;
    then({{kRinseSeconds,
           [this, shower] {
               doneWorking(shower);
               playEffect("sounds/2nd-girl-both-mask-done.mp3", false);
           }},
          {1.0f, [this] { nextCustomerComes(1, "GirlOut1", "GirlCome3", 2); }}});
}

void GamePlayScenceSpa::stripStep() {
    stopAtAndPlay(mainTimeline(), 110, "stripWorking", false);
    playEffect(kPluck, false);
    stripArmed = false;
    then({{3.0f, [this] {
               playEffect("sounds/when-wax-strip-use.mp3", false);
               playEffect(kPluck, false);
           }}});
    then({{5.0f,
           [this] {
               stopAllEffect();
               explode();
           }},
          {1.5f,
           [this] {
               playEffect("sounds/when-wax-done.mp3", false);
               panelTimelines_[2]->play("ZoomBgComing", false);
           }},
          {1.0f, [this] {
               panelTimelines_[2]->play("WorkingAni2", true);
               armed(3, 2) = true;
           }}});
}

void GamePlayScenceSpa::secondTreatmentStep() {
    stopAtAndPlay(panelTimelines_[2], 290, "workingItem2", false);
    armed(3, 2) = false;
    then({{1.5f, [this] { playEffect("sounds/pimple-remove.mp3", false); }}});
    then({{3.5f, [this] {
               stopAllEffect();
               explode();
               panelTimelines_[2]->play("WorkingAni3", true);
               armed(3, 3) = true;
               playEffect("sounds/when-pimple-remove.mp3", false);
           }}});
}

void GamePlayScenceSpa::lastTreatmentStep() {
    stopAtAndPlay(panelTimelines_[2], 430, "workingItem3", false);
    playEffect(kPluck, false);
    armed(3, 3) = false;
    then({{5.0f,
           [this] {
               stopAllEffect();
               tickStage(true);
           }},
          {4.1f, [this] { levelCompleteStage(); }}});
}

// The three customers' eleven steps, each as soon as it is armed: the masks and the towel rubbed
// over the face and the wax over the leg (240 moves take a layer from nothing to 240, 235 the
// towel's from 255 to 20), the rinses, the strip and the last two treatments.
std::string_view GamePlayScenceSpa::autoplaySteps() {
    return R"(wait 15.1
shot spa
rub btnBg1/WorkingItem1 dummy 240
wait 1.1
shot spa-first-mask
tapnode btnBg1/WorkingItem2
wait 1.5
shot spa-rinse
wait 2.3
rub btnBg1/WorkingItem3 dummy 240
wait 1.1
tapnode btnBg1/WorkingItem2
wait 11.3
shot spa-second-customer
rub btnBg2/WorkingItem1 dummy 240
wait 1.1
tapnode btnBg2/WorkingItem2
wait 3.8
rub btnBg2/WorkingItem3 dummy 240
wait 8.6
rub btnBg3/WorkingItem1 leg3 240
wait 2.1
shot spa-wax-strip
tapnode strip
wait 7.6
shot spa-close-up
tapnode btnBg3/WorkingItem2
wait 3.6
tapnode btnBg3/WorkingItem3
wait 9.3
)";
}
