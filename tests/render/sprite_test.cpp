/*
 * Draws sprites through the renderer and checks that the pixels, textures, events and recorded
 * batches follow the state set on them. Pictures are mostly written into the fixture's asset
 * folder, loaded by name through Sprite::create or the shared texture cache, and placed before a
 * frame is drawn and read back. Failed loads are seen through an event recorder, which has to
 * exist before the load it observes. The later tests draw more than once: a first frame brings the
 * sprite or texture into its drawn state, then a change or a renderer setting is applied and the
 * next result is compared.
 */
#include "eng/sprite.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "eng/event_sink.h"
#include "eng/texture.h"
#include "eng/texture_cache.h"
#include "engine/test_pictures.h"
#include "render_fixture.h"

namespace {

using eng::Color4B;
using eng::Sprite;

using render_testing::kBlack;
// White multiplied by a tint or an opacity gives that tint or opacity itself, so tests can read it
// straight off the drawn pixel.
constexpr Color4B kWhite{255, 255, 255, 255};

class SpriteTest : public render_testing::RenderTest {
  protected:
    // A root node holding the sprite, drawn as a whole frame.
    void drawFrame(Sprite* sprite) {
        // A new root is made at each call, so a test that draws the same sprite again renders
        // sprite->parent() instead of calling this twice.
        eng::Node* root = eng::Node::create();
        root->addChild(sprite);
        renderer->renderFrame(root, 0);
    }
};

TEST_F(SpriteTest, ShowsItsPictureTintedAtItsPosition) {
    writePicture("white.png", 20, 10, kWhite);
    Sprite* sprite = Sprite::create("white.png");
    EXPECT_EQ(sprite->contentSize(), eng::Size(20, 10));
    sprite->setPosition(100, 200);  // anchored at its centre: 90..110 x 195..205
    sprite->setColor({0, 0, 255});
    drawFrame(sprite);
    const Color4B blue{0, 0, 255, 255};
    // The upper edges are exclusive: 100 + 20 / 2 = 110, so column 109 is the last blue one and
    // 110 is background again. Sampling both sides of each edge catches a shift by a single pixel.
    EXPECT_EQ(pixel(90, 195), blue);
    EXPECT_EQ(pixel(109, 204), blue);
    EXPECT_EQ(pixel(89, 200), kBlack);
    EXPECT_EQ(pixel(110, 200), kBlack);
    EXPECT_EQ(pixel(100, 194), kBlack);
    EXPECT_EQ(pixel(100, 205), kBlack);
}

TEST_F(SpriteTest, OpacityHalvesOverBlack) {
    writePicture("white.png", 8, 8, kWhite);
    Sprite* sprite = Sprite::create("white.png");
    sprite->setPosition(50, 50);
    sprite->setOpacity(128);
    drawFrame(sprite);
    const Color4B p = pixel(50, 50);
    // White at opacity 128 over black gives 255 * 128 / 255 = 128; the tolerance of 1 allows for
    // rounding in the blend.
    EXPECT_NEAR(p.r, 128, 1);
    EXPECT_NEAR(p.g, 128, 1);
    EXPECT_NEAR(p.b, 128, 1);
}

TEST_F(SpriteTest, PicturesArePremultipliedWhenDecoded) {
    writePicture("half.png", 1, 1, {255, 0, 0, 128});
    eng::Texture* texture = eng::TextureCache::instance().add("half.png");
    ASSERT_NE(texture, nullptr);
    const Color4B p = texture->pixelAt(0, 0);
    // Decoding multiplies colour by alpha, 255 * 128 / 255 = 128 for red, with 1 allowed for
    // rounding. Alpha itself is not scaled, so it is compared exactly.
    EXPECT_NEAR(p.r, 128, 1);
    EXPECT_EQ(p.a, 128);
}

TEST_F(SpriteTest, TextureRectShowsPartOfThePicture) {
    // Left half red, right half green.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool left = x < 10;
            rgba.insert(rgba.end(), {uint8_t(left ? 255 : 0), uint8_t(left ? 0 : 255), 0, 255});
        }
    }
    ASSERT_TRUE(eng::writePng(assets / "halves.png", 20, 10, rgba.data()));
    Sprite* sprite = Sprite::create("halves.png");
    // The rectangle starts at x = 10, where the green half begins, and its size becomes the
    // sprite's content size.
    sprite->setTextureRect({10, 0, 10, 10});
    EXPECT_EQ(sprite->contentSize(), eng::Size(10, 10));
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(300, 300);
    drawFrame(sprite);
    // The sprite covers 300..310. Were the whole picture shown, 301 would be red and 311 green, so
    // the three samples check both the offset and the reduced width.
    EXPECT_EQ(pixel(301, 305), Color4B(0, 255, 0, 255));
    EXPECT_EQ(pixel(308, 305), Color4B(0, 255, 0, 255));
    EXPECT_EQ(pixel(311, 305), kBlack);
}

