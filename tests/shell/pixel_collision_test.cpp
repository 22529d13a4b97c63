/*
 * Checks pixel-accurate collision by drawing small striped sprites through a real headless GL
 * context and asserting which points and overlaps count as hits. The fixture makes a 960 x 640
 * context current, points a renderer at its framebuffer, rebuilds the PixelCollision singleton and
 * hangs a parent node at an offset in a scene. Tests place sprites under that parent, call the
 * singleton directly or through a screen, and then look for side effects left on the sprites or
 * the renderer. The set-up order matters because the singleton is built against the current
 * context and asset root, and teardown runs the other way with the context last.
 */
#include <memory>
#include <string>
#include <vector>

#include "eng/gl_context.h"
#include "eng/platform.h"
#include "eng/render_texture.h"
#include "eng/renderer.h"
#include "eng/scene.h"
#include "eng/shader_program.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "shell/PixelCollision.h"
#include "shell/ScreenFactory.h"
#include "shell/loadAd.h"
#include "shell_test_support.h"

namespace {

// Adds nothing but a factory to loadAd, so the tests can reach its inherited helpers, such as
// randomPoint and makeNodeBlur, on a real screen object.
class PixelScreen : public loadAd {
  public:
    static PixelScreen* create() { return makeScreen<PixelScreen>(); }
};

// Columns of one colour each, `height` rows; colours are premultiplied RGBA.
eng::Sprite* stripedSprite(const std::vector<std::pair<int, eng::Color4B>>& columns, int height) {
    // The texture is as wide as the column counts together: {10 red, 10 clear, 10 green} gives 30.
    int width = 0;
    for (const auto& [count, colour] : columns) {
        width += count;
    }
    std::vector<uint8_t> rgba;
    for (int row = 0; row < height; ++row) {
        for (const auto& [count, colour] : columns) {
            for (int i = 0; i < count; ++i) {
                // Pixels go in row by row, four bytes each, so 30 x 10 fills 1200 bytes, which has
                // to agree with the width and height passed below. The rows are identical, so it
                // makes no difference whether the first one ends up at the top or the bottom.
                rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
            }
        }
    }
    eng::Texture* texture = eng::Texture::createWithPixels(width, height, std::move(rgba), "test");
    // Without smoothing a stripe keeps its exact colour up to its border; blended edges would give
    // columns that are partly red or partly opaque and blur the expected results.
    texture->setSmooth(false);
    return eng::Sprite::createWithTexture(texture);
}

constexpr eng::Color4B kRed{255, 0, 0, 255};
constexpr eng::Color4B kGreen{0, 255, 0, 255};
constexpr eng::Color4B kClear{0, 0, 0, 0};
constexpr eng::Color4B kWhite{255, 255, 255, 255};

// Premultiplied white carries its alpha in the colour channels too: alpha 25 gives {25, 25, 25,
// 25}.
eng::Color4B translucentWhite(uint8_t alpha) {
    return {alpha, alpha, alpha, alpha};
}

class PixelCollisionTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        context_ = eng::HeadlessGLContext::create(960, 640);
        // A fatal failure here leaves SetUp at once. GoogleTest then skips the test body but still
        // runs TearDown, which copes with a renderer_ that was not created yet.
        ASSERT_NE(context_, nullptr) << "no headless GL context on this machine";
        context_->makeCurrent();
        renderer_ = std::make_unique<eng::Renderer>();
        renderer_->setFrameTarget(context_->framebuffer(), 960, 640);
        // The director gets a raw pointer while renderer_ keeps ownership, so TearDown clears the
        // pointer before it destroys the renderer.
        eng::Director::instance().setRenderer(renderer_.get());
        eng::FileUtils::instance().setAssetRoot(QM_ASSET_DIR);
        // Built again here so that it finds its shader files under this asset root.
        PixelCollision::destroyInstance();
        // Built only now, with the context current and the asset root set, because it needs both
        // for its shader program and render target.
        pixels_ = PixelCollision::getInstance();

