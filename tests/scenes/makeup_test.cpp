// The make-up scene played by touches: the intro, girls taking turns, the categories' grids with
// their pages, painting items onto the girls, the camera into the gallery, and next.

#include <string>

#include "eng/node.h"
#include "eng/sprite.h"
#include "eng/timeline.h"
#include "photo_fixture.h"
#include "scenes/GamePlayScenceMakeUp.h"

namespace {

using MakeUp = GamePlayScenceMakeUp;

class MakeUpTest : public PhotoScenesTest {
  protected:
    // Entered, and its 8 s introduction over.
    MakeUp* startAfterIntro() {
        MakeUp* scene = start<MakeUp>();
        expectOnFrame(frame(), framesOf({3.0, 3.0, 2.0}),
                      [&] { return scene->step("category 1").armed; });
        return scene;
    }
    static std::vector<int> visibleItems(MakeUp* scene) {
        std::vector<int> shown;
        for (int category = 1; category <= MakeUp::kCategoryCount; ++category) {
            for (int page = 0; page < ItemGrid::kPages; ++page) {
                for (int slot = 0; slot < ItemGrid::kSlots; ++slot) {
                    if (scene->itemGrid.item(category - 1, page, slot)->isVisible()) {
                        shown.push_back(category * 10 + page * ItemGrid::kSlots + slot + 1);
                    }
                }
            }
        }
        return shown;
    }
    static bool near(eng::Color4B seen, eng::Color4B expected) {
        auto close = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= 3; };
        return close(seen.r, expected.r) && close(seen.g, expected.g) && close(seen.b, expected.b);
    }
};

