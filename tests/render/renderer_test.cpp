/*
 * Drives the renderer directly, without the director: tests queue quads, custom commands and
 * render-target passes, then draw them with render, or with renderFrame, which clears first and
 * can apply a fade. Results are judged by pixels read back, by the statistics of the last draw, or
 * by recorded batches. Queue order and z-order matter throughout, since they decide what covers
 * what and which quads share a draw call. Some tests turn an optimisation off and on through
 * static renderer switches and compare whole frames; they must leave the switch on for the tests
 * that follow.
 */
#include "eng/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eng/event_sink.h"
#include "eng/render_texture.h"
#include "eng/shader_program.h"
#include "eng/texture.h"
#include "render_fixture.h"

namespace {

using eng::BlendFunc;
using eng::Color4B;
using eng::Quad;
using eng::QuadMaterial;

// An axis-aligned quad in design units with a premultiplied colour.
Quad solidQuad(float x, float y, float w, float h, Color4B c) {
    // Corners go bottom left, bottom right, top left, top right, with y pointing up. The texture's
    // v runs the other way, 0 at the top edge, so a loaded picture, whose first row is its top,
    // stands upright.
    return {{{x, y}, c, {0, 1}},
            {{x + w, y}, c, {1, 1}},
            {{x, y + h}, c, {0, 0}},
            {{x + w, y + h}, c, {1, 0}}};
}

// At full alpha, premultiplied and straight colours are the same, so these serve both as quad
// colours and as expected pixels.
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
using render_testing::kBlack;

class RendererTest : public render_testing::RenderTest {};

TEST_F(RendererTest, DesignAreaIsStretchedOntoTheFrame) {
    // A 480 x 320 frame: every design unit is half a pixel in both directions.
    renderer->setFrameTarget(render_testing::sharedContext()->framebuffer(), 480, 320);
    // Halved, the quad covers frame pixels 300 to 350 across and 200 to 250 up. The probes lie
    // just inside and just outside those edges.
    Quad quad = solidQuad(600, 400, 100, 100, kRed);
    renderer->addQuads({}, 0, &quad, 1);
    renderer->renderFrame(nullptr, 0);
    // With the smaller frame, pixel takes frame pixels, which are no longer equal to design
    // points.
    EXPECT_EQ(pixel(301, 201), kRed);
    EXPECT_EQ(pixel(349, 249), kRed);
    EXPECT_EQ(pixel(298, 225), kBlack);
    EXPECT_EQ(pixel(352, 225), kBlack);
    EXPECT_EQ(pixel(325, 252), kBlack);
}

TEST_F(RendererTest, EachFrameDrawsItsOwnQuads) {
    // The second round draws elsewhere, so the black pixel checked at the end shows both that the
    // queue was emptied and that the frame was cleared.
    for (float x : {100.0f, 500.0f}) {
        const Quad quad = solidQuad(x, 100, 10, 10, kRed);
        renderer->addQuads({}, 0, &quad, 1);
        renderer->renderFrame(nullptr, 0);
        EXPECT_EQ(pixel(int(x) + 5, 105), kRed) << x;
    }
    EXPECT_EQ(pixel(105, 105), kBlack);
}

TEST_F(RendererTest, GlobalZOrderFirstThenQueueOrder) {
    renderer->renderFrame(nullptr, 0);  // clears to black
    const Quad a = solidQuad(100, 100, 50, 50, kRed);
    const Quad b = solidQuad(100, 100, 50, 50, kGreen);
    const Quad c = solidQuad(100, 100, 50, 50, kBlue);
    // c is queued last but sorts first; a and b share a z-order and keep their order.
    renderer->addQuads({}, 1, &a, 1);
    renderer->addQuads({}, 1, &b, 1);
    // Drawn in the order blue, red, green, so green is on top. Plain queue order would leave blue
    // there, and a sort that swaps equal z-orders would leave red.
    renderer->addQuads({}, -1, &c, 1);
    renderer->render();
    EXPECT_EQ(pixel(120, 120), kGreen);
}

TEST_F(RendererTest, FrameClearsAndFadeDarkensEverything) {
    renderer->setClearColor({1, 1, 1, 1});
    // White under a fade of 0.5 gives 127.5, hence 127 with a tolerance of 1. The fade must darken
    // the colour but keep the frame's alpha at 255.
    renderer->renderFrame(nullptr, 0.5f);
    const Color4B p = pixel(10, 10);
    EXPECT_NEAR(p.r, 127, 1);
    EXPECT_NEAR(p.g, 127, 1);
    EXPECT_EQ(p.a, 255);
}

TEST_F(RendererTest, ConsecutiveQuadsSharingStateAreOneDrawCall) {
    // The two textures hold the same pixel but are separate objects; batches are split by which
    // texture is used, not by what it looks like.
    eng::Texture* first = eng::Texture::createWithPixels(1, 1, {255, 255, 255, 255});
    eng::Texture* second = eng::Texture::createWithPixels(1, 1, {255, 255, 255, 255});
    const Quad q = solidQuad(0, 0, 10, 10, kRed);
    struct Case {
        std::string name;
        std::vector<eng::Texture*> textures;
        size_t drawCalls;
    };
    // Only neighbours may merge: alternating textures need four draws although two are in use,
    // because gathering them by texture would change the drawing order.
    const std::vector<Case> cases = {
        {"same texture", {first, first, first, first}, 1},
        {"alternating", {first, second, first, second}, 4},
        {"runs", {first, first, second, second}, 2},
    };
    for (const Case& c : cases) {
        for (eng::Texture* t : c.textures)
            renderer->addQuads({t}, 0, &q, 1);
        // Drawing after each case empties the queue, so the statistics belong to that case alone.
        renderer->render();
        EXPECT_EQ(renderer->lastStats().drawCalls, c.drawCalls) << c.name;
        EXPECT_EQ(renderer->lastStats().quads, c.textures.size()) << c.name;
    }
    // A different blend or a custom command in between also ends a batch.
    renderer->addQuads({first}, 0, &q, 1);
    renderer->addQuads({first, nullptr, BlendFunc::additive()}, 0, &q, 1);
    // The quads before and after this command share their state, and yet the command splits them:
    // one normal draw plus two additive ones make 3. The command itself isn't counted.
    renderer->addCustom(0, [] {});
    renderer->addQuads({first, nullptr, BlendFunc::additive()}, 0, &q, 1);
    renderer->render();
    EXPECT_EQ(renderer->lastStats().drawCalls, 3u);
}

TEST_F(RendererTest, AdditiveBlendingAddsColours) {
    // The additive quad adds to whatever is already there, so the expected colours hold only on a
    // frame cleared to black.
    renderer->renderFrame(nullptr, 0);
    const Quad red = solidQuad(200, 200, 40, 40, kRed);
    const Quad green = solidQuad(220, 200, 40, 40, kGreen);
    renderer->addQuads({}, 0, &red, 1);
    renderer->addQuads({nullptr, nullptr, BlendFunc::additive()}, 0, &green, 1);
    renderer->render();
    EXPECT_EQ(pixel(210, 210), kRed);
    // The quads overlap from x 220 to 240. There red and green add up to yellow, and the alpha sum
    // of 510 is held at 255.
    EXPECT_EQ(pixel(230, 210), Color4B(255, 255, 0, 255));
    EXPECT_EQ(pixel(250, 210), kGreen);
}

TEST_F(RendererTest, CustomCommandRunsAtItsPlaceInTheOrder) {
    Color4B seen;
    const Quad red = solidQuad(300, 300, 20, 20, kRed);
    const Quad green = solidQuad(300, 300, 20, 20, kGreen);
    renderer->addQuads({}, 0, &red, 1);
    // Runs inside renderFrame, so the red quad must have been sent to GL by then, and the green
    // one not yet. The captured locals are still alive at that time.
    renderer->addCustom(0, [&] {
        uint8_t p[4];
        renderer->readPixels(310, 310, 1, 1, p);
        seen = {p[0], p[1], p[2], p[3]};
    });
    renderer->addQuads({}, 0, &green, 1);
    renderer->renderFrame(nullptr, 0);
    EXPECT_EQ(seen, kRed);
    EXPECT_EQ(pixel(310, 310), kGreen);
}

TEST_F(RendererTest, RenderTargetReadsBackWhatWasDrawn) {
    eng::RenderTexture* target = eng::RenderTexture::create(64, 32);
    ASSERT_NE(target, nullptr);
    // Quads queued between beginWithClear and end go to the target and not to the frame. The
    // drawing happens in render, so the pixels can be read only after it.
    target->beginWithClear(*renderer, {0, 0, 0, 0});
    const Quad quad = solidQuad(10, 5, 20, 10, kBlue);
    renderer->addQuads({}, 0, &quad, 1);
    target->end();
    renderer->render();
    EXPECT_EQ(target->pixelAt(15, 8), kBlue);
    EXPECT_EQ(target->pixelAt(40, 8), Color4B(0, 0, 0, 0));
    // Two pixels across the quad's left edge at x 10: the one at 9 is still the transparent clear,
    // the one at 10 is blue.
    const std::vector<uint8_t> block = target->readPixels(9, 5, 2, 1);
    EXPECT_EQ(block, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 255, 255}));
    // The frame itself was not touched by the target's drawing.
    EXPECT_NE(pixel(15, 8), kBlue);
}

