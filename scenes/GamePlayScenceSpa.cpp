/*
 * Plays a spa visit as a chain of eleven named steps in which three customers are treated one
 * after another. loadParts collects the nodes and timelines and builds the steps from them, and
 * startIntro plays the opening and arms "first mask". From there a step names its successor in
 * arms, or hands over to nextCustomerComes, which brings the next customer and arms her first step
 * itself. The rubbing steps share rubStep; the tapped ones are written out with their own work and
 * beats. A beat's time is the wait after the beat before it, not a time from the start.
 */
#include "scenes/GamePlayScenceSpa.h"

#include <string>

#include "eng/timeline.h"

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kShower = "sounds/showerrr.mp3";
constexpr const char* kDoor = "sounds/door-3-open.mp3";
constexpr const char* kPluck = "sounds/hair-plug.mp3";
constexpr const char* kMaskRub = "sounds/maksrub.mp3";
// The mask fade starts 0.5 s into the rinse and takes 3.0 s, so it ends at 3.5 s, 0.2 s before the
// rinse does. Keep this value above the sum of the next two, or the rinse is declared done while a
// mask is still fading.
constexpr float kRinseSeconds = 3.7f;
constexpr float kMaskFadeSeconds = 3.0f;
constexpr float kMaskFadeAfter = 0.5f;
constexpr float kDoneHomeSlow = 0.5f;

// A layer rubbed on: done on the move that reaches its limit.
RubDef applying(eng::Node* target, std::string_view sound) {
    RubDef rubbing(target, Rub::Apply, sound);
    rubbing.doneOnReaching = true;
    return rubbing;
}

}  // namespace

// Covers the five rubbed items: item 1 of the three panels and item 3 of panels 1 and 2. For
// example (2, 3) gives 718.64, 120.27, while (1, 1) and (2, 1) share 323.55, 92.82. Any other pair
// silently falls into one of these branches, so a newly rubbed item needs its own case.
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
    // Girls 1 and 2 have the face directly under Main, girl 3 has it under Main/BodyBone. The mask
    // paths below follow the same split.
    addPupil(girls_[0].node, "Main/faceBone/lenBone/len");
    addPupil(girls_[1].node, "Main/faceBone/lenBone/len");
    addPupil(girls_[2].node, "Main/BodyBone/faceBone/lenBone/len");
    for (int number = 1; number <= kMaskCount; ++number) {
        const std::string mask = numbered("mask", number);
        // Row 0 belongs to girl 1 and row 1 to girl 3, as mask() expects: mask(3, 2) reads
        // masks_[1][1]. Girl 2 has no row; asking for her masks would return those of girl 3.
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
    // Must stay last: the steps copy the item, strip, leg and mask pointers while they are built,
    // and would keep null ones if built earlier.
    addSteps();
}

void GamePlayScenceSpa::startIntro() {
    then({{3.0f, [this] {
               playEffect("sounds/SpaOpenpopups.mp3", false);
               openBookTimeline()->play("BookComing", false);
           }}});
    // The waits add up to 11 + 2 + 0.5 + 1.5 = 15 s before the first item is armed, by which time
    // its panel has come in.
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
               arm("first mask");
           }}});
    // The idle loops start here for all three girls, including the two still to come, so
    // nextCustomerComes has none to start.
    for (const AnimatedNode& girl : girls_) {
        runIdleLoop(girl.node, girl.timeline, 1.0f, {{0.5f, "BreathAni"}, {2.3f, ""}});
    }
}

// --- the steps --------------------------------------------------------------------------------

void GamePlayScenceSpa::addSteps() {
    setSteps({firstMaskStep(), firstRinseStep(), secondMaskStep(), secondRinseStep(),
              clayMaskStep(), clayRinseStep(), towelStep(), waxStep(), stripStep(), creamStep(),
              pluckStep()});
}