TEST_F(MakeUpTest, GirlsTakeTurnsAreMadeUpPhotographedAndNextLeadsToTheTailorShop) {
    MakeUp* scene = start<MakeUp>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"sounds/MakeUpstart.mp3"});
    EXPECT_TRUE(played("Curtin:CuringAni"));
    EXPECT_TRUE(scene->cameraButton()->isVisible());
    EXPECT_EQ(scene->taskBook(), nullptr);
    EXPECT_EQ(scene->handHint(), nullptr);
    EXPECT_FALSE(scene->grid()->isVisible());

    const int64_t entered = frame();
    expectOnFrame(entered, framesOf(3.0), [&] { return played("Girl1:doorOpen"); });
    EXPECT_EQ(countEffect("sounds/door-3-open.mp3"), 1u);
    expectOnFrame(entered, framesOf({3.0, 3.0}), [&] { return played("MakeUp:ButtonComing"); });
    EXPECT_TRUE(played("ButtonBg1:BUttonComing"));
    expectOnFrame(entered, framesOf({3.0, 3.0, 2.0}),
                  [&] { return scene->step("category 1").armed; });
    EXPECT_TRUE(played("ButtonBg1:ButtonAni"));
    for (int category = 1; category <= MakeUp::kCategoryCount; ++category) {
        EXPECT_TRUE(scene->step("category " + std::to_string(category)).armed) << category;
    }
    EXPECT_FALSE(scene->step("girl 1").armed);
    EXPECT_TRUE(scene->step("girl 2").armed);
    EXPECT_TRUE(scene->step("girl 3").armed);

    // Lipstick for girl 1: the grid opens on the category's first page.
    tap(scene->categoryButton(2));
    EXPECT_TRUE(scene->itemGrid.gridOpen);
    EXPECT_TRUE(scene->grid()->isVisible());
    EXPECT_EQ(scene->itemGrid.currentCategory, 1);
    EXPECT_EQ(visibleItems(scene), (std::vector<int>{21, 22, 23}));
    EXPECT_EQ(countEffect("Makeselection.mp3"), 1u);
    tap(itemCentre(scene->itemGrid, 2, 0, 1));
    eng::Sprite* lips = scene->target(2);
    EXPECT_TRUE(lips->isVisible());
    EXPECT_EQ(lips->pictureName(), "MakeUp/AppledItem2/2.png");
    EXPECT_FLOAT_EQ(lips->scaleX(), 2.0f);
    EXPECT_EQ(lips->position(), eng::Vec2(7.95f, 4.19f));
    EXPECT_EQ(countEffect("sounds/Make2.mp3"), 1u);
    EXPECT_FALSE(scene->itemGrid.gridOpen);
    EXPECT_FALSE(scene->grid()->isVisible());
    EXPECT_TRUE(visibleItems(scene).empty());
    EXPECT_TRUE(scene->step("camera").armed);

    // The camera: buttons and grid out of the picture, the frame in it, then all back.
    const eng::Vec2 camera = centre(scene->cameraButton());
    tap(camera);
    EXPECT_EQ(captures(), 1u);
    EXPECT_EQ(countEffect("sounds/camera.mp3"), 1u);
    EXPECT_EQ(savePhotoMessages(), 1u);
    EXPECT_TRUE(scene->cameraReady());
    EXPECT_TRUE(scene->cameraButton()->isVisible());
    EXPECT_TRUE(scene->categoryButton(1)->isVisible());
    EXPECT_FALSE(scene->photoFrame()->isVisible());
    const std::vector<std::filesystem::path> gallery = galleryPictures();
    ASSERT_EQ(gallery.size(), 1u);
    // The photo frame's rim is in the picture; the camera button, dark slate, is not.
    EXPECT_TRUE(near(pictureAt(gallery[0].string(), {6, 320}), {0xf5, 0xcb, 0xa7, 255}));
    EXPECT_FALSE(near(pictureAt(gallery[0].string(), camera), {0x34, 0x49, 0x5e, 255}));

    // Girl 2 takes the stage; girl 1 and her panel leave.
    const int64_t called = tapAt(scene->girlButton(2));
    EXPECT_FALSE(scene->step("girl 2").armed);
    EXPECT_TRUE(played("ButtonBg1@140"));
    EXPECT_TRUE(played("ButtonBg1:ButtonOut"));
    EXPECT_TRUE(played("Girl1:GirlOut"));
    EXPECT_TRUE(played("ButtonBg2:BUttonComing"));
    EXPECT_TRUE(played("Girl2:GirlComing"));
    EXPECT_TRUE(scene->step("girl 1").armed);
    EXPECT_FALSE(scene->step("girl 2").armed);
    expectOnFrame(called, framesOf(2.0), [&] { return played("ButtonBg2:ButtonAni"); });

    // Lenses for girl 2, from the second page.
    tap(scene->categoryButton(6));
    tap(scene->itemGrid.pageButton(1));
    EXPECT_EQ(visibleItems(scene), (std::vector<int>{64, 65, 66}));
    press(itemCentre(scene->itemGrid, 6, 1, 2));
    EXPECT_EQ(scene->target(6)->pictureName(), "MakeUp/AppledItem6/6.png");
    EXPECT_EQ(scene->target(6)->position(), eng::Vec2(49.88f, 122.85f));
    release(itemCentre(scene->itemGrid, 6, 1, 2));
    EXPECT_EQ(scene->target(6)->position(), scene->pupils()[1].rest);

    const int64_t next = tapAt(centre(scene->nextButton()));
    EXPECT_EQ(replacements(), 1u);
    expectOnFrame(next, framesOf(0.5), [] { return !eng::Director::instance().isInTransition(); });
    std::vector<std::string> screens;
    for (const eng::Event& event : events().named("screen")) {
        screens.push_back(event.text("name"));
    }
    EXPECT_NE(std::find(screens.begin(), screens.end(), "GamePlayScenceTailorShop"), screens.end());
    expectNothingMissing();
}