TEST_F(RendererTest, ColorMaskWritesOnlyTheChosenChannels) {
    eng::RenderTexture* target = eng::RenderTexture::create(16, 16);
    // The clear leaves blue at 255 and the other channels at 0, so a channel that the mask
    // protects can be told from one written by the white quad.
    target->beginWithClear(*renderer, {0, 0, 1, 0});
    renderer->setColorMask({true, false, false, true});
    const Quad white = solidQuad(0, 0, 16, 16, {255, 255, 255, 255});
    renderer->addQuads({}, 0, &white, 1);
    target->end();
    renderer->render();
    // The mask is put back after render, so it holds through both the queueing and the drawing of
    // the quad.
    renderer->setColorMask(eng::ColorMask::all());
    // Red and alpha written; green kept from the clear (0) and blue kept (255).
    EXPECT_EQ(target->pixelAt(8, 8), Color4B(255, 0, 255, 255));
}

TEST_F(RendererTest, ProgramFromFilesTakesAnIntegerUniform) {
    // The sources are written as asset files because createFromFiles takes names in the asset
    // folder, which the fixture makes fresh for each test.
    assets.write("shader/Solid.vsh", eng::ShaderProgram::standardVertexSource());
    assets.write("shader/Solid.fsh", R"(
uniform sampler2D u_texture;
uniform int u_red;
uniform int u_blue;
varying vec2 v_texCoord;
void main() {
    float alpha = texture2D(u_texture, v_texCoord).a;
    gl_FragColor = vec4(float(u_red) / 255.0, 0.0, float(u_blue) / 255.0, 1.0) * alpha;
}
)");
    eng::ShaderProgram* program =
        eng::ShaderProgram::createFromFiles("shader/Solid.vsh", "shader/Solid.fsh");
    ASSERT_FALSE(program->isBroken());
    // The fragment shader ignores the quad's colour, so any green in the result would mean that
    // another program drew it.
    const Quad quad = solidQuad(400, 400, 10, 10, kGreen);
    // Two rounds with swapped values: a uniform kept from the first frame would leave the second
    // one red.
    for (const auto& [red, blue] : {std::pair{255, 0}, std::pair{0, 255}}) {
        program->setUniform("u_red", red);
        program->setUniform("u_blue", blue);
        renderer->addQuads({nullptr, program}, 0, &quad, 1);
        renderer->renderFrame(nullptr, 0);
        EXPECT_EQ(pixel(405, 405), Color4B(uint8_t(red), 0, uint8_t(blue), 255));
    }
}

