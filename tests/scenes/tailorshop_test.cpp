// The tailor shop played by touches: both shops from the customer's arrival through the dresses,
// the pedal, the measuring and the dress-up panel with its grid, flights and camera, to the
// level-complete popup.

#include <string>
#include <string_view>

#include "eng/director.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "eng/timeline.h"
#include "photo_fixture.h"
#include "scenes/GamePlayScenceTailorShop.h"
#include "screens/LevelUp.h"

namespace {

using TailorShop = GamePlayScenceTailorShop;

// Helpers that bring the scene to a known point, so that a test can begin at the step it is about.
// They check the timing on the way, so a wrong wait shows up in each test that passes through it.
class TailorShopTest : public PhotoScenesTest {
  protected:
    // The second shop's steps are the first's with "second " before them.
    static std::string shopStep(int shop, std::string_view name) {
        return (shop == 0 ? "" : "second ") + std::string(name);
    }
    // Plays a shop from its first dress to the dress-up panel with its buttons armed.
    void reachPanel(TailorShop* scene, int shop) {
        // The four touches have to come in this order, because each one arms the next step. A
        // failed ASSERT leaves only this helper: the calling test carries on with a scene that has
        // not reached the panel.
        const TailorShop::Shop& nodes = scene->shop(shop);
        // The second shop waits 2 s where the first waits 2.1 s and 3 s.
        const bool first = shop == 0;
        ASSERT_TRUE(scene->step(shopStep(shop, "dress 2")).armed);
        const int64_t dress2 = tapAt(nodes.dress2);
        // Waits are summed from the touch: 60 + 63 + 33 = 156 frames in the first shop and 60 + 60
        // + 33 = 153 in the second.
        ASSERT_TRUE(expectOnFrame(dress2, framesOf({2.0, first ? 2.1 : 2.0, 1.1}),
                                  [&] { return scene->step(shopStep(shop, "dress 3")).armed; }));
        const int64_t dress3 = tapAt(nodes.dress3);
        // That is 204 frames in the first shop and 174 in the second.
        ASSERT_TRUE(expectOnFrame(dress3, framesOf({2.0, first ? 3.0 : 2.0, 1.8}),
                                  [&] { return scene->step(shopStep(shop, "pedal")).armed; }));
        const int64_t pedal = tapAt(nodes.pedal);
        // The longest step: 16.1 s or 483 frames in the first shop, 15.1 s or 453 in the second.
        ASSERT_TRUE(expectOnFrame(pedal,
                                  framesOf({6.0, 1.0, 1.0, first ? 3.0 : 2.0, 1.1, 2.0, 2.0}),
                                  [&] { return scene->step(shopStep(shop, "measure")).armed; }));
        const int64_t measured = tapAt(nodes.measuringGirl);
        // Both shops take the same 8.3 s, or 249 frames. The armed cross stands for the whole
        // panel being ready.
        ASSERT_TRUE(expectOnFrame(measured, framesOf({0.3, 3.0, 1.0, 1.0, 1.0, 2.0}),
                                  [&] { return scene->step(shopStep(shop, "cross")).armed; }));
    }
    // Entered, the first customer has spoken and the first dress is armed.
    TailorShop* startAtFirstDress() {
        TailorShop* scene = start<TailorShop>();
        // 17.1 s make 513 frames from entry. The method returns a pointer, so it cannot use
        // ASSERT: if the dress is not armed in time the failure is recorded and the scene is
        // returned all the same.
        expectOnFrame(frame(), framesOf({11.0, 2.0, 3.0, 1.1}),
                      [&] { return scene->step("dress 2").armed; });
        return scene;
    }
    void chooseFirstItem(TailorShop* scene, int category) {
        tap(scene->categoryButton(category));
        // The page is read after the category has been opened, because the item's place and its
        // picture both depend on the page then showing.
        const int page = scene->itemGrid.currentPage;
        const int64_t chosen = tapAt(itemCentre(scene->itemGrid, category, page, 0));
        // Pictures are numbered from 1 with three to a page, so the first item of page 0 is
        // "1.png" and that of page 1 is "4.png".
        const std::string picture = "TailorDressUp/AppledItem" + std::to_string(category) + "/" +
                                    std::to_string(3 * page + 1) + ".png";
        // Visibility alone would not do for a dress that already shows an earlier choice, so the
        // picture has to match as well.
        expectOnFrame(chosen, framesOf(TailorShop::kFlightSeconds), [&] {
            eng::Sprite* dress = scene->dress(category);
            return dress->isVisible() && dress->pictureName() == picture;
        });
    }
};

// Each wait is counted from the touch that began its step, not from the check before it, so the
// lists grow as a step goes on. The checks step the scene forward and therefore have to stand in
// the order in which things happen.
TEST_F(TailorShopTest, BothShopsFromTheCustomerToThePanelThenThePopupWithLevelSeven) {
    TailorShop* scene = start<TailorShop>();
    ASSERT_NE(scene, nullptr);
    const TailorShop::Shop& first = scene->shop(0);
    const TailorShop::Shop& second = scene->shop(1);
    EXPECT_FALSE(scene->cameraButton()->isVisible());
    EXPECT_FALSE(second.root->isVisible());
    EXPECT_FALSE(first.cloth->isVisible());
    // The second shop's cloth is visible from the outset, unlike the first's. That is why its
    // dress 3 step is checked by picture further down.
    EXPECT_TRUE(second.cloth->isVisible());
    EXPECT_TRUE(played("TailorGirl1:EyeClose"));

    const int64_t entered = frame();
    expectOnFrame(entered, framesOf(3.0), [&] { return played("OpenBook3:BookComing"); });
    EXPECT_EQ(countEffect("sounds/TailOpenpopup.mp3"), 1u);
    expectOnFrame(entered, framesOf(11.0), [&] { return played("TailorShop:girlComingAndPOp"); });
    expectOnFrame(entered, framesOf({11.0, 2.0}), [&] { return played("GirlPop1:lipAni1"); });
    EXPECT_EQ(countEffect("sounds/tpopups1.mp3"), 1u);
    expectOnFrame(entered, framesOf({11.0, 2.0, 3.0}), [&] { return played("GirlPop1@60"); });
    EXPECT_TRUE(played("TailorShop:PopUpOut"));
    // An ASSERT, because the touches that follow mean nothing unless this step is armed.
    ASSERT_TRUE(expectOnFrame(entered, framesOf({11.0, 2.0, 3.0, 1.1}),
                              [&] { return scene->step("dress 2").armed; }));
    EXPECT_TRUE(played("GirlPop1:ChangeText"));
    EXPECT_TRUE(scene->handHint("HandPointer1")->isVisible());

    // Dress 2, dress 3, the pedal, the measuring, one by one.
    const int64_t dress2 = tapAt(first.dress2);
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 1u);
    EXPECT_TRUE(played("TailorShop:PopUpComeAgain"));
    // The hint is already moved to its next target at the touch, while it is still hidden.
    EXPECT_EQ(scene->handHint("HandPointer1")->position(), eng::Vec2(440, 539));
    expectOnFrame(dress2, framesOf({2.0, 2.1}), [&] { return played("GirlPop1@190"); });
    expectOnFrame(dress2, framesOf({2.0, 2.1, 1.1}),
                  [&] { return played("GirlPop1:ChangTextAgain"); });
    const int64_t dress3 = tapAt(first.dress3);
    expectOnFrame(dress3, framesOf({2.0, 3.0}), [&] { return played("GirlPop1@300"); });
    EXPECT_EQ(countEffect("sounds/when-select-dress.mp3"), 1u);
    expectOnFrame(dress3, framesOf({2.0, 3.0, 1.8}), [&] { return first.cloth->isVisible(); });
    ASSERT_TRUE(scene->step("pedal").armed);
    const int64_t pedal = tapAt(first.pedal);
    EXPECT_TRUE(played("TailorShop:PadleAni"));
    EXPECT_TRUE(played("TailorGirl1@60"));
    EXPECT_TRUE(played("TailorGirl1:ClothSwing"));
    EXPECT_EQ(countEffect("sounds/sewing-machine.mp3"), 1u);
    expectOnFrame(pedal, framesOf(6.0), [&] { return played("TailorShop@340"); });
    EXPECT_TRUE(played("TailorGirl1@0"));
    expectOnFrame(pedal, framesOf({6.0, 1.0, 1.0, 3.0}), [&] { return played("GirlPop2@60"); });
    // 12.1 s, or frame 363: the tailor gives way to the measuring girl and comes back only during
    // the measure step.
    expectOnFrame(pedal, framesOf({6.0, 1.0, 1.0, 3.0, 1.1}),
                  [&] { return !first.tailorMain->isVisible(); });
    EXPECT_TRUE(played("TailorShop:GirlExchage"));
    expectOnFrame(pedal, framesOf({6.0, 1.0, 1.0, 3.0, 1.1, 2.0}),
                  [&] { return played("MesaurGirl:MeasurMent"); });
    ASSERT_TRUE(expectOnFrame(pedal, framesOf({6.0, 1.0, 1.0, 3.0, 1.1, 2.0, 2.0}),
                              [&] { return scene->step("measure").armed; }));
    const int64_t measured = tapAt(first.measuringGirl);
    EXPECT_TRUE(played("TailorShop:FrontGirlShow"));
    expectOnFrame(measured, framesOf({0.3, 3.0, 1.0}),
                  [&] { return first.tailorMain->isVisible(); });
    expectOnFrame(measured, framesOf({0.3, 3.0, 1.0, 1.0, 1.0, 2.0}),
                  [&] { return scene->cameraButton()->isVisible(); });
    EXPECT_TRUE(played("TailorDressUP:ButtomComing"));
    EXPECT_TRUE(played("TailorDressUP:ButtonAni"));
    EXPECT_TRUE(scene->cameraButton()->isVisible());
    EXPECT_TRUE(scene->step("camera").armed);
    // Only the first shop's three categories are armed here; the fourth has to stay closed.
    EXPECT_TRUE(scene->step("category 1").armed && scene->step("category 2").armed &&
                scene->step("category 3").armed);
    EXPECT_FALSE(scene->step("category 4").armed);