TEST_F(SpriteTest, MissingPictureGivesAnEmptySpriteAndOneReport) {
    // Made before the sprite, so that the report of the failed load reaches it.
    eng::EventRecorder events;
    Sprite* sprite = Sprite::create("nowhere.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->contentSize(), eng::Size(0, 0));
    EXPECT_EQ(sprite->pictureName(), "nowhere.png");
    const auto missing = events.named("missing");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].text("file"), "nowhere.png");
    EXPECT_EQ(missing[0].text("name"), "");
    EXPECT_EQ(events.named("log").size(), 1u);
    // A sprite without a texture can still be part of a drawn scene; it just adds no quad.
    drawFrame(sprite);
    EXPECT_EQ(renderer->lastStats().quads, 0u);
}

TEST_F(SpriteTest, MissingPictureKeepsWhatTheSpriteShowed) {
    writePicture("shown.png", 4, 6, kWhite);
    Sprite* sprite = Sprite::create("shown.png");
    eng::Texture* before = sprite->texture();
    // A failed change leaves texture, size and name together as they were. This differs from
    // create, where the sprite keeps the requested name although nothing was loaded.
    sprite->setTexture("gone.png");
    EXPECT_EQ(sprite->texture(), before);
    EXPECT_EQ(sprite->contentSize(), eng::Size(4, 6));
    EXPECT_EQ(sprite->pictureName(), "shown.png");
}

TEST_F(SpriteTest, SetTextureTakesTheNewPictureSize) {
    writePicture("small.png", 4, 4, kWhite);
    writePicture("folder/wide.png", 30, 5, kWhite);
    Sprite* sprite = Sprite::create("small.png");
    sprite->setTexture("folder/wide.png");
    EXPECT_EQ(sprite->contentSize(), eng::Size(30, 5));
    EXPECT_EQ(sprite->pictureName(), "folder/wide.png");
}

TEST_F(SpriteTest, CacheSharesTexturesAndDropsUnusedOnes) {
    writePicture("a.png", 2, 2, kWhite);
    writePicture("b.png", 2, 2, kWhite);
    eng::TextureCache& cache = eng::TextureCache::instance();
    Sprite* holder = Sprite::create("a.png");
    // Draining the pool below drops the references that create and add left pending. The retained
    // sprite survives that and goes on holding a.png, while b.png is left to the cache alone and
    // counts as unused.
    holder->retain();
    EXPECT_EQ(cache.add("a.png"), holder->texture());
    // The full path and the bare name lead to the same cached texture, which is why the size below
    // is 2 and not 3.
    EXPECT_EQ(cache.add(assets / "a.png"), holder->texture());
    cache.add("b.png");
    eng::AutoreleasePool::drain();
    EXPECT_EQ(cache.size(), 2u);
    cache.removeUnused();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.get("a.png"), holder->texture());
    EXPECT_EQ(cache.get("b.png"), nullptr);
    // Unlike removeUnused, this also drops entries that a sprite still holds.
    cache.removeAll();
    EXPECT_EQ(cache.size(), 0u);
    // The sprite keeps showing its picture after the cache let go of it.
    EXPECT_EQ(holder->texture()->pixelsWide(), 2);
    // Balances the retain above, and comes after the last use of the sprite and its texture.
    holder->release();
}