TEST_F(MakeUpTest, EveryCategoryPaintsItsNodeWithItsSoundScaleAndPlace) {
    struct Case {
        int category;
        const char* sound;
        float scale;  // 0: left as the layout has it
        eng::Vec2 position;
    };
    const Case cases[] = {
        {1, "sounds/Make1.mp3", 2.0f, {83.7f, 8.16f}},
        {2, "sounds/Make2.mp3", 2.0f, {7.95f, 4.19f}},
        {3, "sounds/Make3.mp3", 1.91f, {24.54f, 11.23f}},
        {4, "sounds/Make3.mp3", 1.84f, {30.26f, 2.04f}},
        {5, "sounds/Make2.mp3", 0.0f, {294.41f, -29.34f}},
        {6, "sounds/Make1.mp3", 2.04f, {49.88f, 122.85f}},
        {7, "sounds/Make2.mp3", 1.66f, {47.27f, 4.14f}},
        {8, "sounds/Make1.mp3", 1.77f, {-49.82f, 118.82f}},
        {9, "sounds/Make3.mp3", 0.0f, {255.1f, -28.54f}},
    };
    MakeUp* scene = startAfterIntro();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        const int girl = (c.category - 1) / 3 + 1;
        if (scene->step("girl " + std::to_string(girl)).armed) {
            const int64_t called = tapAt(scene->girlButton(girl));
            const std::string panel = "ButtonBg" + std::to_string(girl) + ":ButtonAni";
            expectOnFrame(called, framesOf(2.0), [&] { return played(panel); });
        }
        eng::Sprite* target = scene->target(c.category);
        const float layoutScale = target->scaleX();
        // The lenses are the girls' pupils, shown all along; the rest waits hidden.
        EXPECT_EQ(target->isVisible(), c.category == 6 || c.category == 8);
        tap(scene->categoryButton(c.category));
        const size_t before = countEffect(c.sound);
        press(itemCentre(scene->itemGrid, c.category, scene->itemGrid.currentPage, 0));
        EXPECT_TRUE(target->isVisible());
        EXPECT_EQ(target->pictureName(), "MakeUp/AppledItem" + std::to_string(c.category) + "/" +
                                             std::to_string(scene->itemGrid.currentPage * 3 + 1) +
                                             ".png");
        EXPECT_FLOAT_EQ(target->scaleX(), c.scale > 0 ? c.scale : layoutScale);
        EXPECT_EQ(target->position(), c.position);
        EXPECT_EQ(countEffect(c.sound), before + 1);
        release(itemCentre(scene->itemGrid, c.category, scene->itemGrid.currentPage, 0));
    }
    expectNothingMissing();
}

TEST_F(MakeUpTest, DuringTheIntroductionOnlyHomeNextAndSoundReact) {
    MakeUp* scene = start<MakeUp>();
    const int64_t entered = frame();
    // Two taps on the last four frames of the introduction.
    stepFrames(framesOf({3.0, 3.0, 2.0}) - 5);
    tap(scene->girlButton(2));
    tap(scene->categoryButton(1));
    ASSERT_LT(frame(), entered + framesOf({3.0, 3.0, 2.0}));
    EXPECT_FALSE(played("Girl2:GirlComing"));
    EXPECT_FALSE(scene->itemGrid.gridOpen);
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 0u);
    tap(centre(scene->homeButton()));
    EXPECT_EQ(replacements(), 1u);
}

TEST_F(MakeUpTest, TheCameraWaitsForAFirstItem) {
    MakeUp* scene = startAfterIntro();
    tap(centre(scene->cameraButton()));
    EXPECT_EQ(captures(), 0u);
    // The ignored tap does not use the camera up: it stays ready for a later one.
    EXPECT_TRUE(scene->cameraReady());
    EXPECT_EQ(countEffect("sounds/camera.mp3"), 0u);
}

TEST_F(MakeUpTest, AFailedCaptureLeavesTheButtonsHiddenAndTheCameraDead) {
    MakeUp* scene = startAfterIntro();
    tap(scene->categoryButton(1));
    tap(itemCentre(scene->itemGrid, 1, 0, 0));
    spoilCaptures();
    tap(centre(scene->cameraButton()));
    ASSERT_EQ(captures(), 1u);
    // The tap hides the buttons and shows the frame for the picture, and they are put back only
    // when the capture succeeds. After a failure the scene therefore stays dressed for the photo,
    // and no save message is sent.
    EXPECT_FALSE(scene->cameraReady());
    EXPECT_FALSE(scene->cameraButton()->isVisible());
    EXPECT_FALSE(scene->homeButton()->isVisible());
    EXPECT_FALSE(scene->nextButton()->isVisible());
    EXPECT_FALSE(scene->girlButton(2)->isVisible());
    EXPECT_FALSE(scene->categoryButton(1)->isVisible());
    EXPECT_TRUE(scene->photoFrame()->isVisible());
    EXPECT_EQ(savePhotoMessages(), 0u);
    // A second tap where the camera is: nothing, it is still taken by the first capture.
    tap(centre(scene->cameraButton()));
    EXPECT_EQ(captures(), 1u);
    EXPECT_EQ(countEffect("sounds/camera.mp3"), 1u);
    EXPECT_TRUE(galleryPictures().empty());
}

