/*
 * Checks which part of a progress bar is shown, first as the rectangle worked out from midpoint,
 * change rate and percentage, then as pixels of a rendered frame. Both tests write the picture
 * before creating the sprite that names it, because the fixture gives each test a fresh asset
 * folder.
 */
#include "eng/progress_timer.h"

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace {

using eng::Color4B;
using eng::ProgressTimer;
using eng::Rect;
using eng::Vec2;

class ProgressTimerTest : public render_testing::RenderTest {};

TEST_F(ProgressTimerTest, ShownPartGrowsOutOfTheMidpoint) {
    writePicture("bar.png", 100, 20, {255, 255, 255, 255});
    ProgressTimer* bar = ProgressTimer::create(eng::Sprite::create("bar.png"));
    struct Case {
        Vec2 midpoint, rate;
        float percentage;
        Rect shown;
    };
    // On an axis with rate 1 the shown length is size times percentage, and the midpoint places it
    // within the rest: midpoint 1 at 25 percent of 100 gives width 25 from 1 * (100 - 25) = 75.
    // Rate 0 leaves an axis whole.
    const Case cases[] = {
        {{0, 0.5f}, {1, 0}, 50, {0, 0, 50, 20}},     {{1, 0.5f}, {1, 0}, 25, {75, 0, 25, 20}},
        {{0.5f, 0.5f}, {1, 0}, 50, {25, 0, 50, 20}}, {{0.5f, 0}, {0, 1}, 50, {0, 0, 100, 10}},
        {{0, 0}, {1, 1}, 100, {0, 0, 100, 20}},      {{0, 0}, {1, 0}, 0, {0, 0, 0, 20}},
    };
    for (const Case& c : cases) {
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percentage);
        EXPECT_EQ(bar->shownRect(), c.shown) << c.midpoint.x << " " << c.percentage;
    }
    bar->setPercentage(140);
    EXPECT_EQ(bar->percentage(), 100);
}

TEST_F(ProgressTimerTest, HalfwayBarCoversHalfItsWidth) {
    writePicture("bar.png", 100, 20, {255, 255, 255, 255});
    ProgressTimer* bar = ProgressTimer::create(eng::Sprite::create("bar.png"));
    bar->setType(eng::ProgressType::Bar);
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(50);
    bar->setPosition(480, 320);  // 430..530 x 310..330
    eng::Node* root = eng::Node::create();
    root->addChild(bar);
    renderer->renderFrame(root, 0);
    const Color4B white{255, 255, 255, 255}, black{0, 0, 0, 255};
    // The shown half is 50 wide, so column 479 is its last and 480 the first black one.
    EXPECT_EQ(pixel(430, 320), white);
    EXPECT_EQ(pixel(479, 320), white);
    EXPECT_EQ(pixel(480, 320), black);
    EXPECT_EQ(pixel(520, 320), black);
    EXPECT_EQ(pixel(429, 320), black);
}

}  // namespace