TEST_F(SpriteTest, UnreadablePictureIsReportedAsMissing) {
    // The file exists but cannot be decoded, which takes the same path as an absent file: no
    // texture and one report.
    assets.write("broken.png", "not a picture at all");
    eng::EventRecorder events;
    Sprite* sprite = Sprite::create("broken.png");
    EXPECT_EQ(sprite->texture(), nullptr);
    EXPECT_EQ(events.named("missing").size(), 1u);
}

TEST_F(SpriteTest, TheRendererBoundsThePicturesSides) {
    // Starting from 0 makes the assertion below fail if the query writes nothing, for instance
    // without a current GL context.
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    ASSERT_GT(maxTextureSize, 0);
    EXPECT_EQ(eng::Texture::maxSide(), maxTextureSize);
}

// A 20000 x 20000 picture is a few kilobytes as a file and 1.6 GB decoded: refused from its
// header, with a log line, and then as absent as a missing one; a side of the limit itself loads.
TEST_F(SpriteTest, APictureLargerThanTheRendererDrawsIsRefusedBeforeDecoding) {
    const int limit = eng::Texture::maxSide();
    ASSERT_TRUE(testing_support::writeBlankBitmapPng(assets / "huge.png", 20000, 20000));
    // The size in bytes stays under 204800, so nothing about the file but the dimensions it
    // declares tells how large it would be decoded.
    ASSERT_LT(std::filesystem::file_size(assets / "huge.png"), 200u * 1024);
    // One pixel over the limit on a single side, with hardly any area: width and height are each
    // held to the limit, not their product.
    ASSERT_TRUE(testing_support::writeBlankBitmapPng(assets / "wide.png", limit + 1, 1));
    ASSERT_TRUE(testing_support::writeBlankBitmapPng(assets / "tall.png", 1, limit + 1));
    ASSERT_TRUE(testing_support::writeBlankBitmapPng(assets / "edge.png", limit, 2));
    eng::EventRecorder events;
    for (const char* name : {"huge.png", "wide.png", "tall.png"}) {
        SCOPED_TRACE(name);
        // Cleared for each name, so the count of one report below belongs to this picture alone.
        events.clear();
        Sprite* sprite = Sprite::create(name);
        EXPECT_EQ(sprite->texture(), nullptr);
        EXPECT_EQ(events.named("missing").size(), 1u);
        const std::vector<eng::Event> logs = events.named("log");
        ASSERT_FALSE(logs.empty());
        EXPECT_NE(logs[0].text("text").find("the renderer draws; not loaded"), std::string::npos)
            << logs[0].text("text");
    }
    Sprite* edge = Sprite::create("edge.png");
    ASSERT_NE(edge->texture(), nullptr);
    EXPECT_EQ(edge->texture()->pixelsWide(), limit);
}

}  // namespace

