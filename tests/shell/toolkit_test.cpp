/*
 * Checks the helpers that screens inherit for moving, scaling, shaking, blinking, sparkling and
 * animating nodes, mostly by stepping the director through simulated time and comparing positions,
 * scales and opacities at chosen moments. The fixture runs a scene with one screen in it, because
 * actions advance only as the director steps that scene, and adds a face and pupil pair for the
 * eye-following cases. Random helpers are checked by their bounds and counts rather than by exact
 * results. Frame length is fixed at 1/30 s, so times and frame counts convert directly.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "eng/action.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/scene.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "eng/texture_cache.h"
#include "settings/SettingsKeys.h"
#include "shell/ScreenFactory.h"
#include "shell/loadAd.h"
#include "shell_test_support.h"

namespace {

class ToolkitScreen : public loadAd {
  public:
    static ToolkitScreen* create() { return makeScreen<ToolkitScreen>(); }
};

class ToolkitTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        eng::Director::instance().setAnimationInterval(1.0 / 30.0);
        scene_ = eng::Scene::create();
        toolkit_ = ToolkitScreen::create();
        scene_->addChild(toolkit_);
        eng::Director::instance().runWithScene(scene_);
        // A parent at the origin with a pupil at (50, 100): the pupil's position taken in its
        // own space lands at w = (100, 200) in the world.
        face_ = eng::Node::create();
        toolkit_->addChild(face_);
        pupil_ = eng::Node::create();
        pupil_->setPosition(50, 100);
        face_->addChild(pupil_);
        // The eye tests count log events exactly, so whatever building the scene recorded has to
        // go first.
        events().clear();
    }

    void stepSeconds(double seconds) { eng::Director::instance().stepSeconds(seconds); }

    eng::Scene* scene_ = nullptr;
    ToolkitScreen* toolkit_ = nullptr;
    eng::Node* face_ = nullptr;
    eng::Node* pupil_ = nullptr;
};

// target is the touch in world coordinates, expected the pupil's position in its parent
// afterwards, and quadrant the number the call logs.
struct MoverCase {
    const char* name;
    eng::Vec2 target;
    eng::Vec2 expected;
    int quadrant;
};

class EyeFollowTest : public ToolkitTest, public ::testing::WithParamInterface<MoverCase> {};

TEST_P(EyeFollowTest, ThePupilJumpsToItsRestPlusOneOffset) {
    // The arguments are the range, the pupil, its rest position and the touch. The result is built
    // from the rest position and not from where the pupil was: it starts at (50, 100) and lands
    // near (100, 200).
    toolkit_->iMover(5, pupil_, eng::Vec2(100, 200), GetParam().target);
    EXPECT_NEAR(pupil_->position().x, GetParam().expected.x, 0.005);
    EXPECT_NEAR(pupil_->position().y, GetParam().expected.y, 0.005);
    const std::vector<eng::Event> logs = events().named("log");
    // The call logs exactly two lines, first w and then the quadrant of the touch seen from w.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].text("text"), "eye position  = 100.000000,200.000000");
    EXPECT_EQ(logs[1].text("text"), std::to_string(GetParam().quadrant));
}

// The pull on an axis is 5 x (touch - w) / (window edge - w), with 960 - 100 = 860 and 640 - 200 =
// 440 as divisors. The bottom-left corner thus gives 5 x 100 / 860 = 0.58 to the left and 5 x 200
// / 440 = 2.27 down, so the pupil lands at about (99.42, 197.73).
INSTANTIATE_TEST_SUITE_P(
    Touches, EyeFollowTest,
    ::testing::Values(
        // Towards the top-right corner the pull reaches the full range.
        MoverCase{"TopRightCorner", {960, 640}, {105, 205}, 1},
        // Towards the bottom-left it is scaled by the same factor.
        MoverCase{"BottomLeftCorner", {0, 0}, {100 - 5 * 100 / 860.0f, 200 - 5 * 200 / 440.0f}, 3},
        MoverCase{"TopLeftCorner", {0, 640}, {100 - 5 * 100 / 860.0f, 205}, 2},
        MoverCase{"BottomRightCorner", {960, 0}, {105, 200 - 5 * 200 / 440.0f}, 4},
        // A touch level with w is quadrant 0: the pupil is put at w itself.
        MoverCase{"SameY", {700, 200}, {100, 200}, 0},
        MoverCase{"SameX", {100, 500}, {100, 200}, 0}),
    kCaseName);

// A pupil high on the right of the design area, w = (700, 500): a finger on any side pulls it at
// most the range along each axis, however far the scaled pull would reach.
class EyeRangeTest : public ToolkitTest, public ::testing::WithParamInterface<MoverCase> {};

TEST_P(EyeRangeTest, ThePupilStaysWithinItsRangeOnEachAxis) {
    // Taken in its own space the position doubles, giving w = (700, 500) and the small divisors
    // 260 and 140. The rest position stays at (100, 200), so the expected values are still centred
    // there.
    pupil_->setPosition(350, 250);
    toolkit_->iMover(5, pupil_, eng::Vec2(100, 200), GetParam().target);
    EXPECT_NEAR(pupil_->position().x, GetParam().expected.x, 0.005);
    EXPECT_NEAR(pupil_->position().y, GetParam().expected.y, 0.005);
}

INSTANTIATE_TEST_SUITE_P(
    FingersOnEverySide, EyeRangeTest,
    ::testing::Values(
        // Unbounded, 5 x 700 / 260 = 13.5 to the left and 5 x 500 / 140 = 17.9 down.
        MoverCase{"Left", {0, 510}, {95, 200 + 5 * 10 / 140.0f}, 2},
        MoverCase{"Below", {710, 0}, {100 + 5 * 10 / 260.0f, 195}, 4},
        MoverCase{"BottomLeft", {0, 0}, {95, 195}, 3},
        MoverCase{"Right", {960, 510}, {105, 200 + 5 * 10 / 140.0f}, 1},
        MoverCase{"Above", {710, 640}, {100 + 5 * 10 / 260.0f, 205}, 1},
        MoverCase{"TopLeft", {0, 640}, {95, 205}, 2}),
    kCaseName);

// Girl 3 walks into the classroom: her pupil's world x passes 960 while fingers touch the board.
TEST_F(ToolkitTest, APupilCrossingTheRightEdgeStaysWithinItsRange) {
    // The values close in on the edge at 960 from both sides and go past it, where the divisor
    // turns negative. At 958 it is 2, and the unbounded pull would be 5 x 838 / 2 = 2095, so the
    // bound does the work here.
    for (float worldX : {900.0f, 958.0f, 959.5f, 960.0f, 960.4f, 961.5f, 1000.0f, 1094.4f}) {
        SCOPED_TRACE(worldX);
        pupil_->setPosition(worldX / 2, 100);  // w = (worldX, 200)
        toolkit_->iMover(5, pupil_, eng::Vec2(100, 200), eng::Vec2(120, 470));
        EXPECT_LE(std::fabs(pupil_->position().x - 100), 5.0f);
        EXPECT_LE(std::fabs(pupil_->position().y - 200), 5.0f);
        // Less than one unit from the edge, as at 959.5, 960 and 960.4, the x offset is dropped
        // altogether. At 961.5 the distance is 1.5, so the pull is scaled again and merely
        // bounded.
        if (std::fabs(960 - worldX) < 1) {
            EXPECT_FLOAT_EQ(pupil_->position().x, 100) << "no distance to scale by";
        }
    }
}

TEST_F(ToolkitTest, TwoTouchesDoNotAddUp) {
    const eng::Vec2 rest(100, 200);
    toolkit_->iMover(5, pupil_, rest, eng::Vec2(960, 640));
    // w moved with the pupil: (105, 205) in its own space is (155, 305) in the world.
    const eng::Vec2 w = pupil_->convertToWorldSpace(pupil_->position());
    toolkit_->iMover(5, pupil_, rest, eng::Vec2(960, 640));
    // For a touch in the corner the ratio is 1 wherever w lies, so the offset is the full 5 again.
    // Measured from the rest it gives 105; added to the first result it would give 110.
    EXPECT_NEAR(pupil_->position().x, rest.x + 5 * (960 - w.x) / (960 - w.x), 1e-4);
    EXPECT_NEAR(pupil_->position().y, rest.y + 5 * (640 - w.y) / (640 - w.y), 1e-4);
    EXPECT_NEAR(pupil_->position().x, 105, 1e-4);
}

// A pupil on the right edge would divide by zero along x: it stays at rest there, and y moves.
TEST_F(ToolkitTest, APupilOnTheRightEdgeStaysAtRestAlongX) {
    pupil_->setPosition(480, 100);  // w = (960, 200)
    toolkit_->iMover(5, pupil_, eng::Vec2(100, 200), eng::Vec2(0, 0));
    EXPECT_FLOAT_EQ(pupil_->position().x, 100);
    EXPECT_NEAR(pupil_->position().y, 200 - 5 * 200 / 440.0f, 0.005);
}

TEST_F(ToolkitTest, TheEyeFollowStopsThePupilsActions) {
    // The move would run for 5 s; left alive, it would go on shifting the pupil after the jump.
    pupil_->runAction(eng::MoveBy::create(5, eng::Vec2(100, 0)));
    toolkit_->iMover(3, pupil_, eng::Vec2(100, 200), eng::Vec2(960, 640));
    EXPECT_EQ(pupil_->runningActionCount(), 0u);
}

struct QuadrantCase {
    const char* name;
    eng::Vec2 a;
    eng::Vec2 b;
    int quadrant;
};

class QuadrantTest : public ToolkitTest, public ::testing::WithParamInterface<QuadrantCase> {};

TEST_P(QuadrantTest, QuadrantOfBSeenFromA) {
    // The first point is the origin and the second the one being placed, so swapping them turns
    // quadrant 1 into 3 and 2 into 4.
    EXPECT_EQ(toolkit_->getQuardent(GetParam().a, GetParam().b), GetParam().quadrant);
}

// Quadrants count anticlockwise from the upper right. A shared x or y is enough for 0, so 0 means
// "on an axis" and not just "same point".
INSTANTIATE_TEST_SUITE_P(Points, QuadrantTest,
                         ::testing::Values(QuadrantCase{"UpRight", {10, 10}, {20, 20}, 1},
                                           QuadrantCase{"UpLeft", {10, 10}, {0, 20}, 2},
                                           QuadrantCase{"DownLeft", {10, 10}, {0, 0}, 3},
                                           QuadrantCase{"DownRight", {10, 10}, {20, 0}, 4},
                                           QuadrantCase{"SameX", {10, 10}, {10, 20}, 0},
                                           QuadrantCase{"SameY", {10, 10}, {20, 10}, 0},
                                           QuadrantCase{"SamePoint", {10, 10}, {10, 10}, 0}),
                         kCaseName);

TEST_F(ToolkitTest, ScaleUpDownCyclesEveryTwoSecondsUntilStopped) {
    eng::Node* button = eng::Node::create();
    toolkit_->addChild(button);
    toolkit_->scaleUpDown(button, 0.5f, 1.1f, 1.0f);
    // The bounce curve is symmetric about the middle of the cycle, so the half-way point of the
    // eased sequence is the end of the first scale.
    for (int cycle = 0; cycle < 3; ++cycle) {
        stepSeconds(1.0);
        EXPECT_NEAR(button->scale(), 1.1f, 1e-3) << "cycle " << cycle;
        stepSeconds(1.0);
        EXPECT_NEAR(button->scale(), 1.0f, 1e-3) << "cycle " << cycle;
    }
    // The repetition is a single endless action, so the count stays at 1 however many cycles have
    // run.
    EXPECT_EQ(button->runningActionCount(), 1u);
    // Stops half-way through the fourth cycle, at scale 1.1. Another second leaves that value
    // alone: stopping freezes the scale where it is and does not bring back 1.0.
    stepSeconds(1.0);
    button->stopAllActions();
    EXPECT_EQ(button->runningActionCount(), 0u);
    stepSeconds(1.0);
    EXPECT_NEAR(button->scale(), 1.1f, 1e-3);
}

TEST_F(ToolkitTest, ShakeNodeEaseReturnsToItsStartEveryTwoPeriods) {
    eng::Node* node = eng::Node::create();
    node->setPosition(200, 100);
    toolkit_->addChild(node);
    // Each leg takes 0.5 s, out by (10, 4) and back, so a full cycle is 1 s.
    toolkit_->shakeNodeEase(node, 10, 4, 0.5f);
    // The exponential curve starts 2^-10 off zero, so each cycle may leave a hundredth behind.
    stepSeconds(0.5);
    EXPECT_NEAR(node->position().x, 210, 0.02);
    EXPECT_NEAR(node->position().y, 104, 0.02);
    stepSeconds(0.5);
    EXPECT_NEAR(node->position().x, 200, 0.02);
    stepSeconds(1.0);
    // The tolerance doubles because two cycles have passed: 10 x 2^-10 is about 0.01 per leg, and
    // what is left behind adds up.
    EXPECT_NEAR(node->position().x, 200, 0.04);
    EXPECT_EQ(node->runningActionCount(), 1u);
}

TEST_F(ToolkitTest, ShakeNodeMovesEvenlyThereAndBack) {
    eng::Node* node = eng::Node::create();
    node->setPosition(200, 100);
    toolkit_->addChild(node);
    toolkit_->shakeNode(node, 10, 4, 0.5f);
    // 0.3 s of a 0.5 s leg is 60 percent, so the offset is 6 and 2.4.
    stepSeconds(0.3);
    EXPECT_NEAR(node->position().x, 206, 1e-3);
    EXPECT_NEAR(node->position().y, 102.4, 1e-3);
    // Now 0.8 s in, 60 percent of the way back, which leaves 10 x 0.4 = 4. The 1.2 s that follow
    // complete the second cycle at 2 s.
    stepSeconds(0.5);
    EXPECT_NEAR(node->position().x, 204, 1e-3);
    stepSeconds(1.2);
    EXPECT_NEAR(node->position().x, 200, 1e-3);
    EXPECT_EQ(node->runningActionCount(), 1u);
}

TEST_F(ToolkitTest, ChildRectCarriesTheOriginThroughTheContainer) {
    eng::Node* container = eng::Node::create();
    container->setPosition(300, 200);
    toolkit_->addChild(container);
    eng::Node* child = eng::Node::create();
    child->setContentSize(eng::Size(40, 20));
    child->setPosition(10, 30);
    container->addChild(child);
    // The origin is the container's position plus the child's, 300 + 10 and 200 + 30, while the
    // size passes through unchanged. Neither node is scaled or turned here.
    EXPECT_EQ(toolkit_->getChildRect(container, child), eng::Rect(310, 230, 40, 20));
}

TEST_F(ToolkitTest, ChangeTextureNamesTheNewPicture) {
    // The base SetUp resets the file utilities, so the asset root and the search path are set
    // here. With "misc" on the path the short name resolves, and the sprite reports that short
    // name, not the path it was found under.
    eng::FileUtils::instance().setAssetRoot(QM_ASSET_DIR);
    eng::FileUtils::instance().addSearchPath("misc");
    eng::Sprite* sprite = eng::Sprite::create();
    toolkit_->changeTexture(sprite, "home.png");
    EXPECT_EQ(sprite->pictureName(), "home.png");
    EXPECT_EQ(sprite->contentSize(), eng::Size(64, 64));
}

TEST_F(ToolkitTest, ResetStopsTintsWhiteAndUnscales) {
    eng::Node* node = eng::Node::create();
    toolkit_->addChild(node);
    // Colour, scale and a running action are all moved away from their defaults first; otherwise
    // the checks below would pass without a reset.
    node->setColor(eng::Color3B{10, 20, 30});
    node->setScale(2.0f);
    node->runAction(eng::MoveBy::create(1, eng::Vec2(1, 1)));
    toolkit_->reSetNode(node);
    EXPECT_EQ(node->runningActionCount(), 0u);
    EXPECT_EQ(node->color(), eng::Color3B::white());
    EXPECT_FLOAT_EQ(node->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(node->scaleY(), 1.0f);
}

TEST_F(ToolkitTest, RemovedNodesAreParkedOffScreenButStayInTheTree) {
    eng::Node* node = eng::Node::create();
    node->setPosition(100, 100);
    toolkit_->addChild(node);
    toolkit_->removeNodeFromScreen(node, 0.5f);
    // The first 0.5 s is the delay, during which the node stays put.
    stepSeconds(0.5);
    EXPECT_EQ(node->position(), eng::Vec2(100, 100));
    stepSeconds(0.3);
    // 0.3 s into the exit the node has gone 300 to the right, and its opacity is 255 x 0.4 = 102,
    // so the fade is 60 percent done, as in an even fade of 0.5 s.
    EXPECT_NEAR(node->position().x, 400, 1e-2);
    EXPECT_NEAR(node->opacity(), 102, 1);
    stepSeconds(0.3);
    // At 1.1 s the exit is over and the node sits at its parking place. It keeps its parent, so
    // code that still holds the pointer can go on using it, but the node also goes on counting as
    // a child.
    EXPECT_EQ(node->position(), eng::Vec2(-1000, 960));
    EXPECT_EQ(node->opacity(), 0);
    EXPECT_EQ(node->parent(), toolkit_);
}

TEST_F(ToolkitTest, EyeBlinkRepeatsEveryFiveSecondsAndABit) {
    eng::Node* lid = eng::Node::create();
    lid->setOpacity(0);
    toolkit_->addChild(lid);
    toolkit_->eyeBlink(lid, 0.2f);
    // The lid is visible at 0.1 s and hidden again at 0.3 s. The last step ends at 5.6 s, which is
    // 0.3 s into the second cycle and so has to look the same.
    stepSeconds(0.1);
    EXPECT_EQ(lid->opacity(), 255);
    stepSeconds(0.2);
    EXPECT_EQ(lid->opacity(), 0);
    stepSeconds(5.3);  // one whole cycle of 5.3 s later
    EXPECT_EQ(lid->opacity(), 0);
    EXPECT_EQ(lid->runningActionCount(), 1u);
}

TEST_F(ToolkitTest, BoxCollisionIsBoundingBoxIntersection) {
    eng::Sprite* a = eng::Sprite::create();
    eng::Sprite* b = eng::Sprite::create();
    a->setContentSize(eng::Size(10, 10));
    b->setContentSize(eng::Size(10, 10));
    // Sprites are centred on their position, so a covers -5..5 and b covers 0..10 on both axes. At
    // x = 20 b starts at 15 and leaves a gap of 10.
    b->setPosition(5, 5);
    EXPECT_TRUE(toolkit_->checkCollosion(a, b));
    b->setPosition(20, 0);
    EXPECT_FALSE(toolkit_->checkCollosion(a, b));
}

TEST_F(ToolkitTest, RandomExpressionPlaysOnlyExpressionSoundsAtMostOnce) {
    // If a run plays with a chance of one in three, 30 silent runs have a chance of (2/3)^30,
    // about 1 in 190,000. The fixed seed makes the outcome repeatable as well.
    eng::seedRandom(7);
    // The store starts empty, so the switch is written before the screen that plays is created;
    // the fixture's own screen was built without it.
    settings::effectState.write(true);
    ToolkitScreen* withEffects = ToolkitScreen::create();
    toolkit_->addChild(withEffects);
    int played = 0;
    for (int run = 0; run < 30; ++run) {
        // Cleared for each run, so the limit of one call applies to a single run and not to the
        // total.
        audio().clearCalls();
        withEffects->playRandomExpression(toolkit_);
        stepSeconds(1.1);
        for (const auto& call : audio().calls()) {
            ASSERT_EQ(call.kind, eng::HeadlessAudio::Call::Kind::PlayEffect);
            EXPECT_TRUE(call.path == "sounds/ex_0.mp3" || call.path == "sounds/ex_1.mp3" ||
                        call.path == "sounds/ex_2.mp3" || call.path == "sounds/ex_3.mp3")
                << call.path;
            ++played;
        }
        ASSERT_LE(audio().calls().size(), 1u);
    }
    // One time in three on average: 30 runs all silent or all loud would be a broken draw.
    EXPECT_GT(played, 0);
    EXPECT_LT(played, 30);
}

TEST_F(ToolkitTest, SparklesKeepRestartingWithinTheWindow) {
    eng::Sprite* sparkle = eng::Sprite::create();
    toolkit_->addChild(sparkle);
    toolkit_->randomSparkle(sparkle);
    std::vector<eng::Vec2> places;
    float largest = 0.0f;
    // 90 frames of 1/30 s make the 3 s.
    for (int frame = 0; frame < 90; ++frame) {
        const eng::Vec2 at = sparkle->position();
        if (places.empty() || !(places.back() == at)) {
            places.push_back(at);
        }
        // The places keep 50 from the left and right edges, 75 from the bottom and 25 from the top
        // of the 960 x 640 area. The lower bounds are included and the upper ones are not.
        EXPECT_GE(at.x, 50);
        EXPECT_LT(at.x, 910);
        EXPECT_GE(at.y, 75);
        EXPECT_LT(at.y, 615);
        // Sampled before the step, so the state set by the call itself is part of the record.
        largest = std::max(largest, sparkle->scale());
        eng::Director::instance().stepFrame();
    }
    // 0.6 s a cycle: five new places in 3 s.
    EXPECT_GE(places.size(), 5u);
    EXPECT_NEAR(largest, 1.1f, 1e-3);
    EXPECT_EQ(sparkle->runningActionCount(), 1u);
}

// A design area no larger than the sparkle's margins leaves one place instead of dividing by 0.
TEST_F(ToolkitTest, ASparkleInATinyWindowSitsAtTheMarginCorner) {
    // The margins take 50 + 50 across and 75 + 25 up, so a 100 x 100 area leaves a range of 0 on
    // both axes, and a remainder by that range would divide by zero.
    eng::Director::instance().view()->setDesignResolution(eng::Size(100, 100),
                                                          eng::ResolutionPolicy::ExactFit);
    eng::Sprite* sparkle = eng::Sprite::create();
    toolkit_->addChild(sparkle);
    toolkit_->randomSparkle(sparkle);
    EXPECT_EQ(sparkle->position(), eng::Vec2(50, 75));
}

// A repeat count below zero runs the animation no times rather than almost for ever.
TEST_F(ToolkitTest, ANegativeRepeatCountPlaysNoFrame) {
    eng::Sprite* sprite = eng::Sprite::create();
    toolkit_->addChild(sprite);
    // Taken as an unsigned 32-bit count, -1 would become 4294967295 repeats. No picture is set
    // either, so the sprite's name stays empty.
    toolkit_->playAnimation(sprite, 4, "Blink/eye", 0.1f, -1, false);
    eng::Director::instance().stepFrames(2);
    EXPECT_EQ(sprite->runningActionCount(), 0u);
    EXPECT_EQ(sprite->pictureName(), "");
}

// Without its fragment shader the blur is still installed, and the missing file is reported.
TEST_F(ToolkitTest, ABlurWithoutItsShaderFileIsReportedMissing) {
    eng::Node* node = eng::Node::create();
    toolkit_->addChild(node);
    // The fixture sets no asset root, so the shader file is not found. The layer still gets a
    // program object, which means a non-null program alone does not prove that the blur shader was
    // loaded.
    toolkit_->makeNodeBlur(node, 4.0f);
    ASSERT_NE(toolkit_->layerProgram(), nullptr);
    const std::vector<eng::Event> missing = events().named("missing");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].text("file"), "Shaders/Blur.fsh");
}

// shown lists the pictures of a single pass in the order they appear.
struct FrameCase {
    const char* name;
    bool reverse;
    std::vector<std::string> shown;
};

class FrameAnimationTest : public ToolkitTest, public ::testing::WithParamInterface<FrameCase> {};

// Forward skips frame 0; reversed runs from count - 1 down to 0. Each frame shows for the delay.
TEST_P(FrameAnimationTest, FramesInTheirOrderForEveryRepeat) {
    for (int frame = 0; frame < 4; ++frame) {
        // The pictures go into the cache under the names the animation puts together, prefix,
        // index and ".png", so no files are needed. 2 x 2 pixels of four bytes are the 16 bytes
        // given. The base TearDown empties the cache again.
        eng::TextureCache::instance().add(
            "Blink/eye" + std::to_string(frame) + ".png",
            eng::Texture::createWithPixels(2, 2, std::vector<uint8_t>(16, 255)));
    }
    eng::Sprite* sprite = eng::Sprite::create();
    toolkit_->addChild(sprite);
    toolkit_->playAnimation(sprite, 4, "Blink/eye", 0.1f, 2, GetParam().reverse);
    std::vector<std::string> shown;
    // 40 frames are 1.33 s. The longer case needs 2 x 4 x 0.1 = 0.8 s, so both animations have
    // finished before the action count is checked.
    for (int frame = 0; frame < 40; ++frame) {
        eng::Director::instance().stepFrame();
        // A picture stays up for about three steps, so a name is noted only when it changes. The
        // seam between two passes still shows, because a pass ends and begins with different
        // pictures: eye3 then eye1 forward, eye0 then eye3 reversed.
        if (shown.empty() || shown.back() != sprite->pictureName()) {
            shown.push_back(sprite->pictureName());
        }
    }
    // The repeat count is 2, so the single pass from the case is expected twice in a row.
    std::vector<std::string> expected = GetParam().shown;
    expected.insert(expected.end(), GetParam().shown.begin(), GetParam().shown.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(sprite->runningActionCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, FrameAnimationTest,
    ::testing::Values(
        FrameCase{"Forward", false, {"Blink/eye1.png", "Blink/eye2.png", "Blink/eye3.png"}},
        FrameCase{"Reversed",
                  true,
                  {"Blink/eye3.png", "Blink/eye2.png", "Blink/eye1.png", "Blink/eye0.png"}}),
    kCaseName);

}  // namespace