Step GamePlayScenceSpa::firstRinseStep() {
    return {
        .name = "first rinse",
        .target = item(1, 2),
        .sound = kSelection,
        .work =
            [this] { rinse(1, [this] { fadeOut(mask(1, 1), kMaskFadeSeconds, kMaskFadeAfter); }); },
        .then = {{kRinseSeconds, [this] { rinseDone(1); }}},
        .arms = {"second mask"}};
}

// Does not use rinse and rinseDone, because the panel rests at frame 340 instead of 240 and has no
// further item to point to. It has no arms entry either: nextCustomerComes arms "clay mask" once
// panel 2 is in.
Step GamePlayScenceSpa::secondRinseStep() {
    return {.name = "second rinse",
            .target = item(1, 2),
            .sound = kSelection,
            .work =
                [this] {
                    stopAt(panel(1), 340);
                    startWorking(item(1, 2), showerTimeline_, kShower);
                    fadeOut(mask(1, 2), kMaskFadeSeconds, kMaskFadeAfter);
                },
            .then = {
                {kRinseSeconds,
                 [this] {
                     doneWorking(item(1, 2));
                     playEffect("sounds/2nd-girl-both-mask-done.mp3", false);
                 }},
                {1.0f, [this] { nextCustomerComes(1, "GirlOut1", "GirlCome3", 2, "clay mask"); }}}};
}

// The second customer is girl 3, hence mask(3, ...). Her two layers cross-fade with equal times,
// and the one that appears is the one the towel step removes.
Step GamePlayScenceSpa::clayRinseStep() {
    return {.name = "clay rinse",
            .target = item(2, 2),
            .sound = kSelection,
            .work =
                [this] {
                    rinse(2, [this] {
                        fadeOut(mask(3, 1), kMaskFadeSeconds, kMaskFadeAfter);
                        fadeIn(mask(3, 2), kMaskFadeSeconds, kMaskFadeAfter);
                    });
                },
            .then = {{kRinseSeconds, [this] { rinseDone(2); }}},
            .arms = {"towel"}};
}

Step GamePlayScenceSpa::stripStep() {
    return {.name = "strip",
            .target = strip_,
            .sound = kSelection,
            .work =
                [this] {
                    // The strip moves on the main timeline, not on a panel's, so this also ends
                    // the "stipAni" loop that waxStep left running there.
                    stopAtAndPlay(mainTimeline(), 110, "stripWorking", false);
                    playEffect(kPluck, false);
                    then({{3.0f, [this] {
                               playEffect("sounds/when-wax-strip-use.mp3", false);
                               playEffect(kPluck, false);
                           }}});
                },
            .then = {{5.0f,
                      [this] {
                          stopAllEffect();
                          explode();
                      }},
                     {1.5f,
                      [this] {
                          playEffect("sounds/when-wax-done.mp3", false);
                          // Panel 3 changes its view before its second item is offered; the loop
                          // for that item waits 1 s for this animation.
                          panel(3)->play("ZoomBgComing", false);
                      }},
                     {1.0f, [this] { panel(3)->play("WorkingAni2", true); }}},
            .arms = {"cream"}};
}

// Unlike the rinses, this step does not call startWorking, so no doneWorking has to follow. The
// panel's own animation does the work.
Step GamePlayScenceSpa::creamStep() {
    return {.name = "cream",
            .target = item(3, 2),
            .sound = kSelection,
            .work =
                [this] {
                    stopAtAndPlay(panel(3), 290, "workingItem2", false);
                    then({{1.5f, [this] { playEffect("sounds/pimple-remove.mp3", false); }}});
                },
            .then = {{3.5f,
                      [this] {
                          stopAllEffect();
                          explode();
                          panel(3)->play("WorkingAni3", true);
                          playEffect("sounds/when-pimple-remove.mp3", false);
                      }}},
            .arms = {"pluck"}};
}

