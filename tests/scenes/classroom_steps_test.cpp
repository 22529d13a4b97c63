// Every beat of the classroom's steps on its own frame, counted from the touch that starts it.

#include "beat_table.h"
#include "scenes/GamePlayScenceClassRoom.h"

namespace {

using ClassRoomSteps = ScenesTest;

// Each row holds a name, a function that plays the touch and returns the frame to count from, and
// the beats with their distance from that frame at 30 frames a second. The distances add up along
// a chain: in the second writing 210, then 60 more is 270, 45 more is 315 and 30 more is 345. A
// changed delay therefore shifts all the later beats of its chain. The rows must stay in this
// order, since each one starts from the state the row before it leaves.
TEST_F(ClassRoomSteps, EveryBeatOfEveryStepComesOnItsFrame) {
    BeatLog log;
    auto* room = start<GamePlayScenceClassRoom>();
    ASSERT_NE(room, nullptr);
    log.watchScene(room);
    // The second argument is the word the rows use for the node, as in "chalk hidden" or "star
    // hidden", so a label changed here must be changed in the rows too.
    log.watchShown(room->chalk(), "chalk");
    log.watchShown(room->dusterStar(), "star");
    log.watchShown(room->wrongText(), "wrong text");
    log.watchShown(room->workingItem(2), "calendar");
    // The duster is watched for its place and not for its visibility, which gives beats such as
    // "duster at 594.16,94.59".
    log.watchPlace(room->duster(), "duster");
    // Read before any beat is played, as both the idle loops and the intro are counted from it.
    const int64_t entered = frame();
    std::vector<Beat> idle;
    addIdleLoop(idle, "Girl1", {{0.5, "BreathAni"}, {2.2, "HandAni1"}, {3.2, ""}});
    // Girl2 has her own times, with a first breath at 1.0 s instead of 0.5 s, while Girl1 and
    // Girl3 share theirs.
    addIdleLoop(idle, "Girl2", {{1.0, "BreathAni"}, {2.2, "HandAni1"}, {7.0, ""}});
    addIdleLoop(idle, "Girl3", {{0.5, "BreathAni"}, {2.2, "HandAni1"}, {3.2, ""}});
    // No touch starts these loops, so the function just hands back the frame of the entry.
    playSteps(log, {{"idle loops", [&] { return entered; }, idle}});

    playSteps(
        log,
        {
            {"intro",
             [&] { return entered; },
             {{"OpenBook:BookComing", 90}, {"sounds/board-popup.mp3", 90}, {"hand shown", 330}}},
            {"board",
             [&] { return tapAt(room->workingItem(1)); },
             {{"sounds/selection.mp3", 0},
              {"sounds/when -touch-on-board.mp3", 0},
              {"hand hidden", 0},
              {"BoardBg:BgComing", 0},
              {"BoardBg:ThingComing", 30},
              {"BoardBg:ChalkAni1 looping", 63}}},
            {"first writing",
             [&] { return tapAt(room->chalk()); },
             {{"sounds/selection.mp3", 0},
              {"chalk hidden", 0},
              {"BoardBg@120", 0},
              {"BoardBg:Chalkworking1", 0},
              {"sounds/chowk-rub.mp3 looping", 0},
              {"stop all effects", 225},
              {"explosion", 225},
              {"chalk shown", 225},
              {"sounds/when-write-wrong.mp3", 225},
              {"BoardBg:DusterAni looping", 225}}},
            {"duster picked up",
             [&] {
                 // A press without a release keeps the duster in hand, and the next row depends on
                 // that.
                 press(centre(room->duster()));
                 // Read after the press, so that distance 0 means the frame in which the press was
                 // handled.
                 return frame();
             },
             {{"sounds/selection.mp3", 0}, {"BoardBg@430", 0}, {"hand shown", 0}}},
            {"duster let go where it lies",
             [&] {
                 // The duster is let go without having been moved. Its animation still starts
                 // again only after the 0.3 s flight home, 9 frames later.
                 release(centre(room->duster()));
                 return frame();
             },
             {{"hand hidden", 0}, {"BoardBg:DusterAni looping", 9}}},
            {"duster picked up again",
             [&] {
                 // The duster can be picked up again because the release left its step armed.
                 press(centre(room->duster()));
                 return frame();
             },
             {{"BoardBg@430", 0}, {"hand shown", 0}}},
            {"duster let go half way",
             [&] {
                 // A hundred moves bring the text from 255 to 155, far from the limit of 20, so it
                 // is still there for the last rub.
                 rubOn(room->wrongText(), 100);
                 // Let go over the text, the duster has a real way to fly, and the row expects it
                 // at home after 9 frames.
                 release(centre(room->wrongText()));
                 return frame();
             },
             {{"star hidden", 0}, {"duster at 594.16,94.59", 9}, {"BoardBg:DusterAni looping", 9}}},
            {"text rubbed out",
             [&] {
                 press(centre(room->duster()));
                 // Returns the frame of the move that hides the text. The rub goes on from 155, so
                 // it takes 135 moves down to 20 and one more to end it. The finger is still down
                 // afterwards.
                 return rubUntil(room->wrongText(),
                                 [&] { return !room->wrongText()->isVisible(); });
             },
             {{"star hidden", 0},
              {"stop all effects", 0},
              {"wrong text hidden", 0},
              {"duster at 594.16,94.59", 9},
              {"explosion", 30},
              {"BoardBg:ChalkAni2 looping", 30}}},
            {"second writing",
             [&] {
                 // This release belongs to the rub of the row before. It has to come first, as the
                 // tap on the chalk needs a finger that is up.
                 release(centre(room->wrongText()));
                 // The row is counted from this tap and not from the release above. It marks the
                 // selection sound with kNever, unlike the first writing, where that sound comes
                 // with the tap.
                 return tapAt(room->chalk());
             },
             {{"sounds/selection.mp3", kNever},
              {"chalk hidden", 0},
              {"BoardBg@470", 0},
              {"BoardBg:Chalkworking2", 0},
              {"sounds/chowk-rub.mp3 looping", 0},
              {"explosion", 210},
              {"stop all effects", 210},
              {"sounds/when-board-writing-done.mp3", 210},
              {"ClassRoom:bgOut", 270},
              {"hand at 738.00,428.00", 270},
              {"ClassRoom:CalendarbtnComing", 315},
              {"hand shown", 345}}},
            {"calendar",
             [&] { return tapAt(room->workingItem(2)); },
             {{"sounds/selection.mp3", 0},
              {"hand hidden", 0},
              {"hand at 354.00,536.00", 0},
              {"calendar hidden", 0},
              {"ClassRoom:calenderOpen", 0},
              {"ClassRoom:pencilComing", 33},
              {"ClassRoom:PencilAni looping", 66},
              {"sounds/mark-date.mp3", 66}}},
            {"pencil",
             [&] { return tapAt(room->workingItem(3)); },
             {{"sounds/selection.mp3", 0},
              {"ClassRoom@190", 0},
              {"ClassRoom:pencilWorking", 0},
              {"sounds/pen-sound.mp3", 0},
              {"explosion", 60},
              {"ClassRoom:PencilOut", 93},
              {"hand at 2.35,499.14", 93},
              {"hand shown", 153},
              {"ClassRoom:PhoneVibrate looping", 153},
              {"sounds/dial-numbers.mp3", 153}}},
            {"phone",
             [&] { return tapAt(room->workingItem(4)); },
             {{"sounds/selection.mp3", 0},
              {"hand hidden", 0},
              {"ClassRoom@380", 0},
              {"MobileBg:MobileComing", 0},
              {"MobileBg:HandAni looping", 30}}},
            {"dial and call",
             [&] { return tapAt(room->mobile()); },
             {{"sounds/button-press.mp3", 0},
              {"sounds/button-press.mp3", 0},
              {"sounds/button-press.mp3", 0},
              {"MobileBg@120", 0},
              {"MobileBg:MobileVibrate", 0},
              {"sounds/phone-dialing.mp3", 0},
              {"MobileBg:PopUpCome", 30},
              {"ClassRoom:GirlComing", 30},
              {"sounds/when-3rd-girl-come.mp3", 30},
              {"sounds/prompop1.mp3", 66},
              {"PopUp:lipAni1 looping", 66},
              {"PopUp@60", 186},
              {"PopUp:ChangeText", 186},
              {"sounds/prompop2.mp3", 216},
              {"PopUp:lipAni2 looping", 216},
              {"PopUp@190", 246},
              {"MobileBg:PopUpOut", 246},
              {"Book:TickAni", 276},
              {"sounds/tick-sound.mp3 looping", 276},
              {"explosion", 276},
              {"stop all effects", 399},
              {"level complete 1", 399}}},
        });
}

}  // namespace
