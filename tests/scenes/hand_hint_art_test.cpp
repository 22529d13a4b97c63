// Where the hands are seen: a hint's fingertip is on its place, and the hand stays on screen and
// off the label of what it points at, through the whole of its tapping animation.

#include <algorithm>
#include <string>

#include "eng/layout.h"
#include "eng/sprite.h"
#include "scenes/GamePlayScenceClassRoom.h"
#include "scenes/GamePlayScenceFirstClass.h"
#include "scenes_fixture.h"
#include "screens/GamePlaySceneSelection.h"

namespace {

using HandHintArtTest = ScenesTest;

// The drawn hand's box in world coordinates (its parent may turn it).
eng::Rect worldBox(eng::Node* hand) {
    const eng::Size size = hand->contentSize();
    const eng::AffineTransform toWorld = hand->nodeToWorldTransform();
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (eng::Vec2 corner : {eng::Vec2{0, 0}, eng::Vec2{size.width, 0}, eng::Vec2{0, size.height},
                             eng::Vec2{size.width, size.height}}) {
        const eng::Vec2 world = toWorld.apply(corner);
        left = std::min(left, world.x);
        right = std::max(right, world.x);
        bottom = std::min(bottom, world.y);
        top = std::max(top, world.y);
    }
    return {left, bottom, right - left, top - bottom};
}

bool onScreen(const eng::Rect& box) {
    return box.origin.x >= 0 && box.origin.y >= 0 && box.origin.x + box.size.width <= 960 &&
           box.origin.y + box.size.height <= 640;
}

struct ClassRoomHint {
    const char* name;
    eng::Vec2 at;
    // Where the target's label sits (its picture's text), in world coordinates.
    eng::Vec2 label;
};

class ClassRoomHintArt : public ScenesTest, public ::testing::WithParamInterface<ClassRoomHint> {};

TEST_P(ClassRoomHintArt, TheHandPointsFromOnScreenWithoutCoveringTheLabel) {
    const ClassRoomHint& hint = GetParam();
    auto* room = start<GamePlayScenceClassRoom>();
    eng::Node* hand = room->handHint();
    hand->setPosition(hint.at);
    hand->setVisible(true);
    eng::Node* drawn = eng::Layout::findNode(hand, "pose/hand", "HandAni.csb");
    ASSERT_NE(drawn, nullptr);
    for (int frame = 0; frame < 60; frame += 3) {
        const eng::Rect box = worldBox(drawn);
        EXPECT_TRUE(onScreen(box)) << "frame " << frame;
        EXPECT_FALSE(box.containsPoint(hint.label)) << "frame " << frame;
        stepFrames(3);
    }
    // The fingertip is the node's own place.
    EXPECT_EQ(hand->parent()->convertToWorldSpace(hand->position()), hint.at);
}

INSTANTIATE_TEST_SUITE_P(Hints, ClassRoomHintArt,
                         ::testing::Values(ClassRoomHint{"Board", {470, 520}, {440, 475}},
                                           ClassRoomHint{"Calendar", {738, 428}, {738, 387}},
                                           ClassRoomHint{"Phone", {2.35f, 499.14f}, {60, 441}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandHintArtTest, TheSelectionHandHangsBelowTheFirstButtonsLabel) {
    eng::Director::instance().runWithScene(GamePlaySceneSelection::createScene());
    auto* selection = runningScreen<GamePlaySceneSelection>();
    ASSERT_NE(selection, nullptr);
    eng::Node* hand = eng::Layout::findNode(selection->mapLayout(), "Hand/hand", "hand");
    eng::Node* button = eng::Layout::findNode(selection->mapLayout(), "bg/btn1", "button");
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(button, nullptr);
    const eng::Rect buttonBox = worldBox(button);
    // "Class" fills the lower part of the button's picture, above its bottom edge.
    const eng::Vec2 label{buttonBox.midX(), buttonBox.origin.y + 26};
    for (int frame = 0; frame < 48; frame += 3) {
        const eng::Rect box = worldBox(hand);
        EXPECT_FALSE(box.containsPoint(label)) << "frame " << frame;
        EXPECT_TRUE(onScreen(box)) << "frame " << frame;
        stepFrames(3);
    }
}

// The sponge's hints over the two water spots, the second one close to the bottom edge.
TEST_F(HandHintArtTest, TheWaterSpotHandsStayOnScreenWithTheirFingertipsOnTheSpots) {
    auto* room = start<GamePlayScenceFirstClass>();
    ASSERT_NE(room, nullptr);
    for (int spot = 1; spot <= 2; ++spot) {
        SCOPED_TRACE("spot " + std::to_string(spot));
        eng::Node* hand = room->spotHand(spot);
        ASSERT_NE(hand, nullptr);
        eng::Node* spotNode = hand->parent()->childByName("water" + std::to_string(spot));
        ASSERT_NE(spotNode, nullptr);
        EXPECT_EQ(hand->position(), spotNode->position());
        hand->setVisible(true);
        eng::Node* drawn = hand->childByName("hand");
        ASSERT_NE(drawn, nullptr);
        for (int frame = 0; frame < 70; frame += 5) {
            EXPECT_TRUE(onScreen(worldBox(drawn))) << "frame " << frame;
            stepFrames(5);
        }
    }
}

}  // namespace