// Ends the chain, so it arms nothing. Its beats tick the task book after 5 s and complete the
// level 4.1 s later.
Step GamePlayScenceSpa::pluckStep() {
    return {.name = "pluck",
            .target = item(3, 3),
            .sound = kSelection,
            .work =
                [this] {
                    stopAtAndPlay(panel(3), 430, "workingItem3", false);
                    playEffect(kPluck, false);
                },
            .then = {{5.0f,
                      [this] {
                          stopAllEffect();
                          tickStage(true);
                      }},
                     {4.1f, [this] { levelCompleteStage(); }}}};
}

// dummy_ is the area rubbed over and the mask is the layer that changes. The second mask, the clay
// mask and the towel use the same area.
Step GamePlayScenceSpa::firstMaskStep() {
    Step step = rubStep("first mask", 1, 1, 190, dummy_, applying(mask(1, 1), kMaskRub),
                        kDoneHomeSlow, "WorkingAni1");
    step.then = {{1.0f, [this] {
                      explode();
                      panel(1)->play("WorkingAni2", true);
                  }}};
    step.arms = {"first rinse"};
    return step;
}

Step GamePlayScenceSpa::secondMaskStep() {
    Step step = rubStep("second mask", 1, 3, 290, dummy_, applying(mask(1, 2), kMaskRub),
                        kDropBackSeconds, "WorkingAni3");
    // Item 2 serves twice on this panel, so the loop started here leads back to it for the second
    // rinse instead of on to another item.
    step.then = {{1.0f, [this] {
                      explode();
                      panel(1)->play("ShowerAgain", true);
                  }}};
    step.arms = {"second rinse"};
    return step;
}

Step GamePlayScenceSpa::clayMaskStep() {
    Step step = rubStep("clay mask", 2, 1, 190, dummy_, applying(mask(3, 1), kMaskRub),
                        kDoneHomeSlow, "WorkingAni1");
    step.then = {{1.0f, [this] {
                      explode();
                      playEffect("sounds/firs-girl-mask.mp3", false);
                      panel(2)->play("WorkingAni2", true);
                  }}};
    step.arms = {"clay rinse"};
    return step;
}

Step GamePlayScenceSpa::towelStep() {
    // Set up by hand because applying() is fixed to Rub::Apply, while here a layer is taken away.
    RubDef towel(mask(3, 2), Rub::Remove, "sounds/towelrub.mp3");
    towel.doneOnReaching = true;
    Step step = rubStep("towel", 2, 3, 290, dummy_, towel, kDropBackSeconds, "WorkingAni3");
    step.then = {{1.0f, [this] { explode(); }},
                 {1.0f, [this] {
                      // The callback shows the legs 5 s into the change (1 + 2 + 2), just before
                      // panel 3 comes. Leg 3, the wax, is left out because the wax step rubs it
                      // on.
                      nextCustomerComes(2, "GirlOut3", "GirlCome2", 3, "wax", [this] {
                          legs_[0]->setVisible(true);
                          legs_[1]->setVisible(true);
                      });
                  }}};
    return step;
}

// The wax layer is both the area rubbed over and the layer that appears, so moving leg 3 moves
// both.
Step GamePlayScenceSpa::waxStep() {
    Step step = rubStep("wax", 3, 1, 190, legs_[2], applying(legs_[2], "sounds/wax-apply.mp3"),
                        kDropBackSeconds, "WorkingAni1");
    step.then = {{1.0f,
                  [this] {
                      explode();
                      mainTimeline()->play("StripComing", false);
                  }},
                 {1.0f, [this] { mainTimeline()->play("stipAni", true); }}};
    step.arms = {"strip"};
    return step;
}

