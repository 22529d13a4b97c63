// Every beat of the party's steps on its own frame, counted from the touch that starts it: the
// three girls on the stage, the way to the table, the juice, the cookies and glasses, the camera.

#include <string>

#include "beat_table.h"
#include "scenes/GamePlayScenceParty.h"

namespace {

using PartySteps = ScenesTest;

// Plays one party scene from entry to the camera in a single run and compares what it logs with a
// table of steps. The table is built in order: the stage and the way to the table by hand, the
// juice and the servings partly in loops, the camera last. Each step pairs a function that gives
// its starting frame with the beats due at offsets from that frame. The order of the steps
// matters, since each tap acts on the scene as the steps before it left it.
TEST_F(PartySteps, EveryBeatOfEveryStepComesOnItsFrame) {
    // Built before the scene starts, because the intro expects beats on the entry frame itself.
    BeatLog log;
    auto* party = start<GamePlayScenceParty>();
    ASSERT_NE(party, nullptr);
    log.watchScene(party);
    // The label given here is the text the beats use, as in "party layout hidden", so a changed
    // label must change in the table too.
    log.watchShown(party->mainLayout(), "party layout");
    log.watchShown(party->eatingLayout(), "eating layout");
    log.watchShown(party->cameraButton(), "camera");
    log.watchShown(party->photoFrame(), "photo frame");
    // The intro has no tap, so its offsets count from this frame; stepping a frame before this
    // line would shift them all.
    const int64_t entered = frame();
    // The tap waits until the returned function is called, but the node is looked up while the
    // table is built. Every node named below must therefore exist from the scene's start and still
    // be alive at its step.
    const auto tapNode = [](eng::Node* node) { return [=] { return tapAt(node); }; };
    const std::string eating = "PartyJucieEating";

    // Offsets count from the step's own start, not from the beat before. Girls 1 and 2 share their
    // closing gaps: the explosion comes 60 frames after the board and the hand 90 after that (135,
    // 195, 285 and 225, 285, 375). A beat marked kNever must stay away during that step:
    // girlComingOnStage is barred from the intro and due at 0 once girl 1 is tapped.
    std::vector<StepBeats> steps = {
        {"intro",
         [&] { return entered; },
         {{"music stop", 0},
          {"music sounds/music-turn-on.mp3", 0},
          {"sounds/Partystart.mp3", 0},
          {"GirlBg:girlComingOnStage", kNever},
          {"GirlBg:girlComing1", 90},
          {"hand shown", 150}}},
        {"girl 1",
         tapNode(party->stageGirl(1)),
         {{"sounds/selection.mp3", kNever},
          {"Girl1@60", 0},
          {"hand hidden", 0},
          {"GirlBg:girlComingOnStage", 0},
          {"sounds/taking-step.mp3", 0},
          {"stop all effects", 45},
          {"sounds/PartySpeake1.mp3", 45},
          {"Girl1:HandAni1", 45},
          {"PartyScene:ShowBoard1", 135},
          {"explosion", 195},
          {"GirlBg:girlBack1", 195},
          {"hand shown", 285}}},
        {"girl 2",
         tapNode(party->stageGirl(2)),
         {{"Girl2@60", 0},
          {"hand hidden", 0},
          {"GirlBg:GirlStage2", 0},
          {"sounds/taking-step.mp3", 0},
          {"stop all effects", 45},
          {"sounds/PartySpeake2.mp3", 45},
          {"Girl2:HandAni1", 45},
          {"PartyScene:ShowBoard2", 225},
          {"explosion", 285},
          {"GirlBg:girlBack2", 285},
          {"hand shown", 375}}},
        {"girl 3",
         tapNode(party->stageGirl(3)),
         {{"Girl3@60", 0},
          {"hand hidden", 0},
          {"hand at 9.19,580.00", 0},
          {"GirlBg:GirlStage3", 0},
          {"sounds/taking-step.mp3", 0},
          {"stop all effects", 45},
          {"sounds/PartySpeake3.mp3", 45},
          {"Girl3:HandAni2", 45},
          {"PartyScene:ShowBoard3", 138},
          {"sounds/when-she-win.mp3", 198},
          {"explosion", 198},
          {"Girl3:BreathAni looping", 228},
          {"PartyScene:PopUpComing", 228},
          {"sounds/partyPop1.mp3", 258},
          {"Pop1:lipAni1 looping", 258},
          {"Pop1@60", 288},
          {"PartyScene:PopUpOut", 288},
          {"sounds/when-girl-win.mp3", 288},
          {"explosion", 318},
          {"hand shown", 318}}},
        {"to the table",
         tapNode(party->working1()),
         {{"sounds/selection.mp3", 0},
          {"hand hidden", 0},
          {"hand at 473.78,494.12", 0},
          {"PartyScene:TroffMove", 0},
          {"explosion", 45},
          {"music stop", 90},
          {"music sounds/bg.mp3", 90},
          {"party layout hidden", 90},
          {"eating layout shown", 90},
          {"camera shown", 120},
          {eating + ":PopUpcoming", 120},
          {"sounds/partyPop11.mp3", 150},
          {"Pop1:lipAni1", 150},
          {eating + ":POpUpOut", 243},
          {"explosion", 273},
          {eating + ":JuiceBgComing", 273},
          {"JuiceBg:WorkAni1 looping", 303}}},
    };
    const int juiceStops[4] = {30, 110, 190, 270};
    // Each of these taps ends by looping the animation of the next one. Work 2, for example,
    // expects JuiceBg@110 and JuiceBg:Move2 at 0, then the explosion and WorkAni3 at 30. WorkAni1
    // is already looping from the step to the table.
    for (int number = 1; number <= 3; ++number) {
        const std::string n = std::to_string(number);
        steps.push_back({"work " + n,
                         tapNode(party->work(number)),
                         {{"sounds/selection.mp3", 0},
                          {"JuiceBg@" + std::to_string(juiceStops[number - 1]), 0},
                          {"JuiceBg:Move" + n, 0},
                          {"explosion", 30},
                          {"JuiceBg:WorkAni" + std::to_string(number + 1) + " looping", 30}}});
    }
    // These two stay out of the loop because their timing differs: work 4 runs 87 frames instead
    // of 30 and ends with the hand, not a looping animation. The machine is a chain from one tap:
    // 72, then 30 more to the drop at 102, 36 to the silence at 138, 30 to the way out at 168 and
    // 30 to CookAni1 at 198.
    steps.insert(steps.end(), {{"work 4",
                                tapNode(party->work(4)),
                                {{"sounds/selection.mp3", 0},
                                 {"JuiceBg@270", 0},
                                 {"JuiceBg:Move4", 0},
                                 {"explosion", 87},
                                 {"hand shown", 87}}},
                               {"juice machine",
                                tapNode(party->work(5)),
                                {{"sounds/selection.mp3", 0},
                                 {"hand hidden", 0},
                                 {"JuiceBg@270", 0},
                                 {"JuiceBg:MachineWorking", 0},
                                 {"explosion", 72},
                                 {"JuiceBg:GlassComing", 72},
                                 {"JuiceBg:JucieDrop", 102},
                                 {"stop all effects", 138},
                                 {"explosion", 168},
                                 {eating + ":JuiceBgOut", 168},
                                 {eating + ":CookAni1 looping", 198}}}});
    struct Serving {
        // The number expected after the @ in the serving's first animation beat.
        int stop;
        const char* move;
        const char* sound;
        // The animation that loops once this serving is done, or null when no serving follows.
        const char* next;
    };
    // Cookies and glasses alternate, cookie first; the loop below relies on that order to choose
    // the timing.
    const Serving servings[6] = {
        {190, "CookMove1", "sounds/eat1.mp3", "GlassAni1"},
        {270, "GlassMove1", "sounds/drink.mp3", "CookAni2"},
        {440, "CookMove2", "sounds/eat2.mp3", "GlassAni2"},
        {520, "GlassMove2", "sounds/drink.mp3", "CookAni3"},
        {440, "CookMove3", "sounds/eat3.mp3", "GlassAni3"},
        {710, "GlassMove3", "sounds/drink.mp3", nullptr},
    };
    for (int number = 1; number <= 6; ++number) {
        const Serving& serving = servings[number - 1];
        std::vector<Beat> served = {{"sounds/selection.mp3", 0},
                                    {eating + "@" + std::to_string(serving.stop), 0},
                                    {eating + ":" + serving.move, 0},
                                    {serving.sound, 15}};
        // Odd numbers are cookies, done at 45, and even ones are glasses, done at 120. Item 1 thus
        // expects eat1 at 15 and GlassAni1 looping at 45, while item 2 expects drink at 15 and
        // CookAni2 looping at 120.
        if (number % 2 == 1) {
            // Every cookie row names a next animation, so it is used without a check; a null one
            // must not be added to a string.
            served.insert(served.end(), {{"sounds/when-eating-ccokies.mp3", 45},
                                         {eating + ":" + serving.next + " looping", 45}});
        } else {
            served.insert(served.end(), {{"sounds/when-drinking.mp3", 120}, {"explosion", 120}});
            // The sixth serving has no next animation, so its beats end with the explosion.
            if (serving.next != nullptr) {
                served.push_back({eating + ":" + serving.next + " looping", 120});
            }
        }
        steps.push_back(
            {"item " + std::to_string(number), tapNode(party->workingItem(number)), served});
    }
    // Without pixels to write the capture fails and gives the scene back on its frame, so the
    // camera and the photo frame never change on screen here (the photo itself: the playthrough).
    steps.push_back(
        {"camera", tapNode(party->cameraButton()), {{"sounds/camera.mp3", 0}, {"capture", 0}}});
    playSteps(log, steps);
}

}  // namespace