    // A top flies onto the form; a photo of the design goes to the gallery.
    tap(scene->categoryButton(1));
    EXPECT_TRUE(scene->itemGrid.gridOpen);
    // This is a different path from "sounds/selection.mp3", which the dresses and the cross play,
    // so the two are counted apart.
    EXPECT_EQ(countEffect("selection.mp3"), 1u);
    // The third item of page 0 has index 2 and picture "3.png". Its sound is numbered from 0 by
    // category, hence "0.mp3" for category 1.
    const int64_t chosen = tapAt(itemCentre(scene->itemGrid, 1, 0, 2));
    EXPECT_EQ(countEffect("sounds/TailorShop/0.mp3"), 1u);
    EXPECT_EQ(countEffect("design-apply.mp3"), 1u);
    // The grid closes at the choice, before the item has landed on the form.
    EXPECT_FALSE(scene->grid()->isVisible());
    expectOnFrame(chosen, framesOf(TailorShop::kFlightSeconds),
                  [&] { return scene->dress(1)->isVisible(); });
    EXPECT_EQ(scene->dress(1)->pictureName(), "TailorDressUp/AppledItem1/3.png");
    tap(centre(scene->cameraButton()));
    EXPECT_EQ(captures(), 1u);
    EXPECT_EQ(savePhotoMessages(), 1u);
    EXPECT_EQ(galleryPictures().size(), 1u);
    // The buttons have to be back after a successful photo, since the next touch is on the cross.
    EXPECT_TRUE(scene->cross()->isVisible());

