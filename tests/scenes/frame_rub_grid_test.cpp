// Rubbing, the item grid and the camera of the frame, driven by real touches through the
// helpers' test scene.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/sprite.h"
#include "helper_scene.h"
#include "support/photo_stage.h"

namespace {

using FrameRubTest = HelperSceneTest;

// Move events alternating 2 units left and right of `point`, left first, as the script's rub.
void rubAround(eng::Vec2 point, int moves) {
    // Successive points lie 4 units apart, so each event is a real change of place while the item
    // stays over its target. The touch must already be down, and it is still down afterwards.
    for (int move = 0; move < moves; ++move) {
        ScenesTest::moveTo({point.x + (move % 2 == 0 ? -2.0f : 2.0f), point.y});
    }
}

// The item rubs `rubbing` while it is over the target; `doneAt` is the move that found it done.
struct RubStage {
    HelperScene* scene;
    eng::Node* item;
    // One counter for all the spots wired to this stage; rub gets it by reference, so spots rubbed
    // in the same move both add to it.
    int count = 0;
    int moves = 0;
    // Moves are numbered from 1, so 0 means that no move has found the rubbing done.
    int doneAt = 0;
    int sounds = 0;

    // The hook keeps a pointer to this stage, so the stage must stay where it is while touches
    // come. The definitions are copied, and later changes to the caller's RubDef have no effect.
    void wire(std::vector<RubDef> spots) {
        scene->moved = [this, spots](eng::Vec2 point) {
            dragTo(item, point);
            ++moves;
            bool allDone = true;
            for (const RubDef& spot : spots) {
                if (GamePlayScene::overlaps(item, spot.target)) {
                    // rub stands before the && so that it runs for each overlapped spot. The other
                    // way round, one unfinished spot would stop the spots after it from being
                    // rubbed in that move.
                    allDone = scene->rub(spot, count) && allDone;
                }
            }
            if (allDone && doneAt == 0) {
                doneAt = moves;
            }
        };
    }
};

// countedMoves is how many moves change the opacity before the limit, reached the opacity they
// leave, and sounds how often the rubbing sound has played by then.
struct RubCase {
    const char* name;
    Rub direction;
    uint8_t start;
    int countedMoves;
    uint8_t reached;
    int sounds;
};

class FrameRubCases : public HelperSceneTest, public ::testing::WithParamInterface<RubCase> {};

TEST_P(FrameRubCases, EachCountedMoveStepsTheTargetAndWhatGoesWithIt) {
    const RubCase& c = GetParam();
    auto* scene = start<HelperScene>();
    eng::Node* target = scene->stage("Target");
    eng::Node* along = scene->stage("Along");
    eng::Node* appearing = scene->stage("Appearing");
    target->setOpacity(c.start);
    along->setOpacity(c.start);
    // The appearing node mirrors the target, so the two opacities add up to 255 throughout.
    // Removing from 255 down to 20 brings it from 0 up to 235.
    appearing->setOpacity(uint8_t(255 - c.start));
    RubStage stage{scene, scene->stage("Item")};
    RubDef rubbing(target, c.direction, "sounds/duster.mp3");
    rubbing.alongside = {along};
    rubbing.appearing = {appearing};
    rubbing.onSound = [&] { ++stage.sounds; };
    // The definition is complete at this point, as wire takes a copy of it.
    stage.wire({rubbing});

    press(centre(stage.item));
    const eng::Vec2 spot = centre(target);
    // One move more than those that count: by default the move that reaches the limit does not
    // report the end, the one after it does, and that one changes nothing. A target starting at
    // its limit is found done on move 1 with a count of 0.
    rubAround(spot, c.countedMoves + 1);
    EXPECT_EQ(stage.doneAt, c.countedMoves + 1) << "the first move that finds the limit";
    EXPECT_EQ(stage.count, c.countedMoves);
    EXPECT_EQ(target->opacity(), c.reached);
    EXPECT_EQ(along->opacity(), c.reached);
    EXPECT_EQ(appearing->opacity(), 255 - c.reached);
    EXPECT_EQ(stage.sounds, c.sounds);
    EXPECT_EQ(countEffect("sounds/duster.mp3"), size_t(c.sounds));

    // Rubbing stops short of the ends, at 20 or 240, and finishRub goes the rest of the way to 0
    // or 255 for the target and the nodes that go with it. It also resets the counter for the next
    // rub and stops the effects.
    scene->finishRub(rubbing, stage.count);
    EXPECT_EQ(stage.count, 0);
    const uint8_t gone = c.direction == Rub::Remove ? 0 : 255;
    EXPECT_EQ(target->opacity(), gone);
    EXPECT_EQ(along->opacity(), gone);
    EXPECT_EQ(appearing->opacity(), 255 - gone);
    EXPECT_EQ(events().named("effect").back().text("op"), "stopAll");
    release(spot);
}

// The sound comes on each 40th count. Removing from 255 to 20 counts 235 moves, which passes 40,
// 80, 120, 160 and 200 for five sounds; applying from 0 to 240 counts 240 moves and gives six.
INSTANTIATE_TEST_SUITE_P(Rubs, FrameRubCases,
                         ::testing::Values(RubCase{"RemoveFromFull", Rub::Remove, 255, 235, 20, 5},
                                           RubCase{"ApplyFromNothing", Rub::Apply, 0, 240, 240, 6},
                                           RubCase{"RemoveAtItsLimit", Rub::Remove, 20, 0, 20, 0},
                                           RubCase{"ApplyAtItsLimit", Rub::Apply, 250, 0, 250, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReachingCase {
    const char* name;
    Rub direction;
    uint8_t start;
    int doneAt;
    uint8_t reached;
};

class FrameRubReaching : public HelperSceneTest,
                         public ::testing::WithParamInterface<ReachingCase> {};

// A rub done on reaching its limit ends on the counted move that gets there; one already at its
// limit ends on the first move, changing nothing.
TEST_P(FrameRubReaching, EndsOnTheMoveThatReachesTheLimit) {
    const ReachingCase& c = GetParam();
    auto* scene = start<HelperScene>();
    eng::Node* target = scene->stage("Target");
    target->setOpacity(c.start);
    RubStage stage{scene, scene->stage("Item")};
    RubDef rubbing(target, c.direction, "sounds/duster.mp3");
    // With this set, rub reports the end on the very move that gets to the limit. Applying from 0
    // ends on move 240, where the default would need move 241.
    rubbing.doneOnReaching = true;
    stage.wire({rubbing});

    press(centre(stage.item));
    // The extra move comes after the end and must alter neither doneAt nor the opacity. Starting
    // at 239, move 1 reaches 240 and move 2 leaves it there.
    rubAround(centre(target), c.doneAt + 1);
    EXPECT_EQ(stage.doneAt, c.doneAt);
    EXPECT_EQ(target->opacity(), c.reached);
    release(centre(target));
}

// A start beyond the limit stays as it is: the target at 250 is done on its first move and is not
// pulled back to 240.
INSTANTIATE_TEST_SUITE_P(
    Rubs, FrameRubReaching,
    ::testing::Values(ReachingCase{"ApplyFromNothing", Rub::Apply, 0, 240, 240},
                      ReachingCase{"RemoveFromFull", Rub::Remove, 255, 235, 20},
                      ReachingCase{"ApplyOneShort", Rub::Apply, 239, 1, 240},
                      ReachingCase{"RemoveAtItsLimit", Rub::Remove, 20, 1, 20},
                      ReachingCase{"ApplyPastItsLimit", Rub::Apply, 250, 1, 250}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameRubTest, TwoSpotsShareOneCounterAndEachFinishesOnItsOwn) {
    auto* scene = start<HelperScene>();
    eng::Node* spot1 = scene->stage("Spot1");
    eng::Node* spot2 = scene->stage("Spot2");
    spot2->setOpacity(30);
    RubStage stage{scene, scene->stage("Item")};
    stage.wire({RubDef(spot1, Rub::Remove, "sounds/brushrubn.mp3"),
                RubDef(spot2, Rub::Remove, "sounds/brushrubn.mp3")});
    press(centre(stage.item));
    // A point from which the item overlaps both spots at once.
    const eng::Vec2 between{740, 400};
    rubAround(between, 20);
    // Both spots count on every move: the 40th count comes on the 20th move.
    EXPECT_EQ(stage.count, 30);
    // After 20 moves spot1 has counted 20 times, from 255 to 235, and spot2 only 10 times, from 30
    // to its limit of 20. That makes the shared count 30, still short of the first sound at 40.
    EXPECT_EQ(spot1->opacity(), 235);
    EXPECT_EQ(spot2->opacity(), 20);
    EXPECT_EQ(countEffect("sounds/brushrubn.mp3"), 0u);
    // Now only spot1 still counts, one a move, so 30 moves take the count from 30 to 60. It passes
    // 40 once, hence the single sound, and spot1 is left at 205.
    rubAround(between, 30);
    EXPECT_EQ(stage.count, 60);
    EXPECT_EQ(countEffect("sounds/brushrubn.mp3"), 1u);
    EXPECT_EQ(stage.doneAt, 0) << "one spot is still to clean";
    release(between);
}

TEST_F(FrameRubTest, MovesOffTheTargetCountNothing) {
    auto* scene = start<HelperScene>();
    eng::Node* target = scene->stage("Target");
    RubStage stage{scene, scene->stage("Item")};
    stage.wire({RubDef(target, Rub::Remove, "sounds/duster.mp3")});
    press(centre(stage.item));
    rubAround({600, 500}, 10);
    EXPECT_EQ(stage.count, 0);
    EXPECT_EQ(target->opacity(), 255);
    release({600, 500});
}

// --- the item grid ----------------------------------------------------------------------------

class FrameGridTest : public HelperSceneTest {
  protected:
    // Category buttons: Target opens category 0, Spot1 category 1; page buttons and items as the
    // make-up scene tests them. Neither category nor page taps are claimed.
    HelperScene* startGrid() {
        // The order of the tests matters: category buttons first, then page buttons, then items,
        // and items only while the grid is open. Button taps are declined, so the scene sees no
        // end for them, while a tap on an item stays claimed.
        auto* scene = start<HelperScene>();
        scene->began = [this, scene](eng::Vec2 point) {
            ItemGrid& grid = scene->grid;
            if (GamePlayScene::hitsShown(scene->stage("Target"), point)) {
                grid.open(0);
                scene->declineTouch();
            } else if (GamePlayScene::hitsShown(scene->stage("Spot1"), point)) {
                grid.open(1);
                scene->declineTouch();
            } else if (grid.turnPage(point)) {
                scene->declineTouch();
            } else if (grid.gridOpen) {
                if (std::optional<ItemGrid::Item> item = grid.itemAt(point)) {
                    grid.gridOpen = false;
                    chosen.push_back(item->picture);
                    grid.gridFunOut();
                }
            }
        };
        return scene;
    }
    // The tag counts from 0 over the whole category and the picture files from 1, so tag + 1 is
    // the picture's number. Each item's own flag is read, and the grid node around it may be
    // hidden all the same.
    static std::vector<int> shownNumbers(HelperScene* scene, int category) {
        std::vector<int> numbers;
        for (int page = 0; page < ItemGrid::kPages; ++page) {
            for (int slot = 0; slot < ItemGrid::kSlots; ++slot) {
                if (scene->grid.item(category, page, slot)->isVisible()) {
                    numbers.push_back(scene->grid.item(category, page, slot)->tag() + 1);
                }
            }
        }
        return numbers;
    }
    size_t effectStops() {
        size_t stops = 0;
        for (const eng::Event& event : events().named("effect")) {
            stops += event.text("op") == "stopAll";
        }
        return stops;
    }
    std::vector<std::string> chosen;
};

TEST_F(FrameGridTest, BuildingPutsEverySmallPictureHiddenInItsSlot) {
    auto* scene = startGrid();
    eng::Node* grid = scene->grid.grid();
    // Category, page and slot all count from 0. With three slots on a page, page 1 and slot 1 give
    // index 1 * 3 + 1 = 4, which is tag 4 and picture 5, and category 1 takes its pictures from
    // Items2.
    eng::Sprite* fifth = scene->grid.item(1, 1, 1);
    EXPECT_EQ(fifth->parent(), grid);
    EXPECT_EQ(fifth->pictureName(), "Helper/Items2/Small/5.png");
    EXPECT_EQ(fifth->tag(), 4);
    EXPECT_EQ(fifth->localZOrder(), 2);
    EXPECT_EQ(fifth->position(), eng::Vec2(100, 200));
    EXPECT_TRUE(shownNumbers(scene, 0).empty());
    EXPECT_TRUE(shownNumbers(scene, 1).empty());
    EXPECT_FALSE(grid->isVisible());
}

TEST_F(FrameGridTest, OpeningShowsTheCurrentPageSilencingEachSlotAndClaimsNothing) {
    auto* scene = startGrid();
    events().clear();
    tap(scene->stage("Target"));
    EXPECT_TRUE(scene->grid.grid()->isVisible());
    EXPECT_TRUE(scene->grid.gridOpen);
    EXPECT_EQ(shownNumbers(scene, 0), (std::vector<int>{1, 2, 3}));
    // Each slot that is shown stops the effects once, so a page of three gives three stops.
    EXPECT_EQ(effectStops(), 3u);
    EXPECT_EQ(scene->endsSeen, 0) << "not claimed";
}

TEST_F(FrameGridTest, PagingWrapsBothWaysAndCarriesAcrossCategories) {
    auto* scene = startGrid();
    eng::Node* forward = scene->grid.pageButton(1);
    eng::Node* back = scene->grid.pageButton(2);
    tap(scene->stage("Target"));
    tap(forward);
    EXPECT_EQ(shownNumbers(scene, 0), (std::vector<int>{4, 5, 6}));
    // Opening another category keeps the page: it was turned to 1 in category 0, so category 1
    // opens with items 4 to 6, and the items of category 0 are hidden.
    tap(scene->stage("Spot1"));
    EXPECT_EQ(scene->grid.currentCategory, 1);
    EXPECT_EQ(shownNumbers(scene, 0), std::vector<int>{});
    EXPECT_EQ(shownNumbers(scene, 1), (std::vector<int>{4, 5, 6}));
    // There are two pages, so forward from page 1 wraps to 0, and back from page 0 wraps to 1.
    tap(forward);
    EXPECT_EQ(scene->grid.currentPage, 0);
    tap(back);
    EXPECT_EQ(scene->grid.currentPage, 1);
    tap(back);
    EXPECT_EQ(scene->grid.currentPage, 0);
    EXPECT_EQ(scene->endsSeen, 0);
}

TEST_F(FrameGridTest, AnItemPaintsItsPictureAndClosesTheGrid) {
    auto* scene = startGrid();
    tap(scene->stage("Target"));
    tap(scene->grid.pageButton(1));
    tap(scene->grid.item(0, 1, 1));
    // The chosen picture comes from Items1 itself, not from its Small folder, whose picture of the
    // same number fills the slot.
    EXPECT_EQ(chosen, std::vector<std::string>{"Helper/Items1/5.png"});
    EXPECT_FALSE(scene->grid.gridOpen);
    EXPECT_FALSE(scene->grid.grid()->isVisible());
    EXPECT_TRUE(shownNumbers(scene, 0).empty());
    // Closed, its hidden items are not hit; the page buttons still turn the hidden page.
    tap(scene->grid.item(0, 1, 1));
    EXPECT_EQ(chosen.size(), 1u);
    tap(scene->grid.pageButton(1));
    // Page 1 was the last one shown, so this turn wraps to 0. The items of that page are flagged
    // visible although the grid node stays hidden.
    EXPECT_EQ(scene->grid.currentPage, 0);
    EXPECT_EQ(shownNumbers(scene, 0), (std::vector<int>{1, 2, 3}));
}

TEST_F(FrameGridTest, AHiddenPageButtonDoesNotTurn) {
    auto* scene = startGrid();
    tap(scene->stage("Target"));
    scene->grid.pageButton(1)->setVisible(false);
    tap(scene->grid.pageButton(1));
    EXPECT_EQ(scene->grid.currentPage, 0);
}

// --- the camera --------------------------------------------------------------------------------

class FrameCameraTest : public HelperSceneTest {
  protected:
    HelperScene* startCamera() {
        auto* scene = start<HelperScene>();
        // No check of cameraReady here: the helper itself ignores a tap while capturing.
        scene->began = [scene](eng::Vec2 point) {
            if (GamePlayScene::hits(scene->cameraButton(), point)) {
                // The nodes in the first list are hidden for the photo and shown again after a
                // capture that succeeded; those in the second stay hidden.
                scene->capturePhoto({scene->stage("Target")}, {scene->grid.grid()});
            }
        };
        // The grid starts hidden, so it is shown here; otherwise the checks that the capture hides
        // it would prove nothing.
        scene->grid.grid()->setVisible(true);
        return scene;
    }
    // Only Target is passed to capturePhoto. The home, next and camera buttons are listed as well
    // because the helper hides them by itself.
    std::vector<eng::Node*> hidden(HelperScene* scene) {
        return {scene->homeButton(), scene->nextButton(), scene->cameraButton(),
                scene->stage("Target")};
    }
    size_t captures() { return events().named("capture").size(); }
    std::vector<std::string> bridgeOut() {
        std::vector<std::string> texts;
        for (const eng::Event& event : events().named("bridge")) {
            if (event.text("dir") == "out") {
                texts.push_back(event.text("json"));
            }
        }
        return texts;
    }
};

TEST_F(FrameCameraTest, AFailedCaptureLeavesAllHiddenAndASecondTapDoesNothing) {
    auto* scene = startCamera();
    tap(scene->cameraButton());  // no renderer: nothing can be captured
    ASSERT_EQ(captures(), 1u);
    EXPECT_EQ(events().named("capture")[0].text("file"),
              eng::FileUtils::instance().writablePath() + "GalleryImageName.png");
    for (eng::Node* node : hidden(scene)) {
        EXPECT_FALSE(node->isVisible());
    }
    EXPECT_FALSE(scene->grid.grid()->isVisible());
    EXPECT_TRUE(scene->photoFrame()->isVisible());
    EXPECT_FALSE(scene->cameraReady());
    bool logged = false;
    for (const eng::Event& event : events().named("log")) {
        logged |= event.text("text") == "photo: the screen capture failed; nothing is saved";
    }
    EXPECT_TRUE(logged);

    // The failed capture left the camera not ready, so this tap must bring no second capture, no
    // second camera sound and no message to the bridge.
    tap(scene->cameraButton());
    EXPECT_EQ(captures(), 1u);
    EXPECT_EQ(countEffect("sounds/camera.mp3"), 1u);
    EXPECT_TRUE(bridgeOut().empty());
}

TEST_F(FrameCameraTest, ACaptureThatSucceededShowsAllAgainAndSavesThePhoto) {
    testing_support::PhotoStage stage;
    ASSERT_TRUE(stage.begin((std::filesystem::path(dataDir_) / "gallery").string(), dataDir_))
        << "no headless EGL context or no Java side";

    auto* scene = startCamera();
    bool succeeded = false;
    scene->photoTaken = [&](bool ok) { succeeded = ok; };
    // Lets the scene run for a second before the tap; the events of that time are then cleared, so
    // the counts below belong to the photo alone.
    stepFrames(framesOf(1.0));
    events().clear();
    tap(scene->cameraButton());
    ASSERT_EQ(captures(), 1u);
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dataDir_) / "GalleryImageName.png"));
    for (eng::Node* node : hidden(scene)) {
        EXPECT_TRUE(node->isVisible());
    }
    EXPECT_FALSE(scene->grid.grid()->isVisible()) << "kept hidden";
    EXPECT_FALSE(scene->photoFrame()->isVisible());
    EXPECT_TRUE(scene->cameraReady());
    EXPECT_EQ(bridgeOut(), std::vector<std::string>{R"({"calling_method_name":"savePhoto"})"});
    // The renderer is taken away from the director before the stage ends, so that the director
    // does not go on using it afterwards.
    eng::Director::instance().setRenderer(nullptr);
    stage.end();
}

}  // namespace