// Builds what the five rubbing steps have in common; the callers add then and, where needed, arms.
// The closures copy the pointers and the home position because they run after this call has
// returned. hint is kept as a string_view, so it must refer to lasting text such as a literal.
Step GamePlayScenceSpa::rubStep(std::string_view name, int panelNumber, int itemNumber,
                                int restFrame, eng::Node* over, RubDef rubbing,
                                float doneHomeSeconds, std::string_view hint) {
    eng::Node* carried = item(panelNumber, itemNumber);
    eng::Timeline* itsPanel = panel(panelNumber);
    const eng::Vec2 home = homeOf(panelNumber, itemNumber);
    return {
        .name = name,
        .gesture = Gesture::Rub,
        .target = carried,
        .sound = kSelection,
        .work =
            [itsPanel, carried, restFrame] {
                // The hint loop is halted before the item is picked up, so it does not run on
                // while the item is carried.
                stopAt(itsPanel, restFrame);
                ::pickUp(carried);
            },
        .over = over,
        .rubbing = std::move(rubbing),
        .done = [carried, home, doneHomeSeconds] { sendHome(carried, home, {}, doneHomeSeconds); },
        .letGo =
            [carried, home, itsPanel, hint] {
                // An unfinished rub brings the hint loop back. The done handler above passes an
                // empty callback instead, because the step's own beats choose what plays next.
                sendHome(carried, home, [itsPanel, hint] { itsPanel->play(hint, true); });
            }};
}

// The panel that is done goes, its customer walks out, the next one comes in through the door
// and her panel comes up with its first item, step `arms`.
void GamePlayScenceSpa::nextCustomerComes(int panelNumber, std::string_view leaves,
                                          std::string_view comes, int nextPanel,
                                          std::string_view arms,
                                          std::function<void()> beforePanel) {
    panel(panelNumber)->play("GirlOut", false);
    // leaves and comes are copied into strings since the beats run later. arms stays a view and so
    // has to be a literal or other lasting text.
    then({{1.0f, [this, out = std::string(leaves)] { customersTimeline_->play(out, false); }},
          {2.0f,
           [this, in = std::string(comes)] {
               playEffect(kDoor, false);
               doorTimeline_->play("doorOpen", false);
               customersTimeline_->play(in, false);
           }},
          {2.0f,
           [this, nextPanel, beforePanel] {
               // Calling an empty std::function throws, and the change to the second customer
               // passes none.
               if (beforePanel) {
                   beforePanel();
               }
               panel(nextPanel)->play("ThingComing", false);
           }},
          {1.5f, [this, nextPanel, arms] {
               explode();
               panel(nextPanel)->play("WorkingAni1", true);
               // Arming comes last, 6.5 s into the change (1 + 2 + 2 + 1.5), when the new panel
               // has arrived and its loop is running.
               arm(arms);
           }}});
}

// Used by the rinses that are followed by another item on the same panel. fades is called at once;
// the delay before a mask changes is the fade's own 0.5 s.
void GamePlayScenceSpa::rinse(int panelNumber, std::function<void()> fades) {
    stopAt(panel(panelNumber), 240);
    startWorking(item(panelNumber, 2), showerTimeline_, kShower);
    fades();
}

// Counterpart of rinse for the same panel number: it ends the work on item 2 and starts the loop
// that points to item 3.
void GamePlayScenceSpa::rinseDone(int panelNumber) {
    doneWorking(item(panelNumber, 2));
    panel(panelNumber)->play("WorkingAni3", true);
}

// The three customers' eleven steps, each as soon as a player can touch it: the masks and the
// towel rubbed over the face and the wax over the leg, the rinses, the strip and the last two
// treatments.
std::string_view GamePlayScenceSpa::autoplaySteps() {
    // The names here must match those in the step functions. The 1.5 s wait puts a picture in the
    // middle of the 3.7 s rinse, and the last 9.3 s outlast pluckStep's beats of 5.0 and 4.1 s.
    return R"(await first mask
shot spa
step first mask
await first rinse
shot spa-first-mask
step first rinse
wait 1.5
shot spa-rinse
step second mask
step second rinse
await clay mask
shot spa-second-customer
step clay mask
step clay rinse
step towel
step wax
await strip
shot spa-wax-strip
step strip
await cream
shot spa-close-up
step cream
step pluck
wait 9.3
)";
}