// The photo hides an open grid and it stays hidden: its items are gone with it until a category
// opens the grid again.
TEST_F(MakeUpTest, APhotoTakenWithTheGridOpenLeavesNoHiddenItemToTap) {
    MakeUp* scene = startAfterIntro();
    tap(scene->categoryButton(1));
    tap(itemCentre(scene->itemGrid, 1, 0, 0));
    tap(scene->categoryButton(2));
    ASSERT_TRUE(scene->itemGrid.gridOpen);
    tap(centre(scene->cameraButton()));
    ASSERT_EQ(savePhotoMessages(), 1u);
    ASSERT_FALSE(scene->grid()->isVisible());
    const std::string before = scene->target(2)->pictureName();
    const size_t sounds = events().named("effect").size();
    tap(itemCentre(scene->itemGrid, 2, 0, 1));
    EXPECT_EQ(scene->target(2)->pictureName(), before);
    EXPECT_EQ(events().named("effect").size(), sounds);
    // Opened again, the grid answers as before.
    tap(scene->categoryButton(2));
    tap(itemCentre(scene->itemGrid, 2, 0, 1));
    EXPECT_EQ(scene->target(2)->pictureName(), "MakeUp/AppledItem2/2.png");
}

TEST_F(MakeUpTest, ThePageIsKeptAcrossCategoriesAndFlipsEvenWhileTheGridIsClosed) {
    MakeUp* scene = startAfterIntro();
    tap(scene->categoryButton(1));
    tap(scene->itemGrid.pageButton(1));
    EXPECT_EQ(scene->itemGrid.currentPage, 1);
    EXPECT_EQ(visibleItems(scene), (std::vector<int>{14, 15, 16}));
    // Page and category are separate state: another category opens on the page last shown, so page
    // 1 gives 14 to 16 for category 1 and 34 to 36 for category 3.
    tap(scene->categoryButton(3));
    EXPECT_EQ(visibleItems(scene), (std::vector<int>{34, 35, 36}));
    tap(scene->itemGrid.pageButton(2));
    // pageButton(2) goes back. From page 0 it wraps round to page 1, just as going forward from
    // page 1 returns to 0 at the end of the test.
    EXPECT_EQ(scene->itemGrid.currentPage, 0);
    tap(scene->itemGrid.pageButton(2));
    EXPECT_EQ(scene->itemGrid.currentPage, 1);

    // An item chosen closes the grid; where the items were, nothing happens any more.
    tap(itemCentre(scene->itemGrid, 3, 1, 0));
    EXPECT_FALSE(scene->itemGrid.gridOpen);
    // Slot 1 of this page would paint picture 5 and play Make3.mp3 again. The target keeping 4.png
    // and the count standing still show that the touch did nothing.
    const eng::Vec2 firstSlot = itemCentre(scene->itemGrid, 3, 1, 1);
    const size_t explosionsBefore = countEffect("sounds/Make3.mp3");
    tap(firstSlot);
    EXPECT_EQ(countEffect("sounds/Make3.mp3"), explosionsBefore);
    EXPECT_EQ(scene->target(3)->pictureName(), "MakeUp/AppledItem3/4.png");

    // The hidden page buttons still flip the page, and silence every effect.
    const size_t stops = events().named("effect").size();
    tap(centre(scene->itemGrid.pageButton(1)));
    EXPECT_EQ(scene->itemGrid.currentPage, 0);
    EXPECT_GT(events().named("effect").size(), stops);
    EXPECT_TRUE(visibleItems(scene).size() == 3u);
}

TEST_F(MakeUpTest, SwitchingGirlsWithTheGridOpenLeavesItOpen) {
    MakeUp* scene = startAfterIntro();
    tap(scene->categoryButton(2));
    tap(scene->girlButton(3));
    EXPECT_TRUE(scene->itemGrid.gridOpen);
    EXPECT_TRUE(scene->grid()->isVisible());
    EXPECT_FALSE(scene->step("girl 3").armed);
    EXPECT_TRUE(played("Girl3:GirlComing"));
    EXPECT_TRUE(played("ButtonBg3:BUttonComing"));
}

