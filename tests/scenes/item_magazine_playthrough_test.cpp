// The item magazine from its entry to the level-complete popup, played by touches alone.

#include <algorithm>
#include <string>

#include "beat_table.h"
#include "eng/node.h"
#include "eng/particle_system.h"
#include "eng/sprite.h"
#include "scenes/GamePlayScenceItemMagazine.h"
#include "scenes_fixture.h"
#include "screens/LevelUp.h"

namespace {

using ItemMagazinePlaythrough = ScenesTest;
using ItemMagazineScene = GamePlayScenceItemMagazine;

// Groups count from zero in code but from one in node names, so numbered("Frame", 0) gives
// "Frame1".
std::string numbered(const char* stem, int group) {
    return stem + std::to_string(group + 1);
}

// One continuous run, in which each stage starts from the state the last one left. Waits are
// measured from the frame of the touch that started the chain, at 30 frames a second, so {1.0,
// 1.0, 2.0} is 120 frames after the tap and a late link cannot hide behind the wait before it.
TEST_F(ItemMagazinePlaythrough, TheMagazineThenEveryGirlsTwoItemsLeadToThePopupWithLevelTwo) {
    auto* shop = start<ItemMagazineScene>();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(countEffect("sounds/ItemMagstart.mp3"), 1u);
    EXPECT_TRUE(shop->pupils().empty());

    ASSERT_TRUE(
        expectOnFrame(frame(), framesOf(3.0), [&] { return shop->step("magazine").armed; }));
    EXPECT_TRUE(played("ItemBg1:BookAni"));

    // The magazine opens, is read, folds away, and the packing room zooms in.
    const int64_t opened = tapAt(shop->magazineButton());
    EXPECT_FALSE(shop->step("magazine").armed);
    EXPECT_EQ(countEffect("sounds/click-on-book.mp3"), 1u);
    EXPECT_TRUE(played("ItemBg1@30"));
    EXPECT_TRUE(played("ItemBg1:MagzineComing"));
    expectOnFrame(opened, framesOf({1.0, 1.0, 2.0}),
                  [&] { return played("ItemMagazine:ItemPackingComing"); });
    EXPECT_EQ(countEffect("sounds/when-magazine-open.mp3"), 1u);
    EXPECT_TRUE(played("ItemBg1:MagzineOut"));
    EXPECT_EQ(countEffect("sounds/zoom-in-screen-come.mp3"), 1u);
    EXPECT_TRUE(played("ItemMagazine:ItemPackingComing"));
    expectOnFrame(opened, framesOf({1.0, 1.0, 2.0, 1.5}),
                  [&] { return shop->step(ItemMagazineScene::itemStep(0, 0)).armed; });
    // All three groups open together, but within each only the first item can be taken; the second
    // is armed by the first one's drop.
    for (int group = 0; group < ItemMagazineScene::kGroupCount; ++group) {
        EXPECT_TRUE(shop->step(ItemMagazineScene::itemStep(group, 0)).armed) << group;
        EXPECT_FALSE(shop->step(ItemMagazineScene::itemStep(group, 1)).armed) << group;
        EXPECT_TRUE(played(numbered("DropItemBg", group) + ":AniThing1")) << group;
    }

    // Group 1's first item let go on the way: it flies home, the hint loops again, and it can
    // be tried again.
    eng::Node* sunglasses = shop->item(0, 0);
    press(centre(sunglasses));
    EXPECT_TRUE(shop->step(ItemMagazineScene::itemStep(0, 0)).carried);
    EXPECT_TRUE(shop->groupHand(0)->isVisible());
    EXPECT_TRUE(played("DropItemBg1@30"));
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 1u);
    moveTo({600, 200});
    EXPECT_EQ(sunglasses->position(), eng::Vec2(600, 200));
    release({600, 200});
    EXPECT_FALSE(shop->step(ItemMagazineScene::itemStep(0, 0)).carried);
    EXPECT_FALSE(shop->groupHand(0)->isVisible());
    EXPECT_TRUE(shop->step(ItemMagazineScene::itemStep(0, 0)).armed);
    // AniThing1 already played when the packing room came in, so without emptying the log the wait
    // below would be met by that earlier start instead of the hint's replay.
    events().clear();
    const int64_t letGo = frame();
    expectOnFrame(letGo, framesOf(0.3), [&] { return played("DropItemBg1:AniThing1"); });
    EXPECT_EQ(sunglasses->position(), ItemMagazineScene::kItemHome[0][0]);