TEST_F(RendererTest, ShaderErrorsNameTheFileAndFallBackToTheStandardProgram) {
    assets.write("bad.vsh", eng::ShaderProgram::standardVertexSource());
    assets.write("bad.fsh", "void main() { gl_FragColor = undefinedThing; }\n");
    // The recorder is made before the program, so log events from loading as well as from building
    // are caught.
    eng::EventRecorder events;
    eng::ShaderProgram* program = eng::ShaderProgram::createFromFiles("bad.vsh", "bad.fsh");
    // The fragment source uses an undeclared name, so compiling fails and build has to report it.
    EXPECT_FALSE(program->build());
    bool named = false;
    for (const eng::Event& e : events.named("log")) {
        named = named || e.text("text").find("bad.fsh") != std::string::npos;
    }
    EXPECT_TRUE(named);
    const Quad quad = solidQuad(400, 400, 10, 10, kGreen);
    // Drawing with the failed program must still work: the standard program stands in and shows
    // the quad's own green.
    renderer->addQuads({nullptr, program}, 0, &quad, 1);
    renderer->renderFrame(nullptr, 0);
    EXPECT_EQ(pixel(405, 405), kGreen);
}

TEST_F(RendererTest, MissingShaderFileIsReported) {
    eng::EventRecorder events;
    eng::ShaderProgram* program = eng::ShaderProgram::createFromFiles("none.vsh", "none.fsh");
    // Missing files give a program object marked as broken, not a null pointer, so the caller can
    // test isBroken. Each of the two files gets its own event, the vertex shader first.
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->isBroken());
    const auto missing = events.named("missing");
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].text("file"), "none.vsh");
    EXPECT_EQ(missing[1].text("file"), "none.fsh");
}

