// Every beat of the first class's steps on its own frame, counted from the touch that starts it;
// every drag item is let go once on its way before it does its work.

#include <string>

#include "beat_table.h"
#include "scenes/GamePlayScenceFirstClass.h"

namespace {

using FirstClassSteps = ScenesTest;

// Each step holds a name, a function that does the touch and returns the frame to count from, and
// beats with their distance from that frame. All steps share one lesson and one log, so their
// order is the order of play: each starts from the state the one before it left, and none can be
// moved or dropped alone.
TEST_F(FirstClassSteps, EveryBeatOfEveryStepComesOnItsFrame) {
    BeatLog log;
    auto* lesson = start<GamePlayScenceFirstClass>();
    ASSERT_NE(lesson, nullptr);
    log.watchScene(lesson);
    // The names given here become part of the beat texts below, such as "shower hidden" or "comb
    // at" with its coordinates, so a name changed here must be changed in the beats too.
    log.watchShown(lesson->workingItem(2), "shower");
    log.watchShown(lesson->workingItem(3), "scissors");
    log.watchPlace(lesson->comb(), "comb");
    log.watchPlace(lesson->brush(), "brush");
    log.watchPlace(lesson->sponge(), "sponge");
    for (int spot = 1; spot <= 2; ++spot) {
        log.watchShown(lesson->spotHand(spot), "spot hand " + std::to_string(spot));
    }
    // Both the idle loops and the intro count from this frame, since no touch starts them.
    const int64_t entered = frame();
    // The idle times have fractions and are not frame numbers; addIdleLoop turns them into beats
    // in this one list. Girl2 begins to breathe at 1.0 and the other two at 0.5, so each girl gets
    // a call of her own.
    std::vector<Beat> idle;
    addIdleLoop(idle, "Girl1",
                {{0.5, "BreathAni"}, {2.2, "HandAni1"}, {3.2, "HandAni2"}, {5.0, ""}});
    addIdleLoop(idle, "Girl2", {{1.0, "BreathAni"}, {2.2, "HandAni1"}, {7.0, ""}});
    addIdleLoop(idle, "Girl3",
                {{0.5, "BreathAni"}, {2.2, "HandAni1"}, {3.2, "HandAni2"}, {3.5, ""}});
    playSteps(log, {{"idle loops", [&] { return entered; }, idle}});
    const auto release = [](eng::Node* node) {
        ScenesTest::release(centre(node));
        return frame();
    };
    using Home = GamePlayScenceFirstClass;

    // These steps capture by reference, which holds because the locals they use outlive the
    // playSteps call that ends the test. A beat's number is the sum of the waits before it: the
    // intro's 456 is 90, then 240, 30, 60 and 36 frames.
    std::vector<StepBeats> steps = {
        {"intro",
         [&] { return entered; },
         {{"sounds/firststrpopup.mp3", 90},
          {"OpenBook1:BookComing", 90},
          {"FirstClass:PopUpcoming", 330},
          {"sounds/firstclasspop1.mp3", 360},
          {"PopUp:lipAni1 looping", 360},
          {"PopUp@60", 420},
          {"FirstClass:PopUpOut", 420},
          {"explosion", 456},
          {"PopUp:ChangeText", 456},
          {"FirstClass:WorkingAni1 looping", 456}}},
        {"book",
         [&] { return tapAt(lesson->workingItem(1)); },
         {{"FirstClass@110", 0},
          {"FirstClass:BookOpen", 0},
          {"sounds/click-on-book.mp3", 0},
          {"hand shown", 33}}},
        {"open book",
         [&] { return tapAt(lesson->bookOpen()); },
         {{"hand hidden", 0},
          {"FirstClass:TickAniandCloseBook", 0},
          {"sounds/selethAir.mp3", 0},
          {"explosion", 63},
          {"FirstClass:WorkingThingComing", 63},
          {"FirstClass:WorkingAni2 looping", 132}}},
        {"shower",
         [&] { return tapAt(lesson->workingItem(2)); },
         {{"FirstClass@330", 0},
          {"shower hidden", 0},
          {"Showerbg:ShowerAni", 0},
          {"sounds/showerrun.mp3 looping", 0},
          {"stop all effects", 150},
          {"explosion", 150},
          {"shower shown", 150},
          {"FirstClass:WorkingAni3 looping", 165}}},
        {"scissors",
         [&] { return tapAt(lesson->workingItem(3)); },
         {{"FirstClass@370", 0},
          {"scissors hidden", 0},
          {"ScissorBg:ShowerAni", 0},
          {"sounds/scissor-loop.mp3 looping", 0},
          {"stop all effects", 150},
          {"explosion", 150},
          {"scissors shown", 150},
          {"FirstClass:WorkingAni4 looping", 165}}},
        {"comb picked up",
         [&] { return pressOn(lesson->workingItem(4)); },
         {{"FirstClass@410", 0}, {"hand shown", 0}}},
        {"comb let go",
         [&] { return letGoAwayFrom(lesson->comb(), centre(lesson->messyHair())); },
         {{"hand hidden", 0},
          {"comb at " + BeatLog::placeText(Home::kCombHome), 9},
          {"FirstClass:WorkingAni4 looping", 9}}},
        {"comb picked up again",
         [&] { return pressOn(lesson->workingItem(4)); },
         {{"FirstClass@410", 0}, {"hand shown", 0}}},
        {"hair combed",
         [&] {
             // The count starts when the hair's opacity is 0, with no release first. The comb is
             // home 9 frames later, ThingMove follows at 39, the pop-up at 99, its lip animation
             // at 129, and the HairAni loop at 282.
             return rubUntil(lesson->messyHair(),
                             [&] { return lesson->messyHair()->opacity() == 0; });
         },
         {{"stop all effects", 0},
          {"comb at " + BeatLog::placeText(Home::kCombHome), 9},
          {"sounds/when-comb-done.mp3", 9},
          {"explosion", 9},
          {"FirstClass:ThingMove", 39},
          {"FirstClass:PopUpcomeAgain", 99},
          {"sounds/packing-scene.mp3", 129},
          {"PopUp:lipAni2", 129},
          {"hand at 57.97,376.86", 222},
          {"PopUp@190", 222},
          {"FirstClass:PopUpOutAgain", 222},
          {"explosion", 252},
          {"CleanBg:DustBinComing", 252},
          {"CleanBg:HairAni looping", 282}}},
    };
    // Adds five steps for each piece: picked up, let go on the way, picked up again, dropped, and
    // its old place pressed. The watches are registered while the list is built, ahead of the
    // playing.
    for (int piece = 1; piece <= 3; ++piece) {
        eng::Node* hair = lesson->hairPiece(piece);
        const std::string name = "hair" + std::to_string(piece);
        log.watchShown(hair, name);
        log.watchPlace(hair, name);
        std::vector<Beat> dropped = {{"hand hidden", 0},
                                     {name + " hidden", 0},
                                     {"Dustbin:HairFallen", 0},
                                     {"sounds/put-in-dustbin.mp3", 0}};
        // Pieces 1 and 2 must not bring the closing sound. Piece 3 brings it 30 frames after the
        // drop, as the dustbin leaves, and the brush's loop starts 60 frames after that, at 90.
        if (piece < 3) {
            dropped.push_back({"sounds/when-items-in-dustbin.mp3", kNever});
        } else {
            dropped.insert(dropped.end(), {{"sounds/when-items-in-dustbin.mp3", 30},
                                           {"hand at 884.00,664.76", 30},
                                           {"explosion", 30},
                                           {"CleanBg:RemoveDustBin", 30},
                                           {"CleanBg:BrushAni looping", 90}});
        }
        // The functions capture copies, since hair and name end with each pass of the loop while
        // the functions run after it. kHairHome counts from 0 and the pieces from 1, hence piece -
        // 1.
        steps.insert(
            steps.end(),
            {{name + " picked up",
              [=] { return pressOn(hair); },
              {{"sounds/selection.mp3", 0}, {"hand shown", 0}}},
             {name + " let go",
              [=] { return letGoAwayFrom(hair, centre(lesson->dustbin())); },
              {{"hand hidden", 0},
               {name + " at " + BeatLog::placeText(Home::kHairHome[piece - 1]), 9},
               {"CleanBg:HairAni looping", 9}}},
             {name + " picked up again", [=] { return pressOn(hair); }, {{"hand shown", 0}}},
             {name + " in the dustbin",
              [=] {
                  // The piece vanishes while the finger still drags it, so that frame is kept
                  // before the release and returned. Counting from the release instead could shift
                  // the beats of the drop.
                  const int64_t at = moveUntil(centre(hair), centre(lesson->dustbin()),
                                               [=] { return !hair->isVisible(); });
                  release(lesson->dustbin());
                  return at;
              },
              dropped},
             {name + "'s place pressed again",
              [=] { return tapAt(centre(hair)); },
              {{"sounds/selection.mp3", kNever}, {"hand shown", kNever}}}});
    }
    // Let go early, the brush or the sponge takes 9 frames to fly home, and its hint loop starts
    // again on arrival. Each is then picked up a second time to do its work.
    steps.insert(steps.end(),
                 {{"brush picked up",
                   [&] { return pressOn(lesson->brush()); },
                   {{"CleanBg@200", 0}, {"hand shown", 0}}},
                  {"brush let go",
                   [&] { return letGoAwayFrom(lesson->brush(), centre(lesson->floorDust())); },
                   {{"hand hidden", 0},
                    {"brush at " + BeatLog::placeText(Home::kBrushHome), 9},
                    {"CleanBg:BrushAni looping", 9}}},
                  {"brush picked up again",
                   [&] { return pressOn(lesson->brush()); },
                   {{"CleanBg@200", 0}, {"hand shown", 0}}},
                  {"floor brushed",
                   [&] {
                       return rubUntil(lesson->floorDust(),
                                       [&] { return lesson->floorDust()->opacity() == 0; });
                   },
                   {{"stop all effects", 0},
                    {"brush at " + BeatLog::placeText(Home::kBrushHome), 9},
                    {"CleanBg:RemoveBrush", 15},
                    {"explosion", 75},
                    {"CleanBg:SPoangeAni looping", 75}}},
                  {"sponge picked up",
                   [&] {
                       release(lesson->floorDust());
                       return pressOn(lesson->sponge());
                   },
                   {{"spot hand 1 shown", 0}, {"spot hand 2 shown", 0}, {"CleanBg@330", 0}}},
                  {"sponge let go",
                   [&] { return letGoAwayFrom(lesson->sponge(), centre(lesson->waterSpot(1))); },
                   {{"spot hand 1 hidden", 0},
                    {"spot hand 2 hidden", 0},
                    {"sponge at " + BeatLog::placeText(Home::kSpongeHome), 9},
                    {"CleanBg:SPoangeAni looping", 9}}},
                  {"first spot wiped",
                   [&] {
                       // The sponge was let go in the step before, so it is pressed again here,
                       // outside the count: the beats start when the first spot's opacity is 0.
                       // One clean spot must not bring the sound that belongs to both.
                       pressOn(lesson->sponge());
                       return rubUntil(lesson->waterSpot(1),
                                       [&] { return lesson->waterSpot(1)->opacity() == 0; });
                   },
                   {{"stop all effects", 0}, {"sounds/when-water-clean.mp3", kNever}}},
                  {"second spot wiped",
                   [&] {
                       // There is no new press, because the sponge is still held from the first
                       // spot. With both spots at 0 the explosion and the sound come at once, and
                       // the sponge goes home without being let go; its arrival at 9 moves the
                       // hand and removes the sponge.
                       return rubUntil(lesson->waterSpot(2),
                                       [&] { return lesson->waterSpot(2)->opacity() == 0; });
                   },
                   {{"stop all effects", 0},
                    {"explosion", 0},
                    {"sounds/when-water-clean.mp3", 0},
                    {"sponge at " + BeatLog::placeText(Home::kSpongeHome), 9},
                    {"hand at 604.39,476.86", 9},
                    {"CleanBg:RemoveSponage", 9},
                    {"FirstClass:DoorOpen", 39},
                    {"CleanBg:MoveItemAni1 looping", 39},
                    {"sounds/arranging-items.mp3", 39}}}});
    // Indexed by number - 1: picking up item 1 expects the beat CleanBg@410, item 2 CleanBg@450
    // and item 3 CleanBg@490.
    const int stopFrames[3] = {410, 450, 490};
    for (int number = 1; number <= 3; ++number) {
        eng::Node* item = lesson->moveItem(number);
        const std::string name = "item" + std::to_string(number);
        const std::string hint = "CleanBg:MoveItemAni" + std::to_string(number) + " looping";
        const std::string stop = "CleanBg@" + std::to_string(stopFrames[number - 1]);
        log.watchShown(item, name);
        log.watchPlace(item, name);
        std::vector<Beat> placed = {{"hand hidden", 0},
                                    {name + " hidden", 0},
                                    {"FirstClass:ShowItem" + std::to_string(number), 0}};
        // Items 1 and 2 bring an explosion at once and the next item's hint 30 frames later. Item
        // 3 has no next one: its explosion comes with the closing door at 30, the tick starts at
        // 60, and the level is complete at 183, which is 123 frames later.
        if (number < 3) {
            placed.insert(placed.end(),
                          {{"explosion", 0},
                           {"sounds/put-item-on-place" + std::to_string(number) + ".mp3", 0},
                           {"CleanBg:MoveItemAni" + std::to_string(number + 1) + " looping", 30}});
        } else {
            placed.insert(placed.end(), {{"sounds/put-item-on-place1.mp3", 0},
                                         {"sounds/when-items-placed-on-position.mp3", 30},
                                         {"FirstClass:Doorclose", 30},
                                         {"explosion", 30},
                                         {"sounds/wwhen-hair-styling-done.mp3", 60},
                                         {"Book:TickAni", 60},
                                         {"sounds/tick-sound.mp3 looping", 60},
                                         {"explosion", kNever},
                                         {"stop all effects", 183},
                                         {"level complete 3", 183}});
        }
        steps.insert(steps.end(),
                     {{name + " picked up",
                       [=] {
                           // Ends the touch of the step before, the sponge's for item 1 and the
                           // previous item's for the others, so that a fresh touch picks this item
                           // up.
                           release(lesson->handHint());
                           return pressOn(item);
                       },
                       {{stop, 0}, {"hand shown", 0}}},
                      {name + " let go",
                       [=] { return letGoAwayFrom(item, centre(lesson->handHint())); },
                       {{"hand hidden", 0},
                        {name + " at " + BeatLog::placeText(Home::kMoveItemHome[number - 1]), 9},
                        {hint, 9}}},
                      {name + " picked up again",
                       [=] { return pressOn(item); },
                       {{stop, 0}, {"hand shown", 0}}},
                      {name + " put back",
                       [=] {
                           // The hand hint marks the goal of the drag. The item is hidden once it
                           // gets there, still under the finger, and the beats count from that
                           // frame; the release is left to the next item's first step, if there is
                           // one.
                           return moveUntil(centre(item), centre(lesson->handHint()),
                                            [=] { return !item->isVisible(); });
                       },
                       placed}});
    }
    playSteps(log, steps);
}

}  // namespace
