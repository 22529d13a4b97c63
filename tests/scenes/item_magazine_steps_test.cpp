// Every beat of the item magazine's steps on its own frame, counted from the touch that starts it:
// the magazine, then each group's two items picked up, let go, picked up again and dropped.

#include <string>

#include "beat_table.h"
#include "scenes/GamePlayScenceItemMagazine.h"

namespace {

using ItemMagazineSteps = ScenesTest;

// Holds what differs between the three groups, so that the test can build every group's steps from
// one loop and fill in only these values. The test lists its steps as a table: a name, an action
// that touches the scene and returns a frame, and the beats counted from that frame. The whole
// table is built first and played at the end, in order, and each step relies on the touches of the
// steps before it.
struct GroupBeats {
    const char* firstDropSound;
    const char* secondDropSound;
    const char* girlAnimation;
    int frameSlideFrames;  // the frame slides away in 1 s, the last group's in 0.5 s
    eng::Vec2 homes[2];
};
// Indexed from 0, while the node and log names count from 1: kGroups[2] belongs to DropItemBg3.
// Within a group, homes[0] is the place the first item flies back to and homes[1] the second's.
constexpr GroupBeats kGroups[3] = {
    {"sounds/dropitem1.mp3",
     "sounds/dropitem2.mp3",
     "HandAni2",
     30,
     {{847.95f, 108.9f}, {145.78f, 105.19f}}},
    {"sounds/dropitem3.mp3",
     "sounds/dropitem1.mp3",
     "HandAni1",
     30,
     {{841.89f, 247.37f}, {955.99f, 86.77f}}},
    {"sounds/dropitem4.mp3",
     "sounds/dropitem3.mp3",
     "HandAni1",
     15,
     {{431.11f, 237.17f}, {649.58f, 268.77f}}},
};

TEST_F(ItemMagazineSteps, EveryBeatOfEveryStepComesOnItsFrame) {
    BeatLog log;
    auto* magazine = start<GamePlayScenceItemMagazine>();
    ASSERT_NE(magazine, nullptr);
    log.watchScene(magazine);
    const int64_t entered = frame();

    // These two actions may capture by reference, because entered and magazine outlive playSteps.
    // A kNever beat is one that must not come: the magazine answers with its own click and not
    // with the selection sound.
    std::vector<StepBeats> steps = {
        {"intro",
         [&] { return entered; },
         {{"sounds/ItemMagstart.mp3", 0}, {"ItemBg1:BookAni looping", 90}}},
        {"magazine",
         [&] { return tapAt(magazine->magazineButton()); },
         {{"sounds/selection.mp3", kNever},
          {"sounds/click-on-book.mp3", 0},
          {"ItemBg1@30", 0},
          {"ItemBg1:MagzineComing", 0},
          {"sounds/when-magazine-open.mp3", 30},
          {"explosion", 30},
          {"ItemBg1:MagzineOut", 60},
          {"sounds/zoom-in-screen-come.mp3", 120},
          {"ItemMagazine:ItemPackingComing", 120},
          {"explosion", 165},
          {"DropItemBg1:AniThing1 looping", 165},
          {"DropItemBg2:AniThing1 looping", 165},
          {"DropItemBg3:AniThing1 looping", 165}}},
    };
    // The order of the loops is the order of play: both items of a group are placed before the
    // next group is touched.
    for (int group = 0; group < 3; ++group) {
        const GroupBeats& beats = kGroups[group];
        const std::string number = std::to_string(group + 1);
        const std::string hand = "hand" + number;
        const std::string groupNode = "DropItemBg" + number;
        eng::Node* bag = magazine->bag(group);
        log.watchShown(magazine->groupHand(group), hand);
        log.watchShown(bag, "frame" + number);
        log.watchPlace(bag, "frame" + number);
        for (int item = 0; item < 2; ++item) {
            eng::Node* node = magazine->item(group, item);
            const std::string name = "item" + number + "." + std::to_string(item + 1);
            log.watchShown(node, name);
            log.watchPlace(node, name);
            const std::string pickUp = item == 0 ? "@30" : "@70";
            const std::string hint = item == 0 ? ":AniThing1 looping" : ":AniThing2 looping";
            // The actions in this loop capture by value, since they run after the loop's node, bag
            // and names are gone. This press is not released, so the item is still held when the
            // next step starts.
            steps.push_back(
                {name + " picked up",
                 [=] {
                     press(centre(node));
                     return frame();
                 },
                 {{"sounds/selection.mp3", 0}, {hand + " shown", 0}, {groupNode + pickUp, 0}}});
            steps.push_back({name + " let go on the way",
                             [=] {
                                 // A little away from the frame.
                                 const eng::Vec2 from = centre(node);
                                 // Moves a tenth of the distance on the side facing away from the
                                 // frame. With the item at x 800 and the frame at x 500, the
                                 // finger goes to 830, so the item cannot be placed by accident.
                                 const eng::Vec2 away = from + (from - centre(bag)) * 0.1f;
                                 moveTo(away);
                                 release(away);
                                 return frame();
                             },
                             {{hand + " hidden", 0},
                              {name + " at " + BeatLog::placeText(beats.homes[item]), 9},
                              {groupNode + hint, 9}}});
            steps.push_back({name + " picked up again",
                             [=] {
                                 press(centre(node));
                                 return frame();
                             },
                             {{hand + " shown", 0}, {groupNode + pickUp, 0}}});
            // These beats come in the very move that places either item; the later ones depend on
            // which item it was.
            std::vector<Beat> dropped = {
                {hand + " hidden", 0},
                {name + " hidden", 0},
                {"Frame" + number + (item == 0 ? ":DropThing1" : ":DropThing2"), 0},
                {"sounds/put-item-on-position.mp3", 0}};
            // After the first item the group goes on to the hint for the second, 60 frames later.
            if (item == 0) {
                dropped.push_back({beats.firstDropSound, 60});
                dropped.push_back({groupNode + ":AniThing2 looping", 60});
            } else {
                // Read while the table is built, before the frame has moved. A frame at y 400 is
                // expected at y 100, on beat 75 for the first two groups (45 + 30) and on beat 60
                // for the last (45 + 15).
                const eng::Vec2 slid = bag->position() + eng::Vec2(0, -300);
                dropped.push_back({beats.secondDropSound, 45});
                dropped.push_back({"explosion", 45});
                dropped.push_back({groupNode + ":GirlComing", 45});
                dropped.push_back({"frame" + number + " at " + BeatLog::placeText(slid),
                                   45 + beats.frameSlideFrames});
                dropped.push_back({std::string("girl:") + beats.girlAnimation, 75});
                dropped.push_back({groupNode + ":GirlOut", 165});
                if (group < 2) {
                    // The explosion at 45 is already listed; this entry rules out another one,
                    // which belongs to the last group alone.
                    dropped.push_back({"explosion", kNever});
                } else {
                    // Only the last group ends the level: the book ticks at 198 and the level
                    // completes 123 frames later, at 321.
                    dropped.push_back({"explosion", 195});
                    dropped.push_back({"Book:TickAni", 198});
                    dropped.push_back({"sounds/tick-sound.mp3 looping", 198});
                    dropped.push_back({"stop all effects", 321});
                    dropped.push_back({"level complete 2", 321});
                }
            }
            steps.push_back({name + " dropped in its frame",
                             [=] {
                                 // The beats count from the move on which the item vanishes, not
                                 // from the release. The release still has to follow, so that the
                                 // next step starts with a new touch.
                                 const int64_t at = moveUntil(centre(node), centre(bag),
                                                              [=] { return !node->isVisible(); });
                                 release(centre(bag));
                                 return at;
                             },
                             dropped});
            // Placed, the item is gone for good: where it vanished nothing picks it up.
            steps.push_back({name + " pressed again where it was placed",
                             [=] { return tapAt(centre(node)); },
                             {{"sounds/selection.mp3", kNever},
                              {hand + " shown", kNever},
                              {groupNode + pickUp, kNever}}});
        }
    }
    playSteps(log, steps);
}

}  // namespace