// A girl's layout without the node an item paints: the lookup reports it and the item plays on
// with nothing to paint.
TEST_F(MakeUpTest, AnItemWhosePaintedNodeIsMissingIsReportedAndPlaysOn) {
    leaveOutNode("Girl1.csb", "Main/faceBone/lip1");
    MakeUp* scene = startAfterIntro();
    const std::vector<eng::Event> missing = events().named("missing");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].text("file"), "MakeUp.csb");
    EXPECT_EQ(missing[0].text("name"), "Girl1/Girl1/Main/faceBone/lip1");

    tap(scene->categoryButton(2));
    tap(itemCentre(scene->itemGrid, 2, 0, 0));
    EXPECT_TRUE(scene->step("camera").armed);
    EXPECT_EQ(countEffect("sounds/Make2.mp3"), 1u);
    EXPECT_FALSE(scene->grid()->isVisible());
    tap(centre(scene->cameraButton()));
    EXPECT_EQ(captures(), 1u);
}

// Girl 3's category buttons are armed all along, but a touch on one is played only once her
// panel has come: what the script's step waits for.
TEST_F(MakeUpTest, ACategoryOfTheComingPanelAnswersATouchOnlyOnceThePanelIsThere) {
    MakeUp* scene = startAfterIntro();
    const auto answers = [&] {
        return scene->answersTouchAt("category 7", centre(scene->categoryButton(7)));
    };
    EXPECT_TRUE(scene->step("category 7").armed);
    EXPECT_FALSE(answers());
    tap(scene->girlButton(3));
    EXPECT_TRUE(answers());
    EXPECT_FALSE(scene->answersTouchAt("slot 1", centre(scene->step("slot 1").target)));
    tap(scene->categoryButton(7));
    EXPECT_TRUE(scene->answersTouchAt("slot 1", centre(scene->step("slot 1").target)));
}

// A banner squeezes the scene's layer; the touch lands where the squeezed button is drawn.
TEST_F(MakeUpTest, AStepAnswersATouchWhereItIsDrawnOnASqueezedLayer) {
    MakeUp* scene = startAfterIntro();
    scene->setScaleY(0.5f);
    EXPECT_TRUE(scene->answersTouchAt("category 1", centre(scene->categoryButton(1))));
}

// A slot's step is where the open category's page shows its item: the third slot on the second
// page paints item 6.
TEST_F(MakeUpTest, ASlotsStepIsTheItemItShowsOnTheOpenPage) {
    MakeUp* scene = startAfterIntro();
    tap(scene->categoryButton(2));
    tap(scene->itemGrid.pageButton(1));
    const StepState slot = scene->step("slot 3");
    EXPECT_TRUE(slot.armed);
    ASSERT_EQ(slot.target, scene->itemGrid.item(1, 1, 2));
    tap(slot.target);
    EXPECT_EQ(scene->target(2)->pictureName(), "MakeUp/AppledItem2/6.png");
}

// Category and page buttons leave their touch to what lies below; items, girl buttons and the
// camera keep theirs.
TEST_F(MakeUpTest, CategoryAndPageButtonsLeaveTheTouchToWhatLiesBelow) {
    MakeUp* scene = startAfterIntro();
    // Each entry holds a name, a point and the number of touches expected below. The points are
    // lambdas so that the item's place follows currentPage, which the page buttons change. The
    // order matters as well: the category opens the grid, and choosing the item is what lets the
    // camera fire, hence the one capture.
    expectHeardBelow({
        {"category", [&] { return centre(scene->categoryButton(1)); }, 1},
        {"page forward", [&] { return centre(scene->itemGrid.pageButton(1)); }, 1},
        {"page back", [&] { return centre(scene->itemGrid.pageButton(2)); }, 1},
        {"item", [&] { return itemCentre(scene->itemGrid, 1, scene->itemGrid.currentPage, 0); }, 0},
        {"girl button", [&] { return centre(scene->girlButton(2)); }, 0},
        {"camera", [&] { return centre(scene->cameraButton()); }, 0},
    });
    EXPECT_EQ(captures(), 1u);
}

TEST_F(MakeUpTest, TheNewGirlsPanelBobsExactlyTwoSecondsAfterHerButton) {
    MakeUp* scene = startAfterIntro();
    press(centre(scene->girlButton(3)));
    const uint64_t touchFrame = eng::Director::instance().frameIndex();
    release(centre(scene->girlButton(3)));
    // The limit of 100 frames ends the loop if the animation does not start, and the comparison
    // below then fails. At 30 frames a second, 60 frames are the two seconds.
    while (!played("ButtonBg3:ButtonAni") &&
           eng::Director::instance().frameIndex() < touchFrame + 100) {
        eng::Director::instance().stepFrame();
    }
    EXPECT_EQ(eng::Director::instance().frameIndex() - touchFrame, 60u);
}

}  // namespace