    // The cross: shop 2 comes.
    const int64_t crossed = tapAt(scene->cross());
    EXPECT_TRUE(played("TailorDressUP@110"));
    EXPECT_TRUE(played("TailorDressUP:ButtonOut"));
    // The camera goes and the cross is disarmed at the touch itself, 2 s before the shops change
    // over.
    EXPECT_FALSE(scene->cameraButton()->isVisible());
    EXPECT_FALSE(scene->step("cross").armed);
    expectOnFrame(crossed, framesOf(2.0), [&] { return second.root->isVisible(); });
    EXPECT_FALSE(first.root->isVisible());
    expectOnFrame(crossed, framesOf({2.0, 1.0}),
                  [&] { return played("TailorShop1:girlComingAndPOp"); });
    // The second customer's opening ends 9.1 s, or 273 frames, after the cross, with no further
    // touch needed.
    ASSERT_TRUE(expectOnFrame(crossed, framesOf({2.0, 1.0, 2.0, 3.0, 1.1}),
                              [&] { return scene->step("second dress 2").armed; }));

    // The second shop: no selection sound on its dresses, its cloth changes fabric.
    const size_t selections = countEffect("sounds/selection.mp3");
    reachPanel(scene, 1);
    EXPECT_EQ(countEffect("sounds/selection.mp3"), selections);
    EXPECT_EQ(second.cloth->pictureName(), "clothpng.png");
    EXPECT_TRUE(played("TailorDressUP:ButtomComingAgain"));
    EXPECT_TRUE(played("TailorDressUP:ButtonAni1"));
    chooseFirstItem(scene, 5);
    EXPECT_TRUE(scene->dress(5)->isVisible());
    tap(centre(scene->cameraButton()));
    // The gallery still holds the first shop's photo, so the second one makes two.
    EXPECT_EQ(galleryPictures().size(), 2u);