namespace {

// Preloading decodes ahead what a screen will show, on worker threads: afterwards the cache hands
// out the pictures without reading them again, and what could not be read is reported only when a
// sprite asks for it, exactly as without preloading.
TEST_F(SpriteTest, PreloadedPicturesAreCachedAndFailuresWaitForTheirSprite) {
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(
            testing_support::writeSolidPng(assets / ("pre" + std::to_string(i) + ".png"), 3, 2));
    assets.write("bad.png", "not a picture at all");
    // pre0.png is listed here and again by the loop, so 15 names hold 12 distinct readable
    // pictures: 15 less two failures and one duplicate.
    std::vector<std::string> names = {"bad.png", "nowhere.png", "pre0.png"};
    for (int i = 0; i < 12; ++i)
        names.push_back("pre" + std::to_string(i) + ".png");

    eng::EventRecorder events;
    eng::TextureCache& cache = eng::TextureCache::instance();
    cache.preload(names);
    EXPECT_EQ(cache.size(), 12u);
    // The two failures stay silent at this point; the reports counted at the end come from the
    // sprites that ask for them.
    EXPECT_TRUE(events.events().empty());
    for (int i = 0; i < 12; ++i) {
        // With the file gone before add is called, the texture can come only from what preload
        // cached.
        std::filesystem::remove(assets / ("pre" + std::to_string(i) + ".png"));
        eng::Texture* texture = cache.add("pre" + std::to_string(i) + ".png");
        ASSERT_NE(texture, nullptr) << i;
        EXPECT_EQ(texture->pixelsWide(), 3);
    }
    EXPECT_EQ(Sprite::create("bad.png")->texture(), nullptr);
    EXPECT_EQ(Sprite::create("nowhere.png")->texture(), nullptr);
    EXPECT_EQ(events.named("missing").size(), 2u);
}

// Once drawn, a picture of the asset tree leaves its pixels to the driver and reads its file
// when they are asked for; a picture made in memory keeps its own.
TEST_F(SpriteTest, AnAssetPictureLetsItsPixelsGoOnceDrawnAndReadsThemAgain) {
    const std::string file = writePicture("kept.png", 4, 2, kWhite);
    Sprite* sprite = Sprite::create("kept.png");
    ASSERT_NE(sprite->texture(), nullptr);
    sprite->setPosition(100, 100);
    drawFrame(sprite);
    EXPECT_EQ(pixel(100, 100), kWhite);

    // Removed before the pixels are asked for, so an empty result shows that no copy stayed in
    // memory; with the file in place it would be read again.
    std::filesystem::remove(file);
    EXPECT_TRUE(sprite->texture()->pixels().empty()) << "the copy went with the upload";
    renderer->renderFrame(sprite->parent(), 0);
    EXPECT_EQ(pixel(100, 100), kWhite) << "the driver still has it";

    // Put back so that the next request can read it: 4 x 2 pixels of 4 bytes make 32 bytes, and
    // (3, 1) is the last of them.
    writePicture("kept.png", 4, 2, kWhite);
    EXPECT_EQ(sprite->texture()->pixels().size(), 4u * 2 * 4);
    EXPECT_EQ(sprite->texture()->pixelAt(3, 1), kWhite);

    // No file stands behind this texture, so its pixel after the draw can come only from the copy
    // in memory.
    eng::Texture* made = eng::Texture::createWithPixels(1, 1, {0, 0, 0, 255});
    Sprite* inMemory = Sprite::createWithTexture(made);
    inMemory->setPosition(300, 300);
    drawFrame(inMemory);
    EXPECT_EQ(pixel(300, 300), kBlack);
    EXPECT_EQ(made->pixelAt(0, 0), kBlack);
}

}  // namespace

