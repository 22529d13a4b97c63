/*
 * Plays touches on a menu with one item and checks when the item is activated, selected or passed
 * over. The fixture builds the scene content anew and counts callback runs in activations, so most
 * tests come down to a sequence of touches followed by a look at that counter. Other tests cover
 * overlapping items, shared pictures, touches that reach listeners below, and menus removed during
 * or between touches.
 */
#include "eng/menu.h"

#include <gtest/gtest.h>

#include <functional>

#include "eng/sprite.h"
#include "engine/touch_fixture.h"

namespace {

using eng::Menu;
using eng::MenuItemImage;
using eng::TouchPhase;
using eng::Vec2;

// One 100 x 40 item centred at (200, 100), in a menu at (0, 0) on the running scene.
class MenuTest : public testing_support::TouchFixture {
  public:
    // Public, like the fields, because the case lambdas reach them through a MenuTest&, which C++
    // does not allow for protected members from inside a derived test class.
    void SetUp() override {
        TouchFixture::SetUp();
        // Reset here as well as initialised below, because one test calls SetUp() repeatedly on
        // the same object.
        activations = 0;
        lastSender = nullptr;
        item = MenuItemImage::create("normal.png", "pressed.png", [this](eng::Ref* sender) {
            ++activations;
            lastSender = sender;
        });
        item->setPosition(200, 100);
        menu = Menu::create(item);
        menu->setPosition(0, 0);
        scene->addChild(menu, 2);
    }

    MenuItemImage* item = nullptr;
    Menu* menu = nullptr;
    int activations = 0;
    eng::Ref* lastSender = nullptr;
};

// The item covers x from 150 to 250 and y from 80 to 120, so this point is inside it and the next
// one is well outside.
const Vec2 kOnItem{230, 110};
const Vec2 kOffItem{400, 300};

TEST_F(MenuTest, ReleaseOverThePressedItemActivatesItOnce) {
    touch(TouchPhase::Began, kOnItem);
    EXPECT_EQ(activations, 0);  // nothing happens on the press itself
    // Still over the item but away from the press, so the release need not be where the finger
    // went down.
    touch(TouchPhase::Moved, {160, 90});
    touch(TouchPhase::Ended, {160, 90});
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(lastSender, item);
    EXPECT_EQ(item->contentSize(), (eng::Size{100, 40}));
}

TEST_F(MenuTest, NothingIsActivatedUnlessReleasedOverAnEnabledItem) {
    // A touch sequence that must leave the item neither activated nor selected.
    struct Case {
        const char* what;
        std::function<void(MenuTest&)> play;
    };
    const Case cases[] = {
        {"released outside",
         [](MenuTest& t) {
             t.touch(TouchPhase::Began, kOnItem);
             t.touch(TouchPhase::Moved, kOffItem);
             t.touch(TouchPhase::Ended, kOffItem);
         }},
        {"pressed outside, released over it",
         [](MenuTest& t) {
             t.touch(TouchPhase::Began, kOffItem);
             t.touch(TouchPhase::Moved, kOnItem);
             t.touch(TouchPhase::Ended, kOnItem);
         }},
        {"touch cancelled",
         [](MenuTest& t) {
             t.touch(TouchPhase::Began, kOnItem);
             t.touch(TouchPhase::Cancelled, kOnItem);
         }},
        {"item disabled",
         [](MenuTest& t) {
             t.item->setEnabled(false);
             t.tap(kOnItem);
         }},
        {"menu disabled",
         [](MenuTest& t) {
             t.menu->setEnabled(false);
             t.tap(kOnItem);
         }},
        {"menu disabled while pressed",
         [](MenuTest& t) {
             t.touch(TouchPhase::Began, kOnItem);
             // The press has already been taken, so disabling the menu now has to stop the release
             // from activating and also clear the selection.
             t.menu->setEnabled(false);
             t.touch(TouchPhase::Ended, kOnItem);
         }},
        {"item disabled while pressed",
         [](MenuTest& t) {
             t.touch(TouchPhase::Began, kOnItem);
             t.item->setEnabled(false);
             t.touch(TouchPhase::Ended, kOnItem);
         }},
        {"item hidden",
         [](MenuTest& t) {
             t.item->setVisible(false);
             t.tap(kOnItem);
         }},
        {"menu hidden",
         [](MenuTest& t) {
             t.menu->setVisible(false);
             t.tap(kOnItem);
         }},
        {"released by another finger",
         [](MenuTest& t) {
             // Finger 1 holds the item, so lifting finger 2 over it must not count. Finger 1 is
             // then cancelled, so no press is left to keep the item selected.
             t.touch(TouchPhase::Began, kOnItem, 1);
             t.touch(TouchPhase::Began, kOnItem, 2);
             t.touch(TouchPhase::Ended, kOnItem, 2);
             t.touch(TouchPhase::Cancelled, kOnItem, 1);
         }},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh menu. With the framework's own calls, SetUp() runs twice before
        // the first case and TearDown() twice after the last, so both must bear being repeated.
        SetUp();
        c.play(*this);
        EXPECT_EQ(activations, 0) << c.what;
        EXPECT_FALSE(item->isSelected()) << c.what;
        TearDown();
    }
}

TEST_F(MenuTest, ItemIsSelectedOnlyWhileTheFingerIsOnIt) {
    touch(TouchPhase::Began, kOnItem);
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->selectedImage()->isVisible());
    EXPECT_FALSE(item->normalImage()->isVisible());
    // Leaving the item drops the selection but not the press: the same finger can come back and
    // still activate it.
    touch(TouchPhase::Moved, kOffItem);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->normalImage()->isVisible());
    touch(TouchPhase::Moved, kOnItem);  // back on it: selected again, and a release counts
    EXPECT_TRUE(item->isSelected());
    touch(TouchPhase::Ended, kOnItem);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, TouchOnAnItemIsSwallowedAndOthersPassThrough) {
    listenBelow();
    tap(kOnItem);
    EXPECT_EQ(touchesBelow, 0);
    tap(kOffItem);
    EXPECT_EQ(touchesBelow, 1);
    // A disabled item no longer swallows the touch, so the listener below counts a second one.
    item->setEnabled(false);
    tap(kOnItem);
    EXPECT_EQ(touchesBelow, 2);
}

