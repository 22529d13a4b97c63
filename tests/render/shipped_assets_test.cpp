// The renderer reads what the asset tools generate: every particle file loads, and the shaders
// the pixel hit test and the blur use compile and do what their uniforms say.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "eng/particle_system.h"
#include "eng/render_texture.h"
#include "eng/shader_program.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "render_fixture.h"
#include "support/generated_assets.h"

namespace {

// Swaps the render fixture's files for the generated asset tree, so the names below are looked up
// there.
class ShippedAssetsTest : public render_testing::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Comes after the base set-up, so whatever that arranges, the choice of the generated
        // assets is made last.
        testing_support::useGeneratedAssets();
    }
};

TEST_F(ShippedAssetsTest, EveryParticleFileLoadsWithItsPicture) {
    // Counted because a loop over a directory without particle files would check nothing and still
    // pass; the last line turns that into a failure.
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QM_ASSET_DIR)) {
        if (entry.path().extension() != ".plist")
            continue;
        ++files;
        // The loader takes names relative to the asset directory, and generic_string() gives
        // forward slashes on every platform.
        const std::string name =
            std::filesystem::relative(entry.path(), QM_ASSET_DIR).generic_string();
        eng::ParticleDef def;
        // Loaded on its own first, so that a bad file is told apart from a bad picture and
        // def.texture can be named in the message below.
        EXPECT_TRUE(eng::ParticleSystem::loadDef(name, def)) << name;
        eng::ParticleSystem* emitter = eng::ParticleSystem::create(name);
        EXPECT_NE(emitter->texture(), nullptr) << name << " " << def.texture;
        // A tenth of a second must already bring out a particle, so a file that loads but emits
        // nothing fails here.
        emitter->update(0.1f);
        EXPECT_GT(emitter->emittedCount(), 0u) << name;
    }
    EXPECT_GT(files, 0u);
}

// The scenes' explosion bursts from one point: its first frames must not wash the middle out
// into white, which the photos of the scenes would keep.
TEST_F(ShippedAssetsTest, TheExplosionLeavesNoWhiteBlobInTheMiddle) {
    eng::ParticleSystem* explosion = eng::ParticleSystem::create("particles/explosion.plist");
    explosion->setPosition(64, 64);
    eng::RenderTexture* target = eng::RenderTexture::create(128, 128);
    for (int frame = 1; frame <= 6; ++frame) {
        explosion->update(1.0f / 30);
        target->beginWithClear(*renderer, {90, 60, 120, 255});
        explosion->visit(*renderer, eng::AffineTransform::identity());
        target->end();
        renderer->render();
        const eng::Color4B middle = target->pixelAt(64, 64);
        EXPECT_LT(std::min({middle.r, middle.g, middle.b}), 200)
            << "frame " << frame << ": " << int(middle.r) << "," << int(middle.g) << ","
            << int(middle.b);
    }
}

TEST_F(ShippedAssetsTest, SolidColourShaderPaintsRedAndBlueKeepingAlpha) {
    eng::ShaderProgram* solid = eng::ShaderProgram::createFromFiles("shader/SolidColorShader.vsh",
                                                                    "shader/SolidColorShader.fsh");
    ASSERT_TRUE(solid->build());
    // A green picture, opaque on the left half and transparent on the right.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Green equals alpha, so the transparent half is zero in all four channels, as
            // premultiplied pixels are.
            const uint8_t a = x < 4 ? 255 : 0;
            rgba.insert(rgba.end(), {0, a, 0, a});
        }
    }
    eng::Sprite* sprite =
        eng::Sprite::createWithTexture(eng::Texture::createWithPixels(8, 4, std::move(rgba)));
    // Anchored at its corner, the 8 x 4 sprite covers x 10..18 and y 10..14: (11, 11) falls in the
    // opaque half and (16, 11) in the transparent one.
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(10, 10);
    sprite->setProgram(solid);
    sprite->setBlendFunc(eng::BlendFunc::additive());
    eng::RenderTexture* target = eng::RenderTexture::create(64, 64);
    solid->setUniform("u_color_red", 255);
    solid->setUniform("u_color_blue", 0);
    target->beginWithClear(*renderer, {0, 0, 0, 0});
    sprite->visit(*renderer, eng::AffineTransform::identity());
    target->end();
    renderer->render();
    EXPECT_EQ(target->pixelAt(11, 11), eng::Color4B(255, 0, 0, 255));
    EXPECT_EQ(target->pixelAt(16, 11), eng::Color4B(0, 0, 0, 0));
    // Drawn again additively in blue over the red: where both draw, red and blue.
    solid->setUniform("u_color_red", 0);
    solid->setUniform("u_color_blue", 255);
    // Begins without a clear, so the red stays: (255, 0, 0) plus (0, 0, 255) gives (255, 0, 255),
    // and alpha stops at 255.
    target->begin(*renderer);
    sprite->visit(*renderer, eng::AffineTransform::identity());
    target->end();
    renderer->render();
    EXPECT_EQ(target->pixelAt(11, 11), eng::Color4B(255, 0, 255, 255));
}

TEST_F(ShippedAssetsTest, BlurFragmentShaderBuildsOnTheStandardVertexShader) {
    // Read as text because the fragment is paired with the engine's own vertex source rather than
    // with a second file.
    const std::string fragment = eng::FileUtils::instance().readText("Shaders/Blur.fsh");
    ASSERT_FALSE(fragment.empty());
    eng::ShaderProgram* blur = eng::ShaderProgram::createFromSources(
        eng::ShaderProgram::standardVertexSource(), fragment, "Shaders/Blur.fsh");
    // Building is all that is asked here; no picture is drawn through the blur.
    EXPECT_TRUE(blur->build());
}

}  // namespace