namespace {

// A sprite keeps the quad it drew while nothing it depends on changes; whatever changes -- the
// sprite, its parent's place or its cascaded colour -- the next frame draws the quad made afresh.
TEST_F(SpriteTest, ADrawnQuadFollowsEveryChangeOfTheSpriteAndItsParents) {
    // The two pictures differ in both sides, so switching to the other one has to change the
    // quad's corners.
    writePicture("wide.png", 40, 20, kWhite);
    writePicture("tall.png", 10, 30, kWhite);
    struct Case {
        const char* what;
        std::function<void(eng::Node& parent, Sprite& sprite)> change;
    };
    // The first case changes nothing and covers the reuse of a kept quad; the others each touch
    // one thing the quad depends on, in the parent or in the sprite.
    const Case cases[] = {
        {"nothing", [](eng::Node&, Sprite&) {}},
        {"the parent moved", [](eng::Node& parent, Sprite&) { parent.setPosition(30, 40); }},
        {"the parent turned", [](eng::Node& parent, Sprite&) { parent.setRotation(30); }},
        {"the parent scaled", [](eng::Node& parent, Sprite&) { parent.setScale(2, 0.5f); }},
        {"the parent faded",
         [](eng::Node& parent, Sprite&) {
             // Cascading is switched on because the parent's opacity reaches the sprite only
             // through it.
             parent.setCascadeOpacityEnabled(true);
             parent.setOpacity(100);
         }},
        {"the parent tinted",
         [](eng::Node& parent, Sprite&) {
             parent.setCascadeColorEnabled(true);
             parent.setColor({255, 0, 0});
         }},
        {"moved", [](eng::Node&, Sprite& sprite) { sprite.setPosition(300, 200); }},
        {"turned", [](eng::Node&, Sprite& sprite) { sprite.setRotation(45); }},
        {"anchored",
         [](eng::Node&, Sprite& sprite) {
             sprite.setAnchorPoint({0, 1});
         }},
        {"scaled", [](eng::Node&, Sprite& sprite) { sprite.setScale(3); }},
        {"faded", [](eng::Node&, Sprite& sprite) { sprite.setOpacity(7); }},
        {"tinted",
         [](eng::Node&, Sprite& sprite) {
             sprite.setColor({0, 10, 200});
         }},
        {"flipped across", [](eng::Node&, Sprite& sprite) { sprite.setFlippedX(true); }},
        {"flipped upside down", [](eng::Node&, Sprite& sprite) { sprite.setFlippedY(true); }},
        {"a part of the picture",
         [](eng::Node&, Sprite& sprite) {
             sprite.setTextureRect({{5, 2}, {20, 10}});
         }},
        {"resized",
         [](eng::Node&, Sprite& sprite) {
             sprite.setContentSize({60, 60});
         }},
        {"another picture", [](eng::Node&, Sprite& sprite) { sprite.setTexture("tall.png"); }},
    };
    for (const Case& c : cases) {
        eng::Node* root = eng::Node::create();
        eng::Node* parent = eng::Node::create();
        Sprite* sprite = Sprite::create("wide.png");
        parent->setPosition(100, 100);
        sprite->setPosition(50, 60);
        root->addChild(parent);
        parent->addChild(sprite);
        // This frame makes the quad that the sprite keeps. Without it the change would come before
        // any quad existed, and a stale one could not show.
        renderer->renderFrame(root, 0);
        c.change(*parent, *sprite);
        std::vector<eng::Renderer::Batch> batches;
        // Recording starts after the first frame, so the list holds the second frame alone.
        renderer->recordBatches(&batches);
        renderer->renderFrame(root, 0);
        // The list is local to this pass of the loop, so the renderer must let go of its address
        // before the pass ends.
        renderer->recordBatches(nullptr);
        ASSERT_EQ(batches.size(), 2u) << c.what;
        // One batch precedes those of the scene, so the sprite's own is at index 1.
        ASSERT_EQ(batches[1].quads.size(), 1u) << c.what;
        const eng::Quad fresh = sprite->makeQuad(sprite->nodeToWorldTransform());
        // The quad drawn is compared byte for byte with one computed now from the current state,
        // so anything left over from the first frame fails the case.
        EXPECT_EQ(std::memcmp(&batches[1].quads[0], &fresh, sizeof fresh), 0) << c.what;
    }
}

// A picture with a transparent margin is drawn kept to its visible part, and the pixels are the
// same as when every pixel of the quad is shaded, however the sprite is placed.
TEST_F(SpriteTest, PicturesWithTransparentMarginsDrawTheSamePixelsKeptToTheirVisiblePart) {
    // A 64 x 64 picture, transparent but for a soft-edged 20 x 12 patch from (30, 10).
    std::vector<uint8_t> rgba(64 * 64 * 4, 0);
    for (int y = 10; y < 22; ++y) {
        for (int x = 30; x < 50; ++x) {
            // The patch covers columns 30..49 and rows 10..21. Its rim is half transparent, so a
            // clip that cuts one pixel too far changes the blended result.
            const bool edge = x == 30 || x == 49 || y == 10 || y == 21;
            uint8_t* p = &rgba[size_t(y * 64 + x) * 4];
            p[0] = edge ? 60 : 200;
            p[1] = edge ? 20 : 90;
            p[2] = edge ? 10 : 30;
            p[3] = edge ? 100 : 255;
        }
    }
    eng::Texture* picture = eng::Texture::createWithPixels(64, 64, rgba);
    const eng::Texture::PixelBounds bounds = picture->visibleBounds();
    EXPECT_EQ(bounds.left, 30);
    EXPECT_EQ(bounds.top, 10);
    // Right and bottom are exclusive: the last visible column is 49 and the last row 21, giving 50
    // and 22.
    EXPECT_EQ(bounds.right, 50);
    EXPECT_EQ(bounds.bottom, 22);
    struct Case {
        const char* what;
        std::function<void(Sprite& sprite)> place;
    };
    // The placements put the edges of the visible part in awkward spots. Shrunk to 0.3, the 20 x
    // 12 patch becomes 6 x 3.6 pixels; at (942, 624) the 64 x 64 sprite spans 910..974 by 592..656
    // and passes the 960 x 640 view on two sides.
    const Case cases[] = {
        {"as it is", [](Sprite&) {}},
        {"turned", [](Sprite& s) { s.setRotation(33); }},
        {"scaled up and turned",
         [](Sprite& s) {
             s.setScale(3.7f, 2.2f);
             s.setRotation(-71);
         }},
        {"flipped both ways",
         [](Sprite& s) {
             s.setFlippedX(true);
             s.setFlippedY(true);
         }},
        {"a part of the picture",
         [](Sprite& s) {
             // Columns 36..63 and rows 0..39 cut through the patch, leaving 14 x 12 of it (columns
             // 36..49), so the bounds have to be combined with the texture rectangle.
             s.setTextureRect({{36, 0}, {28, 40}});
         }},
        {"half off the view", [](Sprite& s) { s.setPosition(942, 624); }},
        {"shrunk", [](Sprite& s) { s.setScale(0.3f); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> frames[2];
        // The flag also serves as the index below: frames[0] is the reference without clipping,
        // frames[1] the clipped frame.
        for (bool clips : {false, true}) {
            eng::Renderer::setClipsTransparentMargins(clips);
            eng::Node* root = eng::Node::create();
            Sprite* below = Sprite::create();
            // A translucent grey backdrop, scaled from 2 x 2 by 480 and 320 to fill 960 x 640.
            // Over it, both missing and wrongly blended pixels of the sprite differ from the
            // reference.
            below->setTexture(eng::Texture::createWithPixels(2, 2, std::vector<uint8_t>(16, 90)));
            below->setAnchorPoint({0, 0});
            below->setScale(480, 320);
            Sprite* sprite = Sprite::createWithTexture(picture);
            sprite->setPosition(400, 300);
            c.place(*sprite);
            root->addChild(below);
            root->addChild(sprite);
            std::vector<eng::Renderer::Batch> batches;
            renderer->recordBatches(&batches);
            renderer->renderFrame(root, 0);
            renderer->recordBatches(nullptr);
            ASSERT_EQ(batches.size(), 3u) << c.what;
            const std::array<int, 4> whole{0, 0, 960, 640};
            // The sprite's batch follows the backdrop's. Its scissor is the whole view with
            // clipping off and something else with it on; without this check the frames could
            // match simply because clipping never happened.
            EXPECT_EQ(batches[2].scissor != whole, clips) << c.what;
            frames[clips] = renderer->readFrame();
        }
        EXPECT_TRUE(frames[0] == frames[1]) << c.what;
    }
    eng::Renderer::setClipsTransparentMargins(true);
}

}  // namespace
