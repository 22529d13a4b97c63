// Every beat of the shoe making's steps on its own frame, counted from the touch that starts it,
// for the shoe and then the bag; each tool is let go once on its way before it does its work.

#include <string>

#include "beat_table.h"
#include "scenes/GamePlayScenceShoeaMaking.h"

namespace {

using ShoeMakingSteps = ScenesTest;
using Shoes = GamePlayScenceShoeaMaking;

// Builds the shoe making's timetable as data and has playSteps run it on a live scene. Each entry
// pairs a title with a function that makes the touch and returns the frame it fell on, and with
// the beats due so many frames after it. One loop appends the same steps for the shoe and then the
// bag: the pieces, two tools with their buttons, and the stone button. Entries have to stand in
// playing order, because each touch needs the state the one before it has left.
TEST_F(ShoeMakingSteps, EveryBeatOfEveryStepComesOnItsFrame) {
    BeatLog log;
    auto* scene = start<Shoes>();
    ASSERT_NE(scene, nullptr);
    log.watchScene(scene);
    // These labels are the words the beats below are spelled with, so "tool1" or "girl2" has to
    // read the same in both places.
    for (int number = 1; number <= 2; ++number) {
        log.watchPlace(scene->tool(number), "tool" + std::to_string(number));
        log.watchPlace(scene->girl(number), "girl" + std::to_string(number));
    }
    log.watchShown(scene->shoeBoard().node, "ShoesBg");
    const int64_t entered = frame();
    std::vector<Beat> idle;
    addIdleLoop(idle, "Girl1",
                {{0.5, "BreathAni"}, {2.2, "HandAni1"}, {3.2, "HandAni2"}, {5.0, ""}});
    addIdleLoop(idle, "Girl2", {{1.0, "BreathAni"}, {2.2, "HandAni1"}, {7.0, ""}});
    playSteps(log, {{"idle loops", [&] { return entered; }, idle}});
    const auto at = [](eng::Vec2 place) { return " at " + BeatLog::placeText(place); };
    const std::string main = "ShoesMaking";

    // Each time is the running sum of the beats at 30 frames a second: 3.0 s gives 90, 1.0 s more
    // 120, 5.5 s more 285, 1.2 s more 321 and 2.0 s more 381, where the first piece starts its
    // loop.
    std::vector<StepBeats> steps = {{"intro",
                                     [&] { return entered; },
                                     {{"sounds/Shoesbgstart.mp3", 0},
                                      {main + ":BookComing", 90},
                                      {"sounds/shoespopup.mp3", 120},
                                      {main + ":MoveShine", 120},
                                      {"explosion", 285},
                                      {main + ":BookOut", 285},
                                      {"ShoesBg:puzzleBgCome", 321},
                                      {"ShoesBg:PuzzAni1 looping", 381}}}};
    for (const bool shoe : {true, false}) {
        const Shoes::Board& board = shoe ? scene->shoeBoard() : scene->bagBoard();
        const std::string object = shoe ? "ShoesBg" : "BagBg";
        const std::string which = shoe ? " (shoe)" : " (bag)";
        log.watchOpacity(board.dust, object + " dust");
        log.watchOpacity(board.repainted, object + " repainted");
        for (int number = 1; number <= Shoes::kPieceCount; ++number) {
            const std::string n = std::to_string(number);
            // The stop depends on the piece: 20 + 80 * 1 = 100 for the first, 740 for the ninth.
            std::vector<Beat> joined = {{"sounds/selection.mp3", 0},
                                        {object + "@" + std::to_string(20 + 80 * number), 0},
                                        {object + ":PuzzMove" + n, 0},
                                        {"sounds/pieces-joining.mp3", 0},
                                        {"explosion", 30}};
            // Joining a piece starts the loop of the next one. The last has no successor: it sends
            // the object to the table and brings the buttons, ending on 30 + 30 + 45 + 60 = 165.
            // The finishing sound belongs to the shoe alone.
            if (number < Shoes::kPieceCount) {
                joined.push_back(
                    {object + ":PuzzAni" + std::to_string(number + 1) + " looping", 30});
            } else {
                joined.insert(joined.end(), {{"sounds/when-done-puzzle.mp3", shoe ? 30 : kNever},
                                             {object + ":ShoesOnTable", 60},
                                             {main + ":ButtonComing", 105},
                                             {main + ":ButtonAni1 looping", 165}});
            }
            // The touch runs only after this loop has ended, so its lambda copies the pointer; a
            // reference to a local of the loop would dangle by then.
            eng::Node* piece = board.pieces[number - 1];
            steps.push_back({"piece " + n + which, [=] { return tapAt(piece); }, joined});
        }
        for (int tool = 1; tool <= 2; ++tool) {
            const std::string t = std::to_string(tool);
            eng::Node* node = scene->tool(tool);
            eng::Node* target = board.target;
            const std::string stop = main + (tool == 1 ? "@420" : "@580");
            const std::string hint = main + ":workingItemAni" + t + " looping";
            const std::string home = "tool" + t + at(Shoes::kToolHome[tool - 1]);
            // Counted from the rub's last move: the tool is home after 0.3 s, which is 9 frames,
            // and the next button starts its loop 1.0 s later, on 39.
            std::vector<Beat> done = {
                {"stop all effects", 0},
                {home, 9},
                {main + ":workingItemOut" + t, 9},
                {"explosion", 39},
                {main + ":ButtonAni" + std::to_string(tool + 1) + " looping", 39}};
            if (tool == 1) {
                done.insert(done.end(), {{"sounds/when-dust-cleaning.mp3", 0},
                                         {object + " dust opacity 0", 0}});
            } else {
                done.push_back({object + " repainted opacity 255", 0});
            }
            // The sponge is done when the dust is gone, the spray can when the repainted picture
            // is fully opaque.
            const std::function<bool()> finished =
                tool == 1
                    ? std::function<bool()>([=] { return board.dust->opacity() == 0; })
                    : std::function<bool()>([=] { return board.repainted->opacity() == 255; });
            // Letting go on the way must leave the step open: the tool is home after 9 frames,
            // loops its hint again and can be picked up a second time. The last entry expects no
            // beat; it lifts the finger, still down when the rub ends, so that the next button
            // gets a new touch.
            steps.insert(
                steps.end(),
                {{"button " + t + which,
                  [=] { return tapAt(scene->button(tool)); },
                  {{"sounds/selection.mp3", 0},
                   {main + (tool == 1 ? "@340" : "@500"), 0},
                   {main + ":workingItemComing" + t, 0},
                   {hint, 30}}},
                 {"tool " + t + " picked up" + which,
                  [=] { return pressOn(node); },
                  {{"sounds/selection.mp3", kNever}, {stop, 0}, {"hand shown", 0}}},
                 {"tool " + t + " let go" + which,
                  [=] { return letGoAwayFrom(node, centre(target)); },
                  {{"hand hidden", 0}, {home, 9}, {hint, 9}}},
                 {"tool " + t + " picked up again" + which,
                  [=] { return pressOn(node); },
                  {{stop, 0}, {"hand shown", 0}}},
                 {"tool " + t + " done" + which, [=] { return rubUntil(target, finished); }, done},
                 {"finger up" + which,
                  [=] {
                      release(centre(target));
                      return frame();
                  },
                  {}}});
        }
        std::vector<Beat> stone = {{"sounds/selection.mp3", 0},
                                   {main + "@500", 0},
                                   {main + ":MoveStone", 0},
                                   {object + ":ShowShoesStone", 0},
                                   {"sounds/decoration-apply.mp3", 0},
                                   {shoe ? "sounds/shoes-done.mp3" : "sounds/bag-done.mp3", 30},
                                   {"explosion", 30},
                                   {main + ":ButtonOutAndShoesOut", 60}};
        // The shoe's stone hands over to the bag. Two beats run side by side from frame 120: girl
        // 2 arrives 1.0 s later on 150, and the bag's board comes after 1.2 s on 156. Its first
        // piece starts its loop 2.0 s after that, on 216.
        if (shoe) {
            stone.insert(stone.end(), {{"girl1 at 1150.00,326.53", 120},
                                       {"girl2 at 858.66,324.97", 150},
                                       {"ShoesBg hidden", 120},
                                       {main + "@250", 120},
                                       {"BagBg:puzzleBgCome", 156},
                                       {"BagBg:PuzzAni1 looping", 216}});
        } else {
            // The bag's stone closes the scene: the tick on 90 and 4.1 s more, 123 frames, put the
            // popup on 213.
            stone.insert(stone.end(), {{"Book:TickAni", 90},
                                       {"sounds/tick-sound.mp3 looping", 90},
                                       {"explosion", kNever},
                                       {"stop all effects", 213},
                                       {"level complete 8", 213}});
        }
        steps.push_back({"button 3" + which, [=] { return tapAt(scene->button(3)); }, stone});
    }
    playSteps(log, steps);
}

}  // namespace