TEST_F(RendererTest, TexturesComeBackAfterTheContextIsReplaced) {
    eng::Texture* texture = eng::Texture::createWithPixels(1, 1, {0, 0, 255, 255});
    // The test holds its own reference while it changes contexts, and gives it back at the end.
    texture->retain();
    const Quad quad = solidQuad(0, 0, 10, 10, {255, 255, 255, 255});
    renderer->addQuads({texture}, 0, &quad, 1);
    renderer->renderFrame(nullptr, 0);
    // A name other than 0 shows that the texture was really uploaded in the first context before
    // that one is replaced.
    const uint32_t before = texture->glName();
    EXPECT_NE(before, 0u);
    {
        auto other = eng::HeadlessGLContext::create(32, 32);
        ASSERT_NE(other, nullptr);
        other->makeCurrent();
        // Frame and design size both become 32 x 32, so one design unit stays one pixel and the
        // point (2, 2) lies inside the 10 x 10 quad.
        renderer->setFrameTarget(other->framebuffer(), 32, 32);
        renderer->setDesignSize({32, 32});
        renderer->addQuads({texture}, 0, &quad, 1);
        renderer->renderFrame(nullptr, 0);
        // Blue can only come from the texture, as the quad is white: its pixels must have been
        // uploaded again into the new context.
        EXPECT_EQ(pixel(2, 2), kBlue);
    }
    // The shared context must be current again before the texture is released and before TearDown
    // checks for GL errors and drops the remaining objects.
    render_testing::sharedContext()->makeCurrent();
    texture->release();
}

}  // namespace

namespace {

class RenderTextureNodeTest : public render_testing::RenderTest {};

TEST_F(RenderTextureNodeTest, ShowsItsContentUpright) {
    eng::RenderTexture* target = eng::RenderTexture::create(20, 20);
    target->beginWithClear(*renderer, {0, 0, 0, 0});
    // Just the upper half is filled, so an upside-down display would swap the two pixels checked
    // at the end.
    const Quad top = solidQuad(0, 10, 20, 10, kRed);
    renderer->addQuads({}, 0, &top, 1);
    target->end();
    renderer->render();
    target->setPosition(100, 100);  // 90..110 both ways
    eng::Node* root = eng::Node::create();
    root->addChild(target);
    // Here the target is drawn as a node of the tree. Its untouched lower half is transparent and
    // lets the black frame through.
    renderer->renderFrame(root, 0);
    EXPECT_EQ(pixel(100, 105), kRed);
    EXPECT_EQ(pixel(100, 95), kBlack);
}

}  // namespace

