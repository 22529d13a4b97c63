// The item magazine where a player does the unexpected, and the frames its chains take.

#include "scenes/GamePlayScenceItemMagazine.h"
#include "scenes_fixture.h"
#include "screens/LevelUp.h"

namespace {

using ItemMagazineEdgeTest = ScenesTest;
using Scene = GamePlayScenceItemMagazine;

// The magazine tapped as soon as it is armed, and the packing room come in.
Scene* openShop() {
    auto* shop = ScenesTest::runningScreen<Scene>();
    ScenesTest::stepSeconds(3.1);
    ScenesTest::tap(shop->magazineButton());
    ScenesTest::stepSeconds(5.6);
    return shop;
}

TEST_F(ItemMagazineEdgeTest, ItemsBeforeTheMagazineOpensAndTheMagazineBeforeItsHintDoNothing) {
    auto* shop = start<Scene>();
    stepSeconds(2.8);
    tap(shop->magazineButton());
    EXPECT_EQ(countEffect("sounds/click-on-book.mp3"), 0u);
    stepSeconds(0.3);
    ASSERT_TRUE(shop->magazineArmed);
    for (int group = 0; group < Scene::kGroupCount; ++group) {
        for (int item = 0; item < Scene::kItemCount; ++item) {
            press(centre(shop->item(group, item)));
            EXPECT_FALSE(shop->itemDragging[group][item]);
            release(centre(shop->item(group, item)));
        }
    }
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 0u);
}

TEST_F(ItemMagazineEdgeTest, ASecondItemCannotBeTakenBeforeTheFirstOfItsGroupIsInTheBag) {
    start<Scene>();
    Scene* shop = openShop();
    for (int group = 0; group < Scene::kGroupCount; ++group) {
        dragOnto(shop->item(group, 1), shop->bag(group));
        EXPECT_FALSE(shop->itemDragging[group][1]);
        EXPECT_TRUE(shop->item(group, 1)->isVisible());
        EXPECT_EQ(shop->item(group, 1)->position(), Scene::kItemHome[group][1]);
    }
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 0u);
    EXPECT_EQ(countEffect("sounds/put-item-on-position.mp3"), 0u);
}

TEST_F(ItemMagazineEdgeTest, AnItemLetGoOutsideItsBagCanBeTriedAgainWithoutLimit) {
    start<Scene>();
    Scene* shop = openShop();
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Group 2's bag is not group 1's.
        dragOnto(shop->item(0, 0), shop->bag(1));
        EXPECT_TRUE(shop->item(0, 0)->isVisible());
        EXPECT_TRUE(shop->itemArmed[0][0]);
        stepSeconds(0.35);
        EXPECT_EQ(shop->item(0, 0)->position(), Scene::kItemHome[0][0]);
    }
    dragOnto(shop->item(0, 0), shop->bag(0));
    EXPECT_FALSE(shop->item(0, 0)->isVisible());
    EXPECT_FALSE(shop->itemArmed[0][0]);
}

TEST_F(ItemMagazineEdgeTest, GroupsFinishingWithinTheSameSecondEndTheSceneOnce) {
    start<Scene>();
    Scene* shop = openShop();
    for (int group = 0; group < Scene::kGroupCount; ++group) {
        shop->itemArmed[group][0] = false;
        shop->itemArmed[group][1] = true;
    }
    // The three last items go in within well under a second.
    for (int group = 0; group < Scene::kGroupCount; ++group) {
        dragOnto(shop->item(group, 1), shop->bag(group), 2);
        ASSERT_FALSE(shop->item(group, 1)->isVisible());
    }
    // Each girl leaves 5.5 s after her bag is full, and checks 1 s later.
    stepSeconds(5.7);
    for (int group = 0; group < Scene::kGroupCount; ++group) {
        EXPECT_TRUE(shop->groupDone[group]) << group;
    }
    stepSeconds(0.8);
    EXPECT_FALSE(shop->groupDone[0]);
    stepSeconds(5.0);
    EXPECT_EQ(popupCount(shop), 1u);
    EXPECT_EQ(countEffect("sounds/tick-sound.mp3"), 1u);
    EXPECT_EQ(popupOf(shop)->levelNumber(), 2);
}

TEST_F(ItemMagazineEdgeTest, TheGroupsChainsFireOnTheirExactFrames) {
    start<Scene>();
    Scene* shop = openShop();
    for (int group = 1; group < Scene::kGroupCount; ++group) {
        shop->groupDone[group] = true;
    }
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
    EXPECT_EQ(framesUntil(first, [&] { return shop->itemArmed[0][1]; }), 60);
    const int64_t second = dropped(1);
    EXPECT_EQ(framesUntil(second, [&] { return played("DropItemBg1:GirlComing"); }), 45);
    EXPECT_EQ(framesUntil(second, [&] { return played("girl:HandAni2"); }), 75);
    EXPECT_EQ(framesUntil(second, [&] { return shop->groupDone[0]; }), 165);
    EXPECT_EQ(framesUntil(second, [&] { return !shop->groupDone[0]; }), 195);
    EXPECT_EQ(framesUntil(second, [&] { return played("Book:TickAni"); }), 198);
    EXPECT_EQ(framesUntil(second, [&] { return popupOf(shop) != nullptr; }), 321);
}

}  // namespace
