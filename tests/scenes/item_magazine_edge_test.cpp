// The item magazine where a player does the unexpected, and the frames its chains take.

#include <algorithm>
#include <vector>

#include "beat_table.h"
#include "eng/particle_system.h"
#include "scenes/GamePlayScenceItemMagazine.h"
#include "screens/LevelUp.h"

namespace {

using ItemMagazineEdgeTest = ScenesTest;
using ItemMagazineScene = GamePlayScenceItemMagazine;

// Just started: the magazine tapped as soon as it is armed, and the packing room come in.
ItemMagazineScene* openShop() {
    auto* shop = ScenesTest::runningScreen<ItemMagazineScene>();
    const int64_t entered = ScenesTest::frame();
    ScenesTest::expectOnFrame(entered, ScenesTest::framesOf(3.0),
                              [&] { return shop->step("magazine").armed; });
    const int64_t opened = ScenesTest::tapAt(shop->magazineButton());
    ScenesTest::expectOnFrame(opened, ScenesTest::framesOf({1.0, 1.0, 2.0, 1.5}),
                              [&] { return shop->step(ItemMagazineScene::itemStep(0, 0)).armed; });
    return shop;
}

TEST_F(ItemMagazineEdgeTest, ItemsBeforeTheMagazineOpensAndTheMagazineBeforeItsHintDoNothing) {
    auto* shop = start<ItemMagazineScene>();
    const int64_t entered = frame();
    // A tap whose press and release come on the two frames before the magazine is armed.
    stepFrames(framesOf(3.0) - 3);
    tap(shop->magazineButton());
    EXPECT_EQ(countEffect("sounds/click-on-book.mp3"), 0u);
    ASSERT_TRUE(
        expectOnFrame(entered, framesOf(3.0), [&] { return shop->step("magazine").armed; }));
    for (int group = 0; group < ItemMagazineScene::kGroupCount; ++group) {
        for (int item = 0; item < ItemMagazineScene::kItemCount; ++item) {
            press(centre(shop->item(group, item)));
            EXPECT_FALSE(shop->step(ItemMagazineScene::itemStep(group, item)).carried);
            release(centre(shop->item(group, item)));
        }
    }
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 0u);
}

TEST_F(ItemMagazineEdgeTest, ASecondItemCannotBeTakenBeforeTheFirstOfItsGroupIsInTheBag) {
    start<ItemMagazineScene>();
    ItemMagazineScene* shop = openShop();
    for (int group = 0; group < ItemMagazineScene::kGroupCount; ++group) {
        dragOnto(shop->item(group, 1), shop->bag(group));
        EXPECT_FALSE(shop->step(ItemMagazineScene::itemStep(group, 1)).carried);
        EXPECT_TRUE(shop->item(group, 1)->isVisible());
        EXPECT_EQ(shop->item(group, 1)->position(), ItemMagazineScene::kItemHome[group][1]);
    }
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 0u);
    EXPECT_EQ(countEffect("sounds/put-item-on-position.mp3"), 0u);
}

TEST_F(ItemMagazineEdgeTest, AnItemLetGoOutsideItsBagCanBeTriedAgainWithoutLimit) {
    start<ItemMagazineScene>();
    ItemMagazineScene* shop = openShop();
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Group 2's bag is not group 1's.
        dragOnto(shop->item(0, 0), shop->bag(1));
        const int64_t letGo = frame();
        EXPECT_TRUE(shop->item(0, 0)->isVisible());
        EXPECT_TRUE(shop->step(ItemMagazineScene::itemStep(0, 0)).armed);
        expectOnFrame(letGo, framesOf(0.3), [&] {
            return shop->item(0, 0)->position() == ItemMagazineScene::kItemHome[0][0];
        });
    }
    dragOnto(shop->item(0, 0), shop->bag(0));
    EXPECT_FALSE(shop->item(0, 0)->isVisible());
    EXPECT_FALSE(shop->step(ItemMagazineScene::itemStep(0, 0)).armed);
}

// The nodes under `node` in the order they are drawn (children below 0, the node, the others).
void drawingOrder(eng::Node* node, std::vector<eng::Node*>& order) {
    const std::vector<eng::Node*>& children = node->children();
    size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i) {
        drawingOrder(children[i], order);
    }
    order.push_back(node);
    for (; i < children.size(); ++i) {
        drawingOrder(children[i], order);
    }
}

