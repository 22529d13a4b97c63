// Every beat of the hair styling's steps on its own frame, counted from the touch that starts it,
// for both customers; the soap and the comb are let go once on their way.

#include <string>

#include "beat_table.h"
#include "scenes/GamePlayScenceHairStyling.h"

namespace {

using HairStylingSteps = ScenesTest;
using Salon = GamePlayScenceHairStyling;

TEST_F(HairStylingSteps, EveryBeatOfEveryStepComesOnItsFrame) {
    // The log must be watching before frames are stepped, because beats as early as frame 0 are
    // expected. That is why all the watches are set up right after the scene starts.
    BeatLog log;
    auto* salon = start<Salon>();
    ASSERT_NE(salon, nullptr);
    log.watchScene(salon);
    // Working items are numbered from 1 and this array from 0, hence number - 1 below. These names
    // also begin the beat texts, such as "soap shown", so a change here has to be made in the
    // tables too.
    const char* tools[4] = {"soap", "shower", "scissors", "comb"};
    for (int number = 1; number <= 4; ++number) {
        log.watchShown(salon->workingItem(number), tools[number - 1]);
        // Place and visibility are watched separately, since a tool can arrive at the hand and be
        // hidden there on the same frame, which makes two beats.
        log.watchPlace(salon->workingItem(number), tools[number - 1]);
    }
    log.watchPicture(salon->comb(), "comb");
    log.watchShown(salon->inHandItem(), "in hand");
    log.watchPicture(salon->inHandItem(), "in hand");
    log.watchShown(salon->bubble(), "bubble");
    log.watchOpacity(salon->lather(1), "lather1");
    log.watchOpacity(salon->lather(2), "lather2");
    // Builds the tail of a place beat with the log's own formatter, so the expected text and the
    // logged text write coordinates the same way.
    const auto at = [](eng::Vec2 place) { return " at " + BeatLog::placeText(place); };
    const int64_t entered = frame();
    std::vector<Beat> idle;
    addIdleLoop(idle, "Girl1", {{0.5, "ThingFallen"}, {2.0, ""}});
    addIdleLoop(idle, "Girl2", {{0.5, "BreathAni"}, {2.3, ""}});
    addIdleLoop(idle, "Girl3", {{0.5, "BreathAni"}, {2.3, ""}});
    // The start function hands back the saved entry frame instead of making a touch, so these
    // beats count from entry, as those of the intro do.
    playSteps(log, {{"idle loops", [&] { return entered; }, idle}});

    // The numbers in the tables are frames after the step's start, at 30 a second. The intro's 90,
    // 120, 195 and 213 are therefore 3.0, 4.0, 6.5 and 7.1 s.
    std::vector<StepBeats> steps = {{"intro",
                                     [&] { return entered; },
                                     {{"sounds/HairStylingstart.mp3", 0},
                                      {"HairStyling:GirlComeOnseat", 90},
                                      {"HairStyling:PopUpOut", 120},
                                      {"explosion", 195},
                                      {"HairStyling:soapOnHand", 195},
                                      {"sounds/soapstr.mp3", 213},
                                      {"in hand shown", 213}}}};
    // Builds the same run of steps for each customer. Most beats are shared, and the branches on
    // first add those that differ. Nothing is played yet: the loop only fills the list.
    for (int customer = 1; customer <= 2; ++customer) {
        const bool first = customer == 1;
        const std::string lather = "lather" + std::to_string(customer);
        // Counted from the move that completes the lather. The soap needs 9 frames, 0.3 s, to fly
        // back to the counter, and the scissors' picture comes to the hand at 30, after a full
        // second.
        std::vector<Beat> lathered = {
            {"bubble hidden", 0},
            {"stop all effects", 0},
            {lather + " opacity 255", 0},
            {"soap" + at(Salon::kSoapOnCounter), 9},
            {"explosion", 30},
            {"in hand picture scissor.png", 30},
            {"sounds/showerstr.mp3", 30},
            {first ? "HairStyling:WorkingAni2 looping" : "HairStyling:ShowerAni looping", 30}};
        // Counted from the tap on the shower: the lather is gone at 3.0 s, the shower ends at 3.7
        // s, and the scissors are in the hand at 4.8 s, which is frame 144.
        std::vector<Beat> showered = {{"sounds/selection.mp3", 0},
                                      {"HairStyling@210", 0},
                                      {"shower hidden", 0},
                                      {"Showerbg:ShowerAni", 0},
                                      {"sounds/showerrubb.mp3 looping", 0},
                                      {lather + " opacity 0", 90},
                                      {"stop all effects", 111},
                                      {"explosion", 111},
                                      {"shower shown", 111},
                                      {"sounds/when-start-cutting.mp3", 144},
                                      {"in hand shown", 144}};
        // The two customers get their scissors differently. The first has a timeline at 126, the
        // second a tool that reaches the hand and is hidden at 144. The hand shows the scissors on
        // 144 for both.
        if (first) {
            showered.push_back({"HairStyling:ScissorOnHand", 126});
        } else {
            showered.push_back({"scissors" + at(Salon::kScissorsAtHand), 144});
            showered.push_back({"scissors hidden", 144});
        }
        const std::string scissorNode = "ScissorBg" + std::to_string(customer);
        // The hand's picture already turns into the comb on the tap, while it is hidden. It is
        // shown again only at 213, 33 frames after the 6 s cut has ended at 180.
        std::vector<Beat> cut = {{"sounds/selection.mp3", 0},
                                 {"in hand hidden", 0},
                                 {"in hand picture comb1.png", 0},
                                 {scissorNode + ":ShowerAni", 0},
                                 {"sounds/scissor-loop.mp3 looping", 0},
                                 {"stop all effects", 180},
                                 {"explosion", 180},
                                 {"scissors shown", 180},
                                 {"in hand shown", 213}};
        // The same closing sound falls on different frames: 180 for the first customer, together
        // with the end of the cut, and 195 for the second, half a second later.
        if (first) {
            cut.insert(cut.end(),
                       {{"sounds/scissorcomop.mp3", 180}, {"HairStyling:CombOnHand", 195}});
        } else {
            cut.insert(cut.end(), {{"scissors" + at(Salon::kScissorsOnCounter), 180},
                                   {"sounds/scissorcomop.mp3", 195},
                                   {"comb" + at(Salon::kCombAtHand), 213},
                                   {"comb hidden", 213}});
        }
        // Counted from the last combing move: the comb is back on the counter after 9 frames and
        // the soap's picture is in the hand after 15.
        std::vector<Beat> combed = {{"stop all effects", 0},
                                    {"comb picture comb1.png", 0},
                                    {"comb" + at(Salon::kCombOnCounter), 9},
                                    {"explosion", 15},
                                    {"in hand picture soap.png", 15}};
        // After the first customer the next one comes in at 45, and the soap is in the hand again
        // at 126, 4.2 s after the combing.
        if (first) {
            combed.insert(combed.end(), {{"HairStyling:GirlScondComing", 45},
                                         {"sounds/scondGirlcome.mp3", 45},
                                         {"soap" + at(Salon::kSoapAtHand), 126},
                                         {"sounds/soapstr.mp3", 126},
                                         {"in hand shown", 126},
                                         {"soap hidden", 126}});
        } else {
            // After the second customer the tick starts at 15 and the level completes at 138,
            // which is 4.6 s after the combing.
            combed.insert(combed.end(), {{"Book:TickAni", 15},
                                         {"sounds/tick-sound.mp3 looping", 15},
                                         {"explosion", kNever},
                                         {"stop all effects", 138},
                                         {"level complete 4", 138}});
        }
        // Used for both pick-ups of the soap: taking it back after letting it go must look exactly
        // like the first time. The comb's list serves the same purpose.
        const std::vector<Beat> soapPickedUp = {
            {"sounds/selection.mp3", 0}, {"soap shown", 0}, {"in hand hidden", 0}};
        const std::vector<Beat> combPickedUp = {{"sounds/selection.mp3", 0},
                                                {"comb shown", 0},
                                                {"comb picture comb2.png", 0},
                                                {"in hand hidden", 0},
                                                {"hand shown", 0}};
        // Only a label to tell the two rounds apart when a beat fails. The first customer is the
        // one called girl 3.
        const std::string who = first ? " (girl 3)" : " (girl 2)";
        // The order of these entries is the order of play, and each touch relies on what the
        // earlier ones left behind. The start functions copy what they use with [=], because they
        // run only after the loop, when its customer variable no longer exists.
        steps.insert(
            steps.end(),
            {{"soap picked up" + who, [=] { return pressOn(salon->workingItem(1)); }, soapPickedUp},
             {"soap let go" + who,
              [=] { return letGoAwayFrom(salon->workingItem(1), centre(salon->dummy())); },
              {{"soap" + at(Salon::kSoapAtHand), 9}, {"soap hidden", 9}, {"in hand shown", 9}}},
             {"soap picked up again" + who, [=] { return pressOn(salon->workingItem(1)); },
              soapPickedUp},
             {"hair lathered" + who,
              [=] {
                  // Rubs until the lather is full, so the entry needs no number of moves and is
                  // not upset by progress made before the soap was let go.
                  return rubUntil(salon->dummy(),
                                  [=] { return salon->lather(customer)->opacity() == 255; });
              },
              lathered},
             {"shower" + who,
              [=] {
                  // The rubbing finger is still down, so it is lifted before the tap. The beats
                  // count from the frame tapAt returns, not from the release.
                  release(centre(salon->dummy()));
                  return tapAt(salon->workingItem(2));
              },
              showered},
             {"scissors" + who, [=] { return tapAt(salon->workingItem(3)); }, cut},
             {"comb picked up" + who, [=] { return pressOn(salon->workingItem(4)); }, combPickedUp},
             {"comb let go" + who,
              [=] { return letGoAwayFrom(salon->workingItem(4), centre(salon->dummy())); },
              {{"hand hidden", 0},
               {"comb picture comb1.png", 0},
               {"comb" + at(Salon::kCombAtHand), 9},
               {"comb hidden", 9},
               {"in hand shown", 9}}},
             {"comb picked up again" + who, [=] { return pressOn(salon->workingItem(4)); },
              combPickedUp},
             {"hair combed" + who,
              [=] {
                  // Waits for the new style to be full, which happens on the move that ends the
                  // combing, so the beats above start from that move.
                  return rubUntil(salon->dummy(),
                                  [=] { return salon->newStyle(customer)->opacity() == 255; });
              },
              combed},
             {"finger up" + who,
              [=] {
                  // Lifts the finger left down by the combing, so that the next customer's soap
                  // can be pressed. It has no beats of its own to expect.
                  release(centre(salon->dummy()));
                  return frame();
              },
              {}}});
    }
    // Plays the intro and both customers as one list, since the second round continues from the
    // state in which the first one leaves the scene.
    playSteps(log, steps);
}

}  // namespace
