// Every beat of the make-up's intro and touches on its own frame, counted from the touch: girls
// taking turns, categories opened, pages turned, items painted on, the camera.

#include <string>

#include "beat_table.h"
#include "scenes/GamePlayScenceMakeUp.h"

namespace {

using MakeUpSteps = ScenesTest;
using MakeUp = GamePlayScenceMakeUp;

// Runs the make-up scene through a table of steps and compares what a BeatLog records with the
// beats each step expects. A step is a name, an action returning the frame it counts from, and a
// list of texts with their offsets in frames, so the small lambdas below build actions and beats
// to be put together in the table. The steps share one scene and depend on their order: the open
// category, the current page and the girl on stage carry over from one to the next. A second test
// times two overlapping calls by reading the log directly.
TEST_F(MakeUpSteps, EveryBeatOfEveryTouchComesOnItsFrame) {
    BeatLog log;
    auto* scene = start<MakeUp>();
    ASSERT_NE(scene, nullptr);
    log.watchScene(scene);
    log.watchShown(scene->grid(), "grid");
    log.watchShown(scene->cameraButton(), "camera");
    log.watchShown(scene->photoFrame(), "photo frame");
    // Categories count from 1 here, and the names given are the ones the painted beats are built
    // from: category 2 is watched as "target2" and expected as "target2 picture
    // MakeUp/AppledItem2/6.png".
    for (int category = 1; category <= MakeUp::kCategoryCount; ++category) {
        log.watchPicture(scene->target(category), "target" + std::to_string(category));
    }
    // Kept before any step runs, because the idle loops and the intro both count from it. The
    // intro's offsets 90, 180 and 240 are 3, 6 and 8 seconds at 30 frames a second.
    const int64_t entered = frame();
    // Girls 2 and 3 from the start, girl 1 once the panel is up; all three skeletons are "Girl1".
    std::vector<Beat> idle;
    // (Four rounds of girls 2 and 3 reach past girl 1's second.)
    addIdleLoop(idle, "Girl1", {{0.5, "BreathAni"}, {2.3, ""}}, 0, 4);
    addIdleLoop(idle, "Girl1", {{0.5, "BreathAni"}, {2.3, ""}}, 0, 4);
    addIdleLoop(idle, "Girl1", {{0.5, "BreathAni"}, {2.3, ""}}, framesOf({3.0, 3.0, 2.0}));
    playSteps(log, {{"idle loops", [&] { return entered; }, idle}});
    const auto item = [scene](int category, int page, int slot) {
        // The position is looked up when the step runs, not while the table is being built. The
        // copies are needed since the parameters are gone by then.
        return [=] { return tapAt(itemCentre(scene->itemGrid, category, page, slot)); };
    };
    // The number is the picture's, counted through the pages of three slots: page 1, slot 2 gives
    // 1 * 3 + 2 + 1 = 6, as in the step for category 2.
    const auto painted = [](int category, int number, const char* sound) {
        const std::string folder = "MakeUp/AppledItem" + std::to_string(category) + "/";
        return std::vector<Beat>{{"explosion", 0},
                                 {sound, 0},
                                 {"grid hidden", 0},
                                 {"target" + std::to_string(category) + " picture " + folder +
                                      std::to_string(number) + ".png",
                                  0}};
    };
    const std::vector<Beat> opened = {{"grid shown", 0},
                                      {"stop all effects", 0},
                                      {"stop all effects", 0},
                                      {"stop all effects", 0},
                                      {"Makeselection.mp3", 0}};
    // A page turn has the same three stops as an opening but no selection sound after them.
    const std::vector<Beat> pageTurned = {
        {"stop all effects", 0}, {"stop all effects", 0}, {"stop all effects", 0}};
    // The old girl's exit and the new one's entrance fall on the touch's own frame; the new
    // panel's loop follows 60 frames later, so the step spans 2 seconds.
    const auto switchTo = [&](int from, int to) {
        const std::string old = std::to_string(from);
        const std::string now = std::to_string(to);
        return StepBeats{"girl " + now + " called on stage",
                         [=] { return tapAt(scene->girlButton(to)); },
                         {{"sounds/selection.mp3", 0},
                          {"ButtonBg" + old + "@140", 0},
                          {"ButtonBg" + old + ":ButtonOut", 0},
                          {"Girl" + old + ":GirlOut", 0},
                          {"ButtonBg" + now + ":BUttonComing", 0},
                          {"Girl" + now + ":GirlComing", 0},
                          {"ButtonBg" + now + ":ButtonAni looping", 60}}};
    };
    const auto tapNode = [](eng::Node* node) { return [=] { return tapAt(node); }; };

    // Pages are not reset by opening a category: the turn made with the grid closed is why
    // category 2 shows item 6, and the turn back is needed before category 4 can offer item 2.
    // Each category is opened after its own girl was called, 4 for girl 2 and 9 for girl 3.
    playSteps(log, {
                       {"intro",
                        [&] { return entered; },
                        {{"sounds/MakeUpstart.mp3", 0},
                         {"sounds/door-3-open.mp3", 90},
                         {"Girl1:doorOpen", 90},
                         {"MakeUp:ButtonComing", 180},
                         {"ButtonBg1:BUttonComing", 180},
                         {"ButtonBg1:ButtonAni looping", 240}}},
                       {"camera before any item",
                        tapNode(scene->cameraButton()),
                        {{"sounds/camera.mp3", kNever}, {"camera hidden", kNever}}},
                       {"category 1 opened", tapNode(scene->categoryButton(1)), opened},
                       {"category 1 item 2", item(1, 0, 1), painted(1, 2, "sounds/Make1.mp3")},
                       {"page turned forward with the grid closed",
                        tapNode(scene->itemGrid.pageButton(1)), pageTurned},
                       {"category 2 opened on page 2", tapNode(scene->categoryButton(2)), opened},
                       {"category 2 item 6", item(2, 1, 2), painted(2, 6, "sounds/Make2.mp3")},
                       switchTo(1, 2),
                       {"category 4 opened", tapNode(scene->categoryButton(4)), opened},
                       {"page turned back", tapNode(scene->itemGrid.pageButton(2)), pageTurned},
                       {"category 4 item 2", item(4, 0, 1), painted(4, 2, "sounds/Make3.mp3")},
                       switchTo(2, 3),
                       {"category 9 opened", tapNode(scene->categoryButton(9)), opened},
                       {"category 9 item 3", item(9, 0, 2), painted(9, 3, "sounds/Make3.mp3")},
                       {"camera",
                        tapNode(scene->cameraButton()),
                        {{"sounds/camera.mp3", 0},
                         {"camera hidden", 0},
                         {"photo frame shown", 0},
                         {"capture", 0}}},
                   });
}

// The panel that comes 2 s after a girl is called is the one of the girl on stage by then: called
// again within those 2 s, the later girl's panel loops for both calls and the first's never does.
TEST_F(MakeUpSteps, ASecondCallWithinTwoSecondsBringsTheLaterGirlsPanel) {
    BeatLog log;
    auto* scene = start<MakeUp>();
    ASSERT_NE(scene, nullptr);
    log.watchScene(scene);
    // The introduction lasts 240 frames, and a girl button tapped before its end does nothing.
    stepFrames(240);
    const int64_t first = tapAt(scene->girlButton(2));
    stepFrames(29);
    const int64_t second = tapAt(scene->girlButton(3));
    // The 29 frames stepped and 2 taken by the taps themselves make 31, well inside the 60 frames
    // of the first call's wait.
    ASSERT_EQ(second - first, 31);
    stepFrames(int(second + 60 - frame()));
    // The last argument picks the occurrence, from 0. The first loop comes at first + 60, which is
    // 29 frames after the second call, and the next at second + 60, which is first + 91.
    EXPECT_EQ(log.frameOf("ButtonBg3:ButtonAni looping", first, 0) - first, 60) << log.since(first);
    EXPECT_EQ(log.frameOf("ButtonBg3:ButtonAni looping", first, 1) - second, 60)
        << log.since(first);
    // An answer of -1 means that the text was not found since the given frame.
    EXPECT_EQ(log.frameOf("ButtonBg2:ButtonAni looping", first, 0), -1) << log.since(first);
    EXPECT_EQ(log.frameOf("ButtonBg2@140", second, 0) - second, 0) << log.since(first);
}

}  // namespace