    // Each group is packed and its girl gone before the next begins, so only the last group's
    // check can find all three done.
    for (int group = 0; group < ItemMagazineScene::kGroupCount; ++group) {
        // Item 1 goes into the bag on the move that first touches it, the finger still down.
        eng::Node* first = shop->item(group, 0);
        const eng::Vec2 bag = centre(shop->bag(group));
        press(centre(first));
        // Each move covers a quarter of what is left, so 400 units away becomes 300, then 225. The
        // item sits at the touch point, so its position is read afresh each time, and the drop
        // happens at the edge of the bag rather than its centre. The cap of 20 ends the loop if
        // the item is never taken.
        for (int move = 0; move < 20 && first->isVisible(); ++move) {
            const eng::Vec2 at = first->position();
            moveTo(at + (bag - at) * 0.25f);
        }
        // Read before the release, which takes a frame of its own: the chain counts from the move
        // that dropped the item.
        const int64_t firstIn = frame();
        EXPECT_TRUE(ItemMagazineScene::overlaps(first, shop->bag(group))) << group;
        EXPECT_FALSE(first->isVisible()) << group;
        EXPECT_FALSE(shop->step(ItemMagazineScene::itemStep(group, 0)).armed);
        EXPECT_FALSE(shop->step(ItemMagazineScene::itemStep(group, 0)).carried);
        EXPECT_FALSE(shop->groupHand(group)->isVisible());
        EXPECT_TRUE(played(numbered("Frame", group) + ":DropThing1"));
        release(bag);
        expectOnFrame(firstIn, framesOf(2.0),
                      [&] { return shop->step(ItemMagazineScene::itemStep(group, 1)).armed; });
        EXPECT_TRUE(played(numbered("DropItemBg", group) + ":AniThing2"));

        // Item 2 likewise; then the bag comes down and the girl comes for it.
        const eng::Vec2 bagBefore = shop->bag(group)->position();
        eng::Node* second = shop->item(group, 1);
        press(centre(second));
        // The bag's centre from before the first drop still holds, because the frame slides down
        // only after the second item is in.
        const int64_t secondIn =
            moveUntil(centre(second), bag, [&] { return !second->isVisible(); });
        release(bag);
        EXPECT_TRUE(played(numbered("DropItemBg", group) + "@70"));
        EXPECT_TRUE(played(numbered("Frame", group) + ":DropThing2"));
        const int girlComes = framesOf(1.5);
        expectOnFrame(secondIn, girlComes,
                      [&] { return played(numbered("DropItemBg", group) + ":GirlComing"); });
        const std::string wave = group == 0 ? "girl:HandAni2" : "girl:HandAni1";
        const auto waves = [&] {
            const std::vector<std::string> texts = animations();
            return std::count(texts.begin(), texts.end(), wave);
        };
        // Groups 2 and 3 share the HandAni1 wave, so for group 3 a plain check that it has played
        // would already be true. Only a rise above this count, taken before the wait, proves a new
        // wave.
        const auto wavesBefore = waves();
        expectOnFrame(secondIn, girlComes + framesOf(1.0), [&] { return waves() > wavesBefore; });
        // The frame slides down in 1 s, the last one in 0.5 s: it is down by now.
        EXPECT_EQ(shop->bag(group)->position(), bagBefore + eng::Vec2(0, -300)) << group;
        // Counted from the drop: 45 frames until she comes, 30 more to the wave and 90 more to her
        // leaving, 165 in all.
        expectOnFrame(secondIn, girlComes + framesOf({1.0, 3.0}),
                      [&] { return played(numbered("DropItemBg", group) + ":GirlOut"); });
        EXPECT_TRUE(played(numbered("DropItemBg", group) + ":GirlOut"));
    }
    // Three groups of two items make six; the item let go on the way adds none.
    EXPECT_EQ(countEffect("sounds/put-item-on-position.mp3"), 6u);
    // The six drops share four sounds: two of them twice and two once, 2 + 2 + 1 + 1.
    for (const char* sound : {"sounds/dropitem1.mp3", "sounds/dropitem3.mp3"}) {
        EXPECT_EQ(countEffect(sound), 2u) << sound;
    }
    for (const char* sound : {"sounds/dropitem2.mp3", "sounds/dropitem4.mp3"}) {
        EXPECT_EQ(countEffect(sound), 1u) << sound;
    }

    // The last group's check ends the scene: tick, then the popup.
    const int64_t lastLeft = frame();
    // From the last girl's leaving, the explosion comes at 30 frames, the tick at 33 and the popup
    // at 156.
    expectOnFrame(lastLeft, framesOf(1.0), [&] { return shop->explosion()->isActive(); });
    expectOnFrame(lastLeft, framesOf({1.0, 0.1}), [&] { return played("Book:TickAni"); });
    EXPECT_EQ(countEffect("sounds/tick-sound.mp3"), 1u);
    expectOnFrame(lastLeft, framesOf({1.0, 0.1, 4.1}), [&] { return popupOf(shop) != nullptr; });
    expectLevelComplete(shop, 2);
    expectNothingMissing();
}

}  // namespace
