// The spa's chains, started by touches, fire exactly ceil(30 D) frames after the touch's frame
// for a delay of D seconds.

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/director.h"
#include "eng/node.h"
#include "scenes/GamePlayScenceSpa.h"
#include "scenes_fixture.h"

namespace {

using Spa = GamePlayScenceSpa;

class SpaTiming : public ScenesTest {
  protected:
    // Rubs the step's item over `target` until it is no longer armed; the frame of the last move.
    int64_t rubUntilDone(std::string_view step, eng::Node* target) {
        press(centre(spa->step(step).target));
        const eng::Vec2 spot = target->boundingBox().center();
        for (int move = 0; move < 300 && spa->step(step).armed; ++move) {
            moveTo({spot.x + float(move % 2), spot.y});
        }
        const int64_t last = frame();
        release(spot);
        return last;
    }

    // Presses on the node; the frame of the press.
    int64_t tapAt(eng::Node* node) {
        press(centre(node));
        const int64_t pressed = frame();
        release(centre(node));
        return pressed;
    }

    size_t hints(const std::string& text) const {
        const std::vector<std::string> texts = animations();
        return size_t(std::count(texts.begin(), texts.end(), text));
    }

    Spa* spa = nullptr;
};

TEST_F(SpaTiming, ChainsStartedByTouchesFireOnTheirExactFrames) {
    spa = start<Spa>();
    ASSERT_NE(spa, nullptr);
    const int64_t entered = frame();
    // The intro: 11 s, 2 s, 0.5 s and 1.5 s to the first mask.
    stepFrames(300);
    EXPECT_EQ(framesUntil(entered, [&] { return spa->step("first mask").armed; }), 450);

    // The first mask flies home in 0.5 s and the rinse is armed 1 s after it is on.
    const int64_t firstMask = rubUntilDone("first mask", spa->dummy());
    EXPECT_EQ(framesUntil(firstMask, [&] { return spa->step("first rinse").armed; }), 30);
    const int64_t rinse = tapAt(spa->workingItem(1, 2));
    EXPECT_EQ(framesUntil(rinse, [&] { return spa->step("second mask").armed; }), 111);

    // A drop: home in 0.3 s, the hint again on arrival.
    press(centre(spa->workingItem(1, 3)));
    release(spa->dummy()->boundingBox().center());
    const int64_t dropped = frame();
    EXPECT_EQ(framesUntil(dropped, [&] { return hints("btnBg1:WorkingAni3") == 2; }), 9);

    const int64_t secondMask = rubUntilDone("second mask", spa->dummy());
    EXPECT_EQ(framesUntil(secondMask, [&] { return spa->step("second rinse").armed; }), 30);
    const int64_t secondRinse = tapAt(spa->workingItem(1, 2));
    // 3.7 s, then 1 s, 1 s, 2 s, 2 s and 1.5 s to the second customer's first item.
    EXPECT_EQ(framesUntil(secondRinse, [&] { return spa->step("clay mask").armed; }), 336);

    const int64_t clay = rubUntilDone("clay mask", spa->dummy());
    EXPECT_EQ(framesUntil(clay, [&] { return spa->step("clay rinse").armed; }), 30);
    tapAt(spa->workingItem(2, 2));
    framesUntil(frame(), [&] { return spa->step("towel").armed; });
    const int64_t towel = rubUntilDone("towel", spa->dummy());
    EXPECT_EQ(framesUntil(towel, [&] { return spa->leg(1)->isVisible(); }), 210);
    EXPECT_EQ(framesUntil(towel, [&] { return spa->step("wax").armed; }), 255);

    const int64_t wax = rubUntilDone("wax", spa->leg(3));
    EXPECT_EQ(framesUntil(wax, [&] { return spa->step("strip").armed; }), 60);
    const int64_t strip = tapAt(spa->strip());
    EXPECT_EQ(framesUntil(strip, [&] { return countEffect("sounds/when-wax-strip-use.mp3") == 1; }),
              90);
    EXPECT_EQ(framesUntil(strip, [&] { return spa->step("cream").armed; }), 225);
    const int64_t cream = tapAt(spa->workingItem(3, 2));
    EXPECT_EQ(framesUntil(cream, [&] { return countEffect("sounds/pimple-remove.mp3") == 1; }), 45);
    EXPECT_EQ(framesUntil(cream, [&] { return spa->step("pluck").armed; }), 105);
    const int64_t tweezers = tapAt(spa->workingItem(3, 3));
    EXPECT_EQ(framesUntil(tweezers, [&] { return played("Book:TickAni"); }), 150);
    EXPECT_EQ(framesUntil(tweezers, [&] { return spa->isLevelComplete(); }), 273);
}

}  // namespace