namespace {

class RendererLimitsTest : public render_testing::RenderTest {};

TEST_F(RendererLimitsTest, LongBatchIsSplitBeyondSixteenBitIndices) {
    // 20,000 quads of one state: more vertices than 16-bit indices reach.
    std::vector<Quad> quads(20000, solidQuad(0, 0, 1, 1, kRed));
    // The last quad differs in place and colour. It lies beyond the reach of one 16-bit batch, so
    // indices that wrapped round would draw an early red quad instead.
    quads.back() = solidQuad(900, 600, 10, 10, kGreen);
    renderer->addQuads({}, 0, quads.data(), quads.size());
    renderer->renderFrame(nullptr, 0);
    // 16-bit indices reach 65,536 vertices, or 16,384 quads of four. 20,000 quads have 80,000
    // vertices and so need two draws.
    EXPECT_EQ(renderer->lastStats().drawCalls, 2u);
    EXPECT_EQ(pixel(905, 605), kGreen);
}

TEST_F(RendererLimitsTest, TargetDrawnInsideAFrameIsReadyForWhatFollowsIt) {
    eng::RenderTexture* target = eng::RenderTexture::create(10, 10);
    const Quad before = solidQuad(0, 0, 5, 5, kBlue);
    renderer->addQuads({}, 0, &before, 1);
    // The pass holds no quads, so its clear to red must be carried out even when nothing is drawn
    // into the target.
    target->beginWithClear(*renderer, {1, 0, 0, 1});
    target->end();
    // A quad showing the target's texture, queued after it in the same frame.
    const Quad shown = solidQuad(200, 200, 10, 10, {255, 255, 255, 255});
    renderer->addQuads({target->texture()}, 0, &shown, 1);
    renderer->renderFrame(nullptr, 0);
    // White times the target's red gives red only if the target was drawn before this quad. The
    // blue pixel below shows that switching to the target and back kept what the frame already
    // had.
    EXPECT_EQ(pixel(205, 205), kRed);
    EXPECT_EQ(pixel(2, 2), kBlue);
}

// A target begun after a scissored draw is cleared whole, and draws whole: the scissor of one
// draw call stays with it.
TEST_F(RendererLimitsTest, TargetClearedAfterAScissoredDrawIsClearedWhole) {
    // A 64 x 64 picture, transparent but for a 4 x 4 block of opaque white at its first rows and
    // columns, which lets the renderer confine the draw to a small scissor.
    std::vector<uint8_t> corner(64 * 64 * 4, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            std::fill_n(&corner[size_t(y * 64 + x) * 4], 4, uint8_t(255));
    }
    eng::Texture* margins = eng::Texture::createWithPixels(64, 64, corner);
    const Quad clipped = solidQuad(100, 100, 64, 64, {255, 255, 255, 255});
    std::vector<eng::Renderer::Batch> batches;
    // Recording starts before the frame is drawn, so the scissor that was really used can be
    // checked afterwards.
    renderer->recordBatches(&batches);
    renderer->addQuads({margins}, 0, &clipped, 1);
    eng::RenderTexture* target = eng::RenderTexture::create(64, 64);
    target->beginWithClear(*renderer, {1, 0, 0, 1});
    target->end();
    const Quad shown = solidQuad(300, 300, 64, 64, {255, 255, 255, 255});
    renderer->addQuads({target->texture()}, 0, &shown, 1);
    renderer->renderFrame(nullptr, 0);
    renderer->recordBatches(nullptr);
    ASSERT_GE(batches.size(), 2u);
    // Batch 0 is the frame's clear and batch 1 the margins picture. A scissor value of 8 for a
    // quad 64 wide proves that a narrow scissor was in force before the target's clear.
    EXPECT_EQ(batches[1].scissor[2], 8) << "the picture's 4 x 4 corner and its reach";
    // These two points lie near opposite corners of the shown target, so a clear cut down by the
    // earlier scissor would miss at least one of them.
    EXPECT_EQ(pixel(302, 302), kRed);
    EXPECT_EQ(pixel(361, 361), kRed);
}

// What can change no pixel is left out; what can is drawn, whatever it looks like: a transparent
// quad under the opaque blend still wipes what is below it.
TEST_F(RendererTest, QuadsThatChangeNoPixelAreLeftOut) {
    constexpr Color4B kNone{0, 0, 0, 0};
    struct Case {
        const char* what;
        Quad quad;
        BlendFunc blend;
        bool skipped;
    };
    // The outside quads touch the view exactly at its edge: one ends at x 0, the other begins at y
    // 640, and neither covers a pixel. The faint quad has an alpha of just 1 of 255 and must still
    // be drawn.
    const Case cases[] = {
        {"transparent", solidQuad(100, 100, 50, 50, kNone), BlendFunc::premultipliedAlpha(), true},
        {"transparent, additive", solidQuad(100, 100, 50, 50, kNone), BlendFunc::additive(), true},
        {"left of the view", solidQuad(-60, 100, 60, 50, kRed), {}, true},
        {"above the view", solidQuad(100, 640, 50, 50, kRed), {}, true},
        {"half in the view", solidQuad(-25, 100, 50, 50, kGreen), {}, false},
        {"transparent, opaque blend", solidQuad(300, 100, 50, 50, kNone), BlendFunc::opaque(),
         false},
        {"faint", solidQuad(100, 100, 50, 50, Color4B{0, 0, 1, 1}), {}, false},
    };
    for (const Case& c : cases) {
        const Quad background = solidQuad(0, 0, 960, 640, kBlue);
        renderer->addQuads({}, 0, &background, 1);
        // The tested quad has the higher z-order, so the blue background lies below it and can't
        // hide it.
        renderer->addQuads({nullptr, nullptr, c.blend}, 1, &c.quad, 1);
        renderer->renderFrame(nullptr, 0);
        EXPECT_EQ(renderer->lastStats().skippedQuads, c.skipped ? 1u : 0u) << c.what;
        // A skipped quad is taken out of the quad count: the background alone gives 1, the
        // background and a drawn quad give 2.
        EXPECT_EQ(renderer->lastStats().quads, c.skipped ? 1u : 2u) << c.what;
        if (c.blend == BlendFunc::opaque()) {
            EXPECT_NE(pixel(325, 125), kBlue) << "the opaque blend wipes what is below";
        }
    }
}

// Quads that an opaque quad over the whole view hides are left out, and the picture is the same;
// a cover that lets anything through hides nothing, nor does a custom command in between.
TEST_F(RendererTest, QuadsHiddenUnderAnOpaqueQuadOverTheViewAreLeftOut) {
    // Two pixels each: both textures start with an opaque blue one, and the second pixel decides
    // whether the whole picture counts as opaque.
    eng::Texture* opaque = eng::Texture::createWithPixels(2, 1, {0, 0, 255, 255, 0, 255, 0, 255});
    eng::Texture* seeThrough = eng::Texture::createWithPixels(2, 1, {0, 0, 255, 255, 0, 0, 0, 0});
    opaque->retain();
    seeThrough->retain();
    ASSERT_TRUE(opaque->isOpaque());
    ASSERT_FALSE(seeThrough->isOpaque());
    struct Case {
        const char* what;
        eng::Texture* texture;
        Color4B colour;
        BlendFunc blend;
        bool customBetween;
        size_t skipped;
    };
    // With a custom command in between, just the quad queued after it may go. The command could
    // read the frame, so what was drawn before it has to be there.
    const Case cases[] = {
        {"opaque picture", opaque, kRed, {}, false, 2},
        {"solid colour, opaque blend", nullptr, kGreen, BlendFunc::opaque(), false, 2},
        {"translucent colour", opaque, Color4B{0, 0, 200, 200}, {}, false, 0},
        {"picture with a hole", seeThrough, kRed, {}, false, 0},
        {"additive", opaque, kRed, BlendFunc::additive(), false, 0},
        {"custom command in between", opaque, kRed, {}, true, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pictures[2];
        for (bool skips : {false, true}) {
            // The switch is static and outlives this test's renderer, which is why it is set back
            // to true after the loop.
            eng::Renderer::setSkipsUnseen(skips);
            const Quad below = solidQuad(100, 100, 200, 200, kRed);
            const Quad also = solidQuad(500, 300, 100, 100, kBlue);
            Quad cover = solidQuad(0, 0, 960, 640, c.colour);
            cover.topLeft.texCoord = {0, 0};
            cover.topRight.texCoord = {1, 0};
            cover.bottomLeft.texCoord = {0, 1};
            cover.bottomRight.texCoord = {1, 1};
            renderer->addQuads({}, 0, &below, 1);
            if (c.customBetween)
                renderer->addCustom(0, [] {});
            renderer->addQuads({}, 0, &also, 1);
            renderer->addQuads({c.texture, nullptr, c.blend}, 1, &cover, 1);
            renderer->renderFrame(nullptr, 0);
            // With skipping off nothing may be left out; with it on, exactly the number of hidden
            // quads that the case names.
            EXPECT_EQ(renderer->lastStats().skippedQuads, skips ? c.skipped : 0u) << c.what;
            pictures[skips] = renderer->readFrame();
        }
        // Leaving quads out must not show, so the two frames are compared byte by byte and not at
        // a few points.
        EXPECT_TRUE(pictures[0] == pictures[1]) << c.what;
    }
    eng::Renderer::setSkipsUnseen(true);
    opaque->release();
    seeThrough->release();
}

// Opaque pictures in opaque colours go with blending off, and the frame is the same to the byte;
// a run that holds one translucent quad keeps blending for all of it, in one draw call.
TEST_F(RendererTest, OpaqueRunsGoWithoutBlendingAndDrawTheSamePixels) {
    eng::Texture* opaque = eng::Texture::createWithPixels(2, 1, {0, 0, 255, 255, 0, 255, 0, 255});
    eng::Texture* seeThrough = eng::Texture::createWithPixels(2, 1, {0, 0, 255, 255, 0, 0, 0, 0});
    opaque->retain();
    seeThrough->retain();
    // Premultiplied, so no colour channel exceeds the alpha of 128.
    const Color4B translucent{0, 0, 100, 128};
    struct Case {
        const char* what;
        eng::Texture* texture;
        Color4B first, second;  // two quads of one run
        BlendFunc blend;
        bool blending;
    };
    // Source-alpha blending with an alpha of 1 keeps the whole source and none of the destination,
    // so blending can be off there too. Additive blending always takes in what is below, so it
    // stays on even for opaque quads.
    const Case cases[] = {
        {"opaque picture", opaque, kRed, kGreen, {}, false},
        {"solid colour", nullptr, kRed, kBlue, {}, false},
        {"source-alpha blend",
         opaque,
         kRed,
         kRed,
         {eng::BlendFactor::SrcAlpha, eng::BlendFactor::OneMinusSrcAlpha},
         false},
        {"one translucent quad in the run", opaque, kRed, translucent, {}, true},
        {"picture with a hole", seeThrough, kRed, kRed, {}, true},
        {"additive", opaque, kRed, kRed, BlendFunc::additive(), true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pictures[2];
        for (bool unblended : {false, true}) {
            eng::Renderer::setOpaqueUnblended(unblended);
            std::vector<eng::Renderer::Batch> batches;
            renderer->recordBatches(&batches);
            // Fills the view with a colour that isn't black, so wrongly dropped blending in the
            // run above it would change the picture.
            const Quad below = solidQuad(0, 0, 960, 640, translucent);
            // The two quads overlap from x 250 to 400 and y 150 to 300, so the order within the
            // run is tested as well.
            const Quad run[2] = {solidQuad(100, 100, 300, 200, c.first),
                                 solidQuad(250, 150, 300, 200, c.second)};
            renderer->addQuads({nullptr, nullptr, BlendFunc::opaque()}, 0, &below, 1);
            renderer->addQuads({c.texture, nullptr, c.blend}, 1, run, 2);
            renderer->renderFrame(nullptr, 0);
            renderer->recordBatches(nullptr);
            // The frame's clear, the quad below and the run make three batches. Index 2 is the
            // run, provided that its two quads were not split.
            ASSERT_EQ(batches.size(), 3u) << c.what;
            // With the switch off the run blends in every case; with it on, only where the case
            // says that blending is needed.
            EXPECT_EQ(batches[2].blending, !unblended || c.blending) << c.what;
            // The clear is recorded as a batch but is not a draw call, hence 2 here against 3
            // batches.
            EXPECT_EQ(renderer->lastStats().drawCalls, 2u) << c.what;
            pictures[unblended] = renderer->readFrame();
        }
        EXPECT_TRUE(pictures[0] == pictures[1]) << c.what;
    }
    eng::Renderer::setOpaqueUnblended(true);
    opaque->release();
    seeThrough->release();
}

// A recorded frame holds the target's clear and then each batch as it was sent, with its quads.
TEST_F(RendererTest, RecordedBatchesAreWhatTheFrameSent) {
    std::vector<eng::Renderer::Batch> batches;
    const Quad red = solidQuad(100, 100, 50, 50, kRed);
    const Quad blue[2] = {solidQuad(300, 100, 50, 50, kBlue), solidQuad(400, 100, 50, 50, kBlue)};
    renderer->recordBatches(&batches);
    renderer->addQuads({}, 0, &red, 1);
    renderer->addQuads({nullptr, nullptr, BlendFunc::additive()}, 1, blue, 2);
    renderer->renderFrame(nullptr, 0);
    // Null ends the recording. The frame drawn after it must add nothing, or the size checked
    // below would exceed 3.
    renderer->recordBatches(nullptr);
    renderer->addQuads({}, 0, &red, 1);
    renderer->renderFrame(nullptr, 0);

    // One clear, then one batch for the red quad and one for the two blue quads, which differ from
    // it in blend and z-order.
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_TRUE(batches[0].clear);
    EXPECT_EQ(batches[0].width, 960);
    EXPECT_FALSE(batches[1].clear);
    EXPECT_EQ(batches[1].quads.size(), 1u);
    EXPECT_EQ(batches[2].quads.size(), 2u);
    EXPECT_EQ(batches[2].blend, BlendFunc::additive());
    EXPECT_TRUE(batches[2].standardProgram);
    // The second blue quad keeps its place within the batch and its design position, with its left
    // edge at 400.
    EXPECT_EQ(batches[2].quads[1].bottomLeft.position.x, 400.0f);
}

}  // namespace
