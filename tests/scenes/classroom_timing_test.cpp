// The classroom's chains, started by touches, fire exactly ceil(30 D) frames after the touch's
// frame for a delay of D seconds.

#include <algorithm>
#include <functional>

#include "eng/director.h"
#include "scenes/GamePlayScenceClassRoom.h"
#include "scenes_fixture.h"

namespace {

class ClassRoomTiming : public ScenesTest {
  protected:
    size_t playedCount(std::string_view text) const {
        const std::vector<std::string> texts = animations();
        return size_t(std::count(texts.begin(), texts.end(), text));
    }
};

TEST_F(ClassRoomTiming, ChainsStartedByTouchesFireOnTheirExactFrames) {
    auto* room = start<GamePlayScenceClassRoom>();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(expectOnFrame(frame(), framesOf(11.0), [&] { return room->step("board").armed; }));

    // The board: "ThingComing" 1 s after the touch.
    press(centre(room->workingItem(1)));
    const int64_t boardTouch = frame();
    release(centre(room->workingItem(1)));
    EXPECT_EQ(framesUntil(boardTouch, [&] { return played("BoardBg:ThingComing"); }), 30);
    EXPECT_EQ(framesUntil(boardTouch, [&] { return room->step("chalk").armed; }), 63);

    // The first writing: "DusterAni" 7.5 s after the touch.
    press(centre(room->chalk()));
    const int64_t chalkTouch = frame();
    release(centre(room->chalk()));
    EXPECT_EQ(framesUntil(chalkTouch, [&] { return played("BoardBg:DusterAni"); }), 225);

    // The duster let go: it flies home in 0.3 s and its animation plays again.
    press(centre(room->duster()));
    release(centre(room->duster()));
    const int64_t letGo = frame();
    EXPECT_EQ(framesUntil(letGo, [&] { return playedCount("BoardBg:DusterAni") == 2; }), 9);
}

}  // namespace