TEST_F(MenuTest, TopmostOfOverlappingItemsWins) {
    int topActivations = 0;
    auto* top = MenuItemImage::create("small.png", "", [&](eng::Ref*) { ++topActivations; });
    top->setPosition(kOnItem);
    // The higher z-order puts the small item over the large one where they overlap.
    menu->addChild(top, 1);
    tap(kOnItem);
    EXPECT_EQ(topActivations, 1);
    EXPECT_EQ(activations, 0);
    // Outside the small item but inside the large one, so the touch falls to the latter.
    tap({160, 90});
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, OneSpriteCanBeBothPicturesOfAnItem) {
    eng::Sprite* image = eng::Sprite::create("small.png");
    item->setNormalImage(image);
    item->setSelectedImage(image);
    // The shared sprite is a child once, not once for each role.
    EXPECT_EQ(item->childCount(), 1u);
    EXPECT_EQ(item->normalImage(), image);
    EXPECT_EQ(item->selectedImage(), image);
    EXPECT_EQ(item->contentSize(), (eng::Size{10, 10}));
    touch(TouchPhase::Began, {200, 100});
    // Pressing normally hides the normal picture; when the same sprite is also the selected one it
    // has to stay visible.
    EXPECT_TRUE(image->isVisible());
    touch(TouchPhase::Ended, {200, 100});
    EXPECT_TRUE(image->isVisible());
    EXPECT_EQ(activations, 1);
    eng::Sprite* next = eng::Sprite::create("normal.png");
    item->setNormalImage(next);
    // The old sprite may go only once neither role uses it, which is after this second call.
    item->setSelectedImage(next);
    EXPECT_EQ(item->childCount(), 1u);
    EXPECT_EQ(image->parent(), nullptr);
}

TEST_F(MenuTest, CallbackMayRemoveTheMenuAndEveryListener) {
    // Removes the menu and all listeners while the menu's own touch handling is still on the call
    // stack, which must not disturb the rest of that touch.
    item->setCallback([this](eng::Ref*) {
        ++activations;
        eng::Director::instance().eventDispatcher().removeAllEventListeners();
        menu->removeFromParent();
    });
    tap(kOnItem);
    EXPECT_EQ(activations, 1);
    eng::Director::instance().stepFrame();
    tap(kOnItem);
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, MenuOffStageHearsNothingAndListensAgainWhenBack) {
    // The scene's reference goes with removeFromParent(), so this one keeps the menu alive until
    // the scene holds it again.
    menu->retain();
    menu->removeFromParent();
    tap(kOnItem);
    EXPECT_EQ(activations, 0);
    scene->addChild(menu);
    menu->release();
    tap(kOnItem);
    EXPECT_EQ(activations, 1);
}

}  // namespace