        scene_ = eng::Scene::create();
        parent_ = eng::Node::create();
        // The offset keeps parent and world coordinates apart: (30.5, 30.5) in the parent is
        // (130.5, 80.5) in the world, so mixing up the two spaces changes the result.
        parent_->setPosition(100, 50);
        scene_->addChild(parent_);
    }

    void TearDown() override {
        // The singleton goes first, while its GL context still exists. The base TearDown then
        // drains the autorelease pool and empties the texture cache, so context_ has to outlive
        // that call as well.
        PixelCollision::destroyInstance();
        eng::Director::instance().setRenderer(nullptr);
        renderer_.reset();
        ShellTest::TearDown();
        context_.reset();
    }

    // The position is in the parent's coordinates and marks the sprite's centre; add (100, 50) for
    // the world.
    eng::Sprite* place(eng::Sprite* sprite, eng::Vec2 position) {
        sprite->setPosition(position);
        parent_->addChild(sprite);
        return sprite;
    }

    std::unique_ptr<eng::HeadlessGLContext> context_;
    std::unique_ptr<eng::Renderer> renderer_;
    PixelCollision* pixels_ = nullptr;
    eng::Scene* scene_ = nullptr;
    eng::Node* parent_ = nullptr;
};

TEST_F(PixelCollisionTest, TheSingletonIsBuiltFromItsShaderFilesWithAWindowSizedTarget) {
    ASSERT_NE(pixels_->solidColorProgram(), nullptr);
    EXPECT_TRUE(pixels_->solidColorProgram()->build());
    ASSERT_NE(pixels_->renderTarget(), nullptr);
    EXPECT_EQ(pixels_->renderTarget()->pixelsWide(), 960);
    EXPECT_EQ(pixels_->renderTarget()->pixelsHigh(), 640);
    // A fresh reader covers a single pixel at the origin, which is the size a point test needs.
    EXPECT_EQ(pixels_->pixelReader()->readPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(pixels_->pixelReader()->readSize(), eng::Size(1, 1));
    EXPECT_EQ(PixelCollision::getInstance(), pixels_);
}

struct PointCase {
    const char* name;
    eng::Vec2 point;  // in the parent's coordinates
    bool hits;
};

class PointTest : public PixelCollisionTest, public ::testing::WithParamInterface<PointCase> {};

// A 30 x 10 sprite centred at (40, 30) in a parent at (100, 50): red, clear and green columns,
// ten pixels each, spanning x 25..55 in the parent.
TEST_P(PointTest, OnlyPixelsWithRedHit) {
    eng::Sprite* sprite =
        place(stripedSprite({{10, kRed}, {10, kClear}, {10, kGreen}}, 10), eng::Vec2(40, 30));
    EXPECT_EQ(pixels_->collidesWithPoint(sprite, GetParam().point), GetParam().hits);
    // The hit test may move the sprite, swap its program or narrow the colour mask while it draws,
    // so these three checks demand that the state from before the call is back, whether or not the
    // point hit.
    EXPECT_EQ(sprite->position(), eng::Vec2(40, 30));
    EXPECT_EQ(sprite->program(), nullptr);
    EXPECT_EQ(renderer_->colorMask(), eng::ColorMask::all());
}

// Red covers x 25..35, clear 35..45 and green 45..55, so the first three points fall well inside
// one stripe each, and the half units keep them off pixel borders. Green is opaque and still
// misses, which shows that the red channel decides and not alpha.
INSTANTIATE_TEST_SUITE_P(Pixels, PointTest,
                         ::testing::Values(PointCase{"red", {30.5f, 30.5f}, true},
                                           PointCase{"transparent", {40.5f, 30.5f}, false},
                                           PointCase{"green", {50.5f, 30.5f}, false},
                                           PointCase{"outside", {80.5f, 30.5f}, false}),
                         kCaseName);

// The part of a sprite beyond the window has no pixel to read back, so it never hits, whatever
// the reader held from the test before.
TEST_F(PixelCollisionTest, APointOffTheWindowDoesNotHit) {
    // Red from world x -15 to 15.
    eng::Sprite* sprite = place(stripedSprite({{30, kRed}}, 10), eng::Vec2(-100, 30));
    // World x is 100 - 95.5 = 4.5, inside the window. This hit comes first so that the reader has
    // just held a red pixel when the next point, at world x -5.5, is asked for; a stale value
    // would make that one hit too.
    EXPECT_TRUE(pixels_->collidesWithPoint(sprite, eng::Vec2(-95.5f, 30.5f)));
    EXPECT_FALSE(pixels_->collidesWithPoint(sprite, eng::Vec2(-105.5f, 30.5f)));
    EXPECT_EQ(sprite->position(), eng::Vec2(-100, 30));
}

TEST_F(PixelCollisionTest, BoxesThatOverlapOnlyOnClearPixelsCollideOnlyWithoutThePixelTest) {
    // World x 100..120 and 110..130: the shared strip is clear in both.
    eng::Sprite* a = place(stripedSprite({{10, kWhite}, {10, kClear}}, 10), eng::Vec2(10, 5));
    eng::Sprite* b = place(stripedSprite({{10, kClear}, {10, kWhite}}, 10), eng::Vec2(20, 5));
    EXPECT_FALSE(pixels_->collidesWithSprite(a, b));
    // The third argument switches the pixel test; leaving it out gives the same answer as true.
    // With false the overlap of the two boxes is enough.
    EXPECT_FALSE(pixels_->collidesWithSprite(a, b, true));
    EXPECT_TRUE(pixels_->collidesWithSprite(a, b, false));

    // In the world b now spans 95..115 with its white half at 105..115, while a is white at
    // 100..110, so both are opaque in 105..110.
    b->setPosition(5, 5);  // now the opaque halves overlap by five columns
    EXPECT_TRUE(pixels_->collidesWithSprite(a, b));
}

TEST_F(PixelCollisionTest, SpritesApartNeverCollide) {
    eng::Sprite* a = place(stripedSprite({{10, kWhite}}, 10), eng::Vec2(10, 5));
    eng::Sprite* b = place(stripedSprite({{10, kWhite}}, 10), eng::Vec2(40, 5));
    // The boxes span world x 105..115 and 135..145. Without a shared area the answer is false in
    // both modes.
    EXPECT_FALSE(pixels_->collidesWithSprite(a, b, false));
    EXPECT_FALSE(pixels_->collidesWithSprite(a, b, true));
}

struct AlphaCase {
    const char* name;
    uint8_t alphaA;
    uint8_t alphaB;
    bool collides;
};

class OverlapAlphaTest : public PixelCollisionTest,
                         public ::testing::WithParamInterface<AlphaCase> {};

// Drawn additively, the overlap's alpha is the sum of both; only a sum above 50 counts.
TEST_P(OverlapAlphaTest, CombinedAlphaMustExceedFifty) {
    // In the parent a covers 5..15 by 0..10 and b covers 9..19 by 2..12, so they share 9..15 by
    // 2..10. Being uniform, the sprites give the same alpha sum all over that area.
    eng::Sprite* a =
        place(stripedSprite({{10, translucentWhite(GetParam().alphaA)}}, 10), eng::Vec2(10, 5));
    eng::Sprite* b =
        place(stripedSprite({{10, translucentWhite(GetParam().alphaB)}}, 10), eng::Vec2(14, 7));
    EXPECT_EQ(pixels_->collidesWithSprite(a, b), GetParam().collides);
}

// The limit is strict: 25 + 25 = 50 misses and 25 + 26 = 51 hits. Uneven40 shows that a larger
// single alpha does not help while the sum stays at 40.
INSTANTIATE_TEST_SUITE_P(Sums, OverlapAlphaTest,
                         ::testing::Values(AlphaCase{"Exactly50", 25, 25, false},
                                           AlphaCase{"Exactly51", 25, 26, true},
                                           AlphaCase{"Uneven40", 10, 30, false},
                                           AlphaCase{"Opaque", 255, 255, true}),
                         kCaseName);

TEST_F(PixelCollisionTest, TheSpriteTestPutsPositionsProgramsAndBlendingBack) {
    eng::Sprite* a = place(stripedSprite({{10, kWhite}}, 10), eng::Vec2(10, 5));
    eng::Sprite* b = place(stripedSprite({{10, kWhite}}, 10), eng::Vec2(15, 5));
    eng::ShaderProgram* own =
        eng::ShaderProgram::createFromSources(eng::ShaderProgram::standardVertexSource(),
                                              eng::ShaderProgram::standardFragmentSource(), "own");
    // b gets a program and a blend function that differ from a fresh sprite's, so resetting to
    // defaults instead of restoring the saved values would show up below. The untouched sprite a
    // covers the default case.
    b->setProgram(own);
    b->setBlendFunc(eng::BlendFunc::opaque());

    EXPECT_TRUE(pixels_->collidesWithSprite(a, b));
    EXPECT_EQ(a->position(), eng::Vec2(10, 5));
    EXPECT_EQ(b->position(), eng::Vec2(15, 5));
    EXPECT_EQ(a->program(), nullptr);
    EXPECT_EQ(b->program(), own);
    EXPECT_EQ(a->blendFunc(), eng::BlendFunc::premultipliedAlpha());
    EXPECT_EQ(b->blendFunc(), eng::BlendFunc::opaque());
    EXPECT_EQ(renderer_->colorMask(), eng::ColorMask::all());
}

struct IntersectionCase {
    const char* name;
    eng::Rect r1;
    eng::Rect r2;
    eng::Rect overlap;
};

class IntersectionTest : public PixelCollisionTest,
                         public ::testing::WithParamInterface<IntersectionCase> {};

TEST_P(IntersectionTest, OverlapOfTwoRectangles) {
    EXPECT_EQ(pixels_->getIntersection(GetParam().r1, GetParam().r2), GetParam().overlap);
}

// Rectangles are x, y, width, height. Corners runs from the larger start, 5, to the smaller end,
// 10, hence size 5. Touching edges give a rectangle of width 0 that keeps its position and its
// height of 10, not an all-zero one.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, IntersectionTest,
    ::testing::Values(
        IntersectionCase{"Corners", {0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        IntersectionCase{"Inside", {0, 0, 100, 100}, {20, 30, 10, 5}, {20, 30, 10, 5}},
        IntersectionCase{"SharedEdge", {0, 0, 10, 10}, {10, 0, 10, 10}, {10, 0, 0, 10}}),
    kCaseName);

TEST_F(PixelCollisionTest, TheReaderKeepsALargeEnoughBuffer) {
    PixelCollision::PixelReaderNode* reader = pixels_->pixelReader();
    // Four bytes a pixel: 4 x 3 needs 48 bytes. The 2 x 2 that follows needs 16 and leaves the 48
    // in place, so the buffer's size may exceed what the current read area needs.
    reader->setReadSize(eng::Size(4, 3));
    EXPECT_EQ(reader->buffer().size(), 4u * 4 * 3);
    reader->setReadSize(eng::Size(2, 2));
    EXPECT_EQ(reader->buffer().size(), 4u * 4 * 3);
    // Larger than the current 2 x 2, though smaller than the buffer: a buffer of its own size.
    reader->setReadSize(eng::Size(3, 3));
    // The buffer shrinks from 48 to 36 bytes here, because the new size is weighed against the
    // last read size and not against the capacity.
    EXPECT_EQ(reader->buffer().size(), 3u * 4 * 3);
    reader->setReadSize(eng::Size(5, 5));
    EXPECT_EQ(reader->buffer().size(), 5u * 4 * 5);
}

TEST_F(PixelCollisionTest, RandomPointLandsOnAnOpaquePixel) {
    PixelScreen* screen = PixelScreen::create();
    scene_->addChild(screen);
    // Only the middle ten of forty columns can be hit.
    eng::Sprite* sprite =
        place(stripedSprite({{15, kClear}, {10, kRed}, {15, kClear}}, 20), eng::Vec2(60, 40));
    // Five draws spread evenly over the box without a look at the pixels would all land in the red
    // quarter with a chance of (1/4)^5, about 1 in 1000.
    for (int draw = 0; draw < 5; ++draw) {
        const eng::Vec2 point = screen->randomPoint(sprite);
        // The point comes back in the sprite's parent space and goes straight into the
        // transparency check, so both helpers have to use the same coordinates.
        EXPECT_FALSE(screen->isPixelTransparentAtLocation(point, sprite));
        // The sprite spans x 40..80 in its parent, its red columns 55..65.
        EXPECT_GE(point.x, 55);
        EXPECT_LE(point.x, 65);
    }
}

// With nothing to find the draws are bounded, and the centre of the box comes back.
TEST_F(PixelCollisionTest, RandomPointOnAClearSpriteGivesUpWithTheCentre) {
    PixelScreen* screen = PixelScreen::create();
    scene_->addChild(screen);
    eng::Sprite* sprite = place(stripedSprite({{20, kClear}}, 20), eng::Vec2(60, 40));
    EXPECT_EQ(screen->randomPoint(sprite), eng::Vec2(60, 40));
    EXPECT_EQ(sprite->position(), eng::Vec2(60, 40));
}

// Each cycle (grow and turn, shrink, pause: 0.6 s) lands the sparkle on another opaque pixel.
TEST_F(PixelCollisionTest, SparklesOnASpriteStayOnItsOpaquePixels) {
    // Seeded before the first draw to make the places repeatable. The count below relies on
    // successive places being different.
    eng::seedRandom(3);
    PixelScreen* screen = PixelScreen::create();
    scene_->addChild(screen);
    eng::Director::instance().runWithScene(scene_);
    eng::Sprite* target =
        place(stripedSprite({{15, kClear}, {10, kRed}, {15, kClear}}, 20), eng::Vec2(60, 40));
    eng::Sprite* sparkle = place(stripedSprite({{2, kWhite}}, 2), eng::Vec2(0, 0));
    screen->randomSparkleOnSprite(sparkle, target);
    // The call itself sets the first place, before a frame has been stepped.
    std::vector<eng::Vec2> places = {sparkle->position()};
    // Three cycles of 0.6 s make 1.8 s, which is 54 frames of 1/30 s.
    for (int frame = 0; frame < 54; ++frame) {
        eng::Director::instance().stepFrame();
        if (!(sparkle->position() == places.back())) {
            places.push_back(sparkle->position());
        }
    }
    // The first place, then a new one at the end of each of the three cycles.
    EXPECT_EQ(places.size(), 4u);
    for (const eng::Vec2& at : places) {
        EXPECT_GE(at.x, 55);
        EXPECT_LE(at.x, 65);
    }
    // One running action after three restarts means that the cycles do not pile up on the sparkle.
    EXPECT_EQ(sparkle->runningActionCount(), 1u);
    EXPECT_EQ(target->position(), eng::Vec2(60, 40));
}

// The blur goes on the screen layer itself, which draws nothing, so only the program is seen.
TEST_F(PixelCollisionTest, TheBlurProgramIsBuiltOnTheScreenLayer) {
    PixelScreen* screen = PixelScreen::create();
    scene_->addChild(screen);
    eng::Sprite* sprite = place(stripedSprite({{20, kWhite}}, 20), eng::Vec2(60, 40));
    EXPECT_EQ(screen->layerProgram(), nullptr);
    screen->makeNodeBlur(sprite, 3.0f);
    ASSERT_NE(screen->layerProgram(), nullptr);
    EXPECT_TRUE(screen->layerProgram()->build());
    // The sprite passed in keeps its own state; its program stays null although the call was given
    // that sprite.
    EXPECT_EQ(sprite->program(), nullptr);
}

}  // namespace
