/*
 * Sends touches through the event dispatcher to one button on a running scene and checks what its
 * listener hears, which picture it shows and whether touches go on to what lies below it. The
 * fixture's listener appends each event to `heard`, and tests compare that list or its length.
 * Tests that loop over cases call SetUp and TearDown themselves, so each case gets a new scene and
 * button.
 */
#include "eng/ui_button.h"

#include <gtest/gtest.h>

#include "eng/sprite.h"
#include "engine/touch_fixture.h"

namespace {

using eng::TouchPhase;
using eng::UiButton;
using eng::Vec2;
using Type = UiButton::TouchEventType;

// A 100 x 40 button centred at (300, 200) on the running scene.
class UiButtonTest : public testing_support::TouchFixture {
  public:
    void SetUp() override {
        TouchFixture::SetUp();
        // SetUp may run more than once on the same fixture, and events of an earlier case must not
        // remain.
        heard.clear();
        button = UiButton::create("normal.png", "pressed.png", "small.png");
        button->setPosition(300, 200);
        button->addTouchEventListener([this](eng::Ref* sender, Type type) {
            EXPECT_EQ(sender, button);
            heard.push_back(type);
        });
        scene->addChild(button);
    }

    UiButton* button = nullptr;
    std::vector<Type> heard;
};

// The button covers x 250 to 350 and y 180 to 220, so this point is inside and the next well
// outside.
const Vec2 kInside{340, 210};
const Vec2 kOutside{600, 500};

TEST_F(UiButtonTest, EveryPhaseOfATouchOnTheButtonIsReported) {
    struct Case {
        const char* what;
        std::vector<std::pair<TouchPhase, Vec2>> touches;
        std::vector<Type> expected;
    };
    // Lifting outside is reported as Cancelled, not Ended, and a touch begun outside stays unheard
    // even if it moves in.
    const Case cases[] = {
        {"tap",
         {{TouchPhase::Began, kInside}, {TouchPhase::Ended, kInside}},
         {Type::Began, Type::Ended}},
        {"drag within",
         {{TouchPhase::Began, kInside},
          {TouchPhase::Moved, {260, 190}},
          {TouchPhase::Ended, {260, 190}}},
         {Type::Began, Type::Moved, Type::Ended}},
        {"lifted outside",
         {{TouchPhase::Began, kInside},
          {TouchPhase::Moved, kOutside},
          {TouchPhase::Ended, kOutside}},
         {Type::Began, Type::Moved, Type::Cancelled}},
        {"cancelled",
         {{TouchPhase::Began, kInside}, {TouchPhase::Cancelled, kInside}},
         {Type::Began, Type::Cancelled}},
        {"begun outside",
         {{TouchPhase::Began, kOutside},
          {TouchPhase::Moved, kInside},
          {TouchPhase::Ended, kInside}},
         {}},
        {"just pressed", {{TouchPhase::Began, kInside}}, {Type::Began}},
    };
    for (const Case& c : cases) {
        SetUp();
        for (auto [phase, at] : c.touches)
            touch(phase, at);
        EXPECT_EQ(heard, c.expected) << c.what;
        TearDown();
    }
}

TEST_F(UiButtonTest, ButtonThatCannotBeUsedHearsNothing) {
    const std::function<void(UiButton*)> blockers[] = {
        [](UiButton* b) { b->setEnabled(false); },
        [](UiButton* b) { b->setTouchEnabled(false); },
        [](UiButton* b) { b->setVisible(false); },
        [](UiButton* b) { b->parent()->setVisible(false); },
    };
    for (const auto& block : blockers) {
        SetUp();
        block(button);
        tap(kInside);
        EXPECT_TRUE(heard.empty());
        TearDown();
    }
    // The loop ended with TearDown, so the scene and button have to be built again.
    SetUp();
    button->setTouchEnabled(false);
    button->setTouchEnabled(true);
    tap(kInside);
    EXPECT_EQ(heard, (std::vector<Type>{Type::Began, Type::Ended}));
}

TEST_F(UiButtonTest, HitByItsBoundingBoxUnderScaleAndSetSize) {
    button->setScale(2.0f);  // 200 x 80 around (300, 200)
    // Scaled, the button spans x 200 to 400 and y 160 to 240; unscaled, it would end at x = 350
    // and miss this point.
    tap({395, 235});
    EXPECT_EQ(heard.size(), 2u);
    button->setScale(1.0f);
    button->setContentSize({20, 20});  // the pictures shrink with it
    heard.clear();
    // At 20 x 20 the button spans x 290 to 310 and y 190 to 210, so x = 340 misses and (305, 205)
    // hits.
    tap(kInside);
    EXPECT_TRUE(heard.empty());
    tap({305, 205});
    EXPECT_EQ(heard.size(), 2u);
    eng::Sprite* shown = button->shownImage();
    EXPECT_FLOAT_EQ(shown->boundingBox().size.width, 20.0f);
}

TEST_F(UiButtonTest, ShowsThePressedPictureWhilePressedAndTheDisabledOneWhenDisabled) {
    EXPECT_EQ(button->shownImage()->pictureName(), "normal.png");
    touch(TouchPhase::Began, kInside);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->shownImage()->pictureName(), "pressed.png");
    touch(TouchPhase::Moved, kOutside);
    EXPECT_EQ(button->shownImage()->pictureName(), "normal.png");
    touch(TouchPhase::Ended, kOutside);
    button->setEnabled(false);
    EXPECT_EQ(button->shownImage()->pictureName(), "small.png");
    // The pictures not in use must be hidden, not just covered, so exactly one child may be
    // visible.
    int visible = 0;
    for (eng::Node* child : button->children())
        visible += child->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
}

TEST_F(UiButtonTest, TouchOnTheButtonIsSwallowedUnlessAskedNotTo) {
    listenBelow();
    tap(kInside);
    EXPECT_EQ(touchesBelow, 0);
    button->setSwallowTouches(false);
    tap(kInside);
    // The listener below counts only Began, so a tap adds one there but two events to `heard`.
    EXPECT_EQ(touchesBelow, 1);
    EXPECT_EQ(heard.size(), 4u);
}

}  // namespace