    const int64_t lastCross = tapAt(scene->cross());
    EXPECT_TRUE(played("TailorDressUP@340"));
    EXPECT_TRUE(played("TailorDressUP:ButtonOut1"));
    expectOnFrame(lastCross, framesOf(2.0), [&] { return played("Book:TickAni"); });
    // The ticking book lasts 4.1 s, which brings the popup 183 frames after the last cross.
    expectOnFrame(lastCross, framesOf({2.0, 4.1}), [&] { return popupOf(scene) != nullptr; });
    LevelUp* popup = popupOf(scene);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->levelNumber(), 7);
    expectNothingMissing();
}

// A panel without the first dress and machines without their cloth: the lookups report them and
// the shop plays on, the chosen top landing on a stand-in.
TEST_F(TailorShopTest, AMissingDressOrClothIsReportedAndTheShopPlaysOn) {
    // The nodes have to be left out before the scene starts, because the scene looks them up while
    // it is being set up.
    leaveOutNode("TailorDressUP.csb", "stand/Dress1");
    leaveOutNode("TailorGirl1.csb", "MachineBone/clothBone/cloth");
    TailorShop* scene = startAtFirstDress();
    std::vector<std::string> missing;
    for (const eng::Event& event : events().named("missing")) {
        missing.push_back(event.text("file") + " " + event.text("name"));
    }
    // The cloth is reported twice, once for each shop's sewing machine, and the panel's dress
    // once, since both shops share the panel. The comparison also fixes the order of the reports.
    EXPECT_EQ(missing, (std::vector<std::string>{"TailorGirl1 MachineBone/clothBone/cloth",
                                                 "TailorGirl1 MachineBone/clothBone/cloth",
                                                 "TailorDressUP.csb stand/Dress1"}));

    reachPanel(scene, 0);
    chooseFirstItem(scene, 1);
    // `dress(1)` still gives a usable sprite although its node was not found, so the flight can
    // land and set the picture.
    EXPECT_EQ(scene->dress(1)->pictureName(), "TailorDressUp/AppledItem1/1.png");
    EXPECT_TRUE(scene->dress(1)->isVisible());
    tap(scene->cross());
    EXPECT_TRUE(played("TailorDressUP:ButtonOut"));
}

TEST_F(TailorShopTest, TheFirstCrossLeavesItsCategoriesArmedAndAnOpenGridOpen) {
    TailorShop* scene = startAtFirstDress();
    reachPanel(scene, 0);
    tap(scene->categoryButton(2));
    ASSERT_TRUE(scene->itemGrid.gridOpen);
    tap(scene->cross());
    // The cross neither closes the grid nor disarms the categories, so it is the panel's own
    // movement that has to take them out of reach.
    EXPECT_TRUE(scene->itemGrid.gridOpen);
    EXPECT_TRUE(scene->grid()->isVisible());
    EXPECT_TRUE(scene->step("category 1").armed && scene->step("category 2").armed &&
                scene->step("category 3").armed);
    // The open grid leaves the screen with its panel instead of staying over shop 2, and its
    // items cannot be reached there.
    const eng::Vec2 firstItem = itemCentre(scene->itemGrid, 2, scene->itemGrid.currentPage, 0);
    stepFrames(framesOf(2.0));
    // A bounding box is given in the space of the node's parent, so the parent has to convert its
    // corner to world coordinates.
    const eng::Vec2 gridCorner =
        scene->grid()->parent()->convertToWorldSpace(scene->grid()->boundingBox().origin);
    EXPECT_GE(gridCorner.x, 960.0f) << "the grid's left edge";
    const size_t applied = countEffect("design-apply.mp3");
    tap(firstItem);
    EXPECT_EQ(countEffect("design-apply.mp3"), applied);
    // The grid still counts as visible, so the check on its position above is what shows that it
    // has left.
    EXPECT_TRUE(scene->grid()->isVisible());
}

