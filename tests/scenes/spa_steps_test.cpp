// Every beat of the spa's eleven steps on its own frame, counted from the touch that starts it;
// every rubbing item is let go once on its way before it does its work.

#include <string>

#include "beat_table.h"
#include "scenes/GamePlayScenceSpa.h"

namespace {

using SpaSteps = ScenesTest;

// Each entry of the table holds a name, a function that makes the touch and returns its frame, and
// the beats as offsets from that frame. The offsets are delays at 30 frames a second, so 3.7 s is
// 111.
TEST_F(SpaSteps, EveryBeatOfEveryStepComesOnItsFrame) {
    BeatLog log;
    auto* spa = start<GamePlayScenceSpa>();
    ASSERT_NE(spa, nullptr);
    // The watches are set before any step is played, so that changes during the intro are logged
    // as well.
    log.watchScene(spa);
    for (int panel = 1; panel <= 3; ++panel) {
        for (int item = 1; item <= 3; ++item) {
            // The beats below refer to the items by these names, such as "p1i2 hidden"; a change
            // of the pattern has to be made in both places.
            const std::string name = "p" + std::to_string(panel) + "i" + std::to_string(item);
            log.watchShown(spa->workingItem(panel, item), name);
            log.watchPlace(spa->workingItem(panel, item), name);
        }
        // The panel number serves as the leg number here, since both run from 1 to 3.
        log.watchShown(spa->leg(panel), "leg" + std::to_string(panel));
    }
    // This leg is watched for opacity as well as visibility, because the wax shows as its opacity
    // rising to 255.
    log.watchOpacity(spa->leg(3), "leg3");
    // Girl 2 is left out: she is the customer with the legs, and none of the steps puts a mask on
    // her.
    for (int girl : {1, 3}) {
        for (int number = 1; number <= 2; ++number) {
            log.watchOpacity(spa->mask(girl, number),
                             "mask" + std::to_string(girl) + "." + std::to_string(number));
        }
    }
    // No touch starts the idle loops or the intro, so both count their beats from this frame.
    const int64_t entered = frame();
    std::vector<Beat> idle;
    for (const char* girl : {"Girl1", "Girl2", "Girl3"}) {
        addIdleLoop(idle, girl, {{0.5, "BreathAni"}, {2.3, ""}});
    }
    playSteps(log, {{"idle loops", [&] { return entered; }, idle}});
    // The steps are only collected here and played together at the end, so their order in this
    // vector is the order of the touches.
    std::vector<StepBeats> steps;
    // A rubbing item picked up, let go on its way, picked up again and rubbed until `done`.
    const auto rubbing = [&](const std::string& name, int panel, int item, eng::Node* target,
                             const char* home, const std::function<bool()>& done,
                             std::vector<Beat> finished) {
        // The functions built below run long after this call has returned, so they capture by
        // copy; a reference to a parameter such as the target or the predicate would dangle by
        // then.
        eng::Node* node = spa->workingItem(panel, item);
        const std::string panelNode = "btnBg" + std::to_string(panel);
        // Two cases are enough, because rubbing items are number 1 or 3 in their panel; number 2
        // is tapped.
        const std::string stop = panelNode + (item == 1 ? "@190" : "@290");
        const std::string hint = panelNode + (item == 1 ? ":WorkingAni1" : ":WorkingAni3");
        const std::string itemName = "p" + std::to_string(panel) + "i" + std::to_string(item);
        // The early let-go must bring the item home and its hint back after 9 frames, and the
        // second pick-up must stop the panel at the same frame as the first one.
        steps.insert(steps.end(),
                     {{name + " picked up",
                       [=] { return pressOn(node); },
                       {{"sounds/selection.mp3", 0}, {stop, 0}}},
                      {name + " let go",
                       [=] { return letGoAwayFrom(node, centre(target)); },
                       {{itemName + " at " + home, 9}, {hint + " looping", 9}}},
                      {name + " picked up again",
                       [=] { return pressOn(node); },
                       {{"sounds/selection.mp3", 0}, {stop, 0}}},
                      {name, [=] { return rubUntil(target, done); }, std::move(finished)},
                      {name + ": finger up",
                       [=] {
                           // The item is already done when the finger goes up, so the release must
                           // cause nothing, hence the empty list of beats.
                           release(centre(target));
                           return frame();
                       },
                       {}}});
    };
    const auto tapStep = [&](const std::string& name, eng::Node* target, std::vector<Beat> beats) {
        steps.push_back({name, [=] { return tapAt(target); }, std::move(beats)});
    };
    // Fetched once so that the predicates below can copy plain pointers.
    eng::Node* face = spa->dummy();
    eng::Node* mask11 = spa->mask(1, 1);
    eng::Node* mask12 = spa->mask(1, 2);
    eng::Node* mask31 = spa->mask(3, 1);
    eng::Node* mask32 = spa->mask(3, 2);
    eng::Node* leg3 = spa->leg(3);

    // The delays add up: 11 s is frame 330, 2 s more is 390, 0.5 s more is 405, and 1.5 s more is
    // 450, when the first hint starts to loop.
    steps.push_back({"intro",
                     [&] { return entered; },
                     {{"sounds/SpaOpenpopups.mp3", 90},
                      {"OpenBook2:BookComing", 90},
                      {"sounds/door-3-open.mp3", 330},
                      {"Door:doorOpen", 330},
                      {"girlBg:GirlCome1", 330},
                      {"Spa:ButtonComing", 390},
                      {"btnBg1:ThingComing", 405},
                      {"explosion", 450},
                      {"btnBg1:WorkingAni1 looping", 450}}});
    // After the finished rub this item takes 15 frames to fly home, not the 9 of a drop. The
    // second customer's mask does the same, while the second mask, the towel and the wax take 9
    // both times.
    rubbing("first mask on", 1, 1, face, "323.55,92.82", [=] { return mask11->opacity() == 255; },
            {{"stop all effects", 0},
             {"mask1.1 opacity 255", 0},
             {"p1i1 at 323.55,92.82", 15},
             {"explosion", 30},
             {"btnBg1:WorkingAni2 looping", 30}});
    // The mask goes at 105, and at 111 the shower sound stops, the item is shown again and the
    // next hint starts.
    tapStep("first rinse", spa->workingItem(1, 2),
            {{"sounds/selection.mp3", 0},
             {"btnBg1@240", 0},
             {"p1i2 hidden", 0},
             {"ShowerBg:ShowerAni", 0},
             {"sounds/showerrr.mp3 looping", 0},
             {"mask1.1 opacity 0", 105},
             {"stop all effects", 111},
             {"p1i2 shown", 111},
             {"explosion", 111},
             {"btnBg1:WorkingAni3 looping", 111}});
    // The hint that follows is ShowerAgain and not WorkingAni2, although the same item is tapped
    // for both rinses.
    rubbing("second mask on", 1, 3, face, "697.05,89.27", [=] { return mask12->opacity() == 255; },
            {{"stop all effects", 0},
             {"mask1.2 opacity 255", 0},
             {"p1i3 at 697.05,89.27", 9},
             {"explosion", 30},
             {"btnBg1:ShowerAgain looping", 30}});
    // The first six beats mirror the first rinse; from 111 the change of customers runs on in gaps
    // of 30, 30, 60, 60 and 45 frames, which gives 141, 171, 231, 291 and 336.
    tapStep("second rinse", spa->workingItem(1, 2),
            {{"sounds/selection.mp3", 0},
             {"btnBg1@340", 0},
             {"p1i2 hidden", 0},
             {"ShowerBg:ShowerAni", 0},
             {"sounds/showerrr.mp3 looping", 0},
             {"mask1.2 opacity 0", 105},
             {"stop all effects", 111},
             {"p1i2 shown", 111},
             {"explosion", 111},
             {"sounds/2nd-girl-both-mask-done.mp3", 111},
             {"btnBg1:GirlOut", 141},
             {"girlBg:GirlOut1", 171},
             {"sounds/door-3-open.mp3", 231},
             {"Door:doorOpen", 231},
             {"girlBg:GirlCome3", 231},
             {"btnBg2:ThingComing", 291},
             {"explosion", 336},
             {"btnBg2:WorkingAni1 looping", 336}});
    rubbing("second customer's mask on", 2, 1, face, "323.55,92.82",
            [=] { return mask31->opacity() == 255; },
            {{"stop all effects", 0},
             {"mask3.1 opacity 255", 0},
             {"p2i1 at 323.55,92.82", 15},
             {"explosion", 30},
             {"sounds/firs-girl-mask.mp3", 30},
             {"btnBg2:WorkingAni2 looping", 30}});
    // Unlike the first customer's rinses, this one has two opacity beats at 105: one layer goes
    // and the next comes on the same frame.
    tapStep("rinse", spa->workingItem(2, 2),
            {{"sounds/selection.mp3", 0},
             {"btnBg2@240", 0},
             {"p2i2 hidden", 0},
             {"ShowerBg:ShowerAni", 0},
             {"sounds/showerrr.mp3 looping", 0},
             {"mask3.1 opacity 0", 105},
             {"mask3.2 opacity 255", 105},
             {"stop all effects", 111},
             {"p2i2 shown", 111},
             {"explosion", 111},
             {"btnBg2:WorkingAni3 looping", 111}});
    // The predicate waits for 0 instead of 255, as the towel removes. The customer change starts
    // from the last move: 30 and 30 frames to the panel's leaving, 30 to hers, then 60, 60 and 45
    // up to 255.
    rubbing("towel", 2, 3, face, "718.64,120.27", [=] { return mask32->opacity() == 0; },
            {{"stop all effects", 0},
             {"mask3.2 opacity 0", 0},
             {"p2i3 at 718.64,120.27", 9},
             {"explosion", 30},
             {"btnBg2:GirlOut", 60},
             {"girlBg:GirlOut3", 90},
             {"sounds/door-3-open.mp3", 150},
             {"Door:doorOpen", 150},
             {"girlBg:GirlCome2", 150},
             {"leg1 shown", 210},
             {"leg2 shown", 210},
             {"btnBg3:ThingComing", 210},
             {"explosion", 255},
             {"btnBg3:WorkingAni1 looping", 255}});
    // The rubbed node is also the one the predicate reads. The strip comes in at 30 and its hint
    // loops from 60, when it can be tapped.
    rubbing("wax", 3, 1, leg3, "233.17,92.82", [=] { return leg3->opacity() == 255; },
            {{"stop all effects", 0},
             {"leg3 opacity 255", 0},
             {"p3i1 at 233.17,92.82", 9},
             {"explosion", 30},
             {"Spa:StripComing", 30},
             {"Spa:stipAni looping", 60}});
    // The same sound is due twice, at 0 and at 90, so both entries are needed.
    tapStep("strip", spa->strip(),
            {{"sounds/selection.mp3", 0},
             {"Spa@110", 0},
             {"Spa:stripWorking", 0},
             {"sounds/hair-plug.mp3", 0},
             {"sounds/when-wax-strip-use.mp3", 90},
             {"sounds/hair-plug.mp3", 90},
             {"stop all effects", 150},
             {"explosion", 150},
             {"sounds/when-wax-done.mp3", 195},
             {"btnBg3:ZoomBgComing", 195},
             {"btnBg3:WorkingAni2 looping", 225}});
    tapStep("second treatment", spa->workingItem(3, 2),
            {{"sounds/selection.mp3", 0},
             {"btnBg3@290", 0},
             {"btnBg3:workingItem2", 0},
             {"sounds/pimple-remove.mp3", 45},
             {"stop all effects", 105},
             {"explosion", 105},
             {"btnBg3:WorkingAni3 looping", 105},
             {"sounds/when-pimple-remove.mp3", 105}});
    // The tick loops from 150 until the stop at 273, the frame on which the level completes, 123
    // frames or 4.1 s later.
    tapStep("last treatment", spa->workingItem(3, 3),
            {{"sounds/selection.mp3", 0},
             {"btnBg3@430", 0},
             {"btnBg3:workingItem3", 0},
             {"sounds/hair-plug.mp3", 0},
             {"stop all effects", 150},
             {"Book:TickAni", 150},
             {"sounds/tick-sound.mp3 looping", 150},
             {"explosion", 150},
             {"stop all effects", 273},
             {"level complete 5", 273}});
    playSteps(log, steps);
}

}  // namespace