// A carried item passes over the other groups' items, not under them: while it is dragged and
// while it flies home after a miss; then the groups are drawn in their old order again.
TEST_F(ItemMagazineEdgeTest, ACarriedItemIsDrawnOverTheOtherGroupsItems) {
    start<ItemMagazineScene>();
    ItemMagazineScene* shop = openShop();
    auto drawnOverTheOthers = [&](int group, int item) {
        std::vector<eng::Node*> order;
        drawingOrder(shop, order);
        const auto at = [&](eng::Node* node) {
            return std::find(order.begin(), order.end(), node);
        };
        for (int other = 0; other < ItemMagazineScene::kGroupCount; ++other) {
            for (int otherItem = 0; other != group && otherItem < ItemMagazineScene::kItemCount;
                 ++otherItem) {
                if (at(shop->item(group, item)) < at(shop->item(other, otherItem))) {
                    return false;
                }
            }
        }
        return true;
    };
    EXPECT_FALSE(drawnOverTheOthers(0, 0)) << "group 1 lies under the later groups at rest";
    press(centre(shop->item(0, 0)));
    moveTo(centre(shop->item(2, 0)));
    EXPECT_TRUE(drawnOverTheOthers(0, 0));
    release(centre(shop->item(2, 0)));
    EXPECT_TRUE(drawnOverTheOthers(0, 0)) << "on its way home";
    stepFrames(framesOf(0.3));
    EXPECT_FALSE(drawnOverTheOthers(0, 0));
    // Group 3, on top at rest, keeps its place while group 1's item goes into the bag.
    dragOnto(shop->item(0, 0), shop->bag(0));
    EXPECT_TRUE(drawnOverTheOthers(2, 0));
}

TEST_F(ItemMagazineEdgeTest, GroupsFinishingWithinTheSameSecondEndTheSceneOnce) {
    start<ItemMagazineScene>();
    ItemMagazineScene* shop = openShop();
    for (int group = 0; group < ItemMagazineScene::kGroupCount; ++group) {
        dragOnto(shop->item(group, 0), shop->bag(group));
    }
    ASSERT_GE(
        framesUntil(frame(), [&] { return shop->step(ItemMagazineScene::itemStep(2, 1)).armed; }),
        0);
    // The three last items go in within well under a second.
    int64_t dropped[ItemMagazineScene::kGroupCount] = {};
    for (int group = 0; group < ItemMagazineScene::kGroupCount; ++group) {
        eng::Node* item = shop->item(group, 1);
        press(centre(item));
        dropped[group] =
            moveUntil(centre(item), centre(shop->bag(group)), [&] { return !item->isVisible(); });
        ASSERT_GE(dropped[group], 0);
        release(centre(shop->bag(group)));
    }
    ASSERT_LT(dropped[2] - dropped[0], 30);
    // Each girl leaves 5.5 s after her bag is full, and checks 1 s later: the first check
    // finds all three done.
    const int left = framesOf({1.5, 1.0, 3.0});
    expectOnFrame(dropped[2], left, [&] { return played("DropItemBg3:GirlOut"); });
    EXPECT_TRUE(played("DropItemBg1:GirlOut"));
    EXPECT_TRUE(played("DropItemBg2:GirlOut"));
    expectOnFrame(dropped[0], left + framesOf(1.0), [&] { return shop->explosion()->isActive(); });
    const int end = left + framesOf({1.0, 0.1, 4.1});
    expectOnFrame(dropped[0], end, [&] { return popupCount(shop) == 1; });
    stepFrames(int(dropped[2] + end + 1 - frame()));
    EXPECT_EQ(popupCount(shop), 1u);
    EXPECT_EQ(countEffect("sounds/tick-sound.mp3"), 1u);
    EXPECT_EQ(popupOf(shop)->levelNumber(), 2);
}

TEST_F(ItemMagazineEdgeTest, TheGroupsChainsFireOnTheirExactFrames) {
    start<ItemMagazineScene>();
    ItemMagazineScene* shop = openShop();
    // Groups 2 and 3 have packed and left before group 1 starts.
    for (int item = 0; item < ItemMagazineScene::kItemCount; ++item) {
        for (int group = 1; group < ItemMagazineScene::kGroupCount; ++group) {
            ASSERT_GE(
                framesUntil(
                    frame(),
                    [&] { return shop->step(ItemMagazineScene::itemStep(group, item)).armed; }),
                0);
            dragOnto(shop->item(group, item), shop->bag(group));
        }
    }
    ASSERT_GE(framesUntil(frame(), [&] { return played("DropItemBg3:GirlOut"); }), 0);
    auto dropped = [&](int item) {
        press(centre(shop->item(0, item)));
        const eng::Vec2 bag = centre(shop->bag(0));
        for (int move = 0; move < 20 && shop->item(0, item)->isVisible(); ++move) {
            moveTo(bag);
        }
        const int64_t at = frame();
        release(bag);
        return at;
    };
    const int64_t first = dropped(0);
    EXPECT_EQ(
        framesUntil(first, [&] { return shop->step(ItemMagazineScene::itemStep(0, 1)).armed; }),
        60);
    const int64_t second = dropped(1);
    EXPECT_EQ(framesUntil(second, [&] { return played("DropItemBg1:GirlComing"); }), 45);
    EXPECT_EQ(framesUntil(second, [&] { return played("girl:HandAni2"); }), 75);
    EXPECT_EQ(framesUntil(second, [&] { return played("DropItemBg1:GirlOut"); }), 165);
    // The check that finds all three gone bursts the explosion.
    EXPECT_EQ(framesUntil(second, [&] { return shop->explosion()->isActive(); }), 195);
    EXPECT_EQ(framesUntil(second, [&] { return played("Book:TickAni"); }), 198);
    EXPECT_EQ(framesUntil(second, [&] { return popupOf(shop) != nullptr; }), 321);
}

}  // namespace