TEST_F(TailorShopTest, AnItemShowsOnItsDressOnlyWhenItsFlightLands) {
    TailorShop* scene = startAtFirstDress();
    reachPanel(scene, 0);
    tap(scene->categoryButton(2));
    // Press and release are separate so that the frame number can be read between them: the flight
    // is counted from the press.
    press(itemCentre(scene->itemGrid, 2, 0, 1));
    const uint64_t chosen = eng::Director::instance().frameIndex();
    release(itemCentre(scene->itemGrid, 2, 0, 1));
    eng::Sprite* skirt = scene->dress(2);
    // The limit of 60 frames ends the loop if the item never lands; the count below is then not 21
    // and the test fails instead of hanging.
    while (!skirt->isVisible() && eng::Director::instance().frameIndex() < chosen + 60) {
        eng::Director::instance().stepFrame();
    }
    EXPECT_EQ(eng::Director::instance().frameIndex() - chosen, 21u);
    EXPECT_EQ(skirt->pictureName(), "TailorDressUp/AppledItem2/2.png");
}

TEST_F(TailorShopTest, AFailedCaptureLeavesTheButtonsHiddenAndASecondTapDoesNothing) {
    TailorShop* scene = startAtFirstDress();
    reachPanel(scene, 0);
    // Captures are spoiled only after the panel is ready, so the one attempt that follows is the
    // one that fails.
    spoilCaptures();
    tap(centre(scene->cameraButton()));
    ASSERT_EQ(captures(), 1u);
    EXPECT_FALSE(scene->cameraReady());
    // The casts give the list a single element type, as the named buttons have types of their own.
    for (eng::Node* hidden : {static_cast<eng::Node*>(scene->homeButton()),
                              static_cast<eng::Node*>(scene->nextButton()),
                              static_cast<eng::Node*>(scene->cameraButton()),
                              scene->categoryButton(1), scene->cross()}) {
        EXPECT_FALSE(hidden->isVisible());
    }
    EXPECT_TRUE(scene->photoFrame()->isVisible());
    // The second tap goes to the place of the hidden camera button. The counts of captures and
    // camera sounds staying at 1 show that it was ignored.
    tap(centre(scene->cameraButton()));
    EXPECT_EQ(captures(), 1u);
    EXPECT_EQ(countEffect("sounds/camera.mp3"), 1u);
    EXPECT_EQ(savePhotoMessages(), 0u);
}

TEST_F(TailorShopTest, OutOfTurnTargetsDoNothing) {
    TailorShop* scene = startAtFirstDress();
    const TailorShop::Shop& first = scene->shop(0);
    // Only dress 2 is armed at this point, so the three later targets have to be ignored: no sound
    // and no animation.
    for (eng::Node* target : {first.dress3, first.pedal, first.measuringGirl}) {
        tap(target);
    }
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 0u);
    EXPECT_FALSE(played("TailorShop:PopUpComeAgain"));
    EXPECT_FALSE(played("TailorShop:PadleAni"));
    // The first tap uses up the step, so the second is not heard and the sound plays once.
    tap(first.dress2);
    tap(first.dress2);
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 1u);
}

TEST_F(TailorShopTest, CategoryAndPageButtonsLeaveTheTouchToWhatLiesBelow) {
    TailorShop* scene = startAtFirstDress();
    reachPanel(scene, 0);
    // The last number is how many touches a listener underneath hears: 1 where the button lets the
    // touch through, 0 where it keeps it. The order matters, as the category opens the grid that
    // the page and item rows need and the cross ends the panel. The points are functions because
    // the item's place depends on the page showing at its turn.
    expectHeardBelow({
        {"category", [&] { return centre(scene->categoryButton(3)); }, 1},
        {"page forward", [&] { return centre(scene->itemGrid.pageButton(1)); }, 1},
        {"page back", [&] { return centre(scene->itemGrid.pageButton(2)); }, 1},
        {"item", [&] { return itemCentre(scene->itemGrid, 3, scene->itemGrid.currentPage, 0); }, 0},
        {"cross", [&] { return centre(scene->cross()); }, 0},
    });
}

}  // namespace
