#pragma once
// Real pixels for the renderer's tests: one headless GL context for the whole test binary
// (creating a context costs far more than a test), a 960 x 640 frame, and pictures written
// into a fresh asset folder per test.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "eng/capture.h"
#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/gl_context.h"
#include "eng/renderer.h"
#include "eng/texture_cache.h"
#include "engine/temp_folder.h"

namespace render_testing {

inline constexpr eng::Color4B kBlack{0, 0, 0, 255};

inline eng::HeadlessGLContext* sharedContext() {
    static std::unique_ptr<eng::HeadlessGLContext> context =
        eng::HeadlessGLContext::create(960, 640);
    return context.get();
}

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(sharedContext(), nullptr) << "no headless EGL context";
        sharedContext()->makeCurrent();
        renderer = std::make_unique<eng::Renderer>();
        renderer->setFrameTarget(sharedContext()->framebuffer(), 960, 640);
        eng::FileUtils::reset();
        eng::FileUtils::instance().setAssetRoot(assets.path());
        eng::TextureCache::instance().removeAll();
    }

    void TearDown() override {
        // Every GL call the test made was valid.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // The test's objects go now, while the context they may hold GL names of is current.
        eng::AutoreleasePool::drain();
        eng::TextureCache::instance().removeAll();
        eng::FileUtils::reset();
    }

    // A picture of one colour (straight alpha), written as a PNG into the asset folder.
    std::string writePicture(const std::string& name, int width, int height, eng::Color4B color) {
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            const unsigned a = color.a;
            rgba[i] = uint8_t(color.r * a / 255);
            rgba[i + 1] = uint8_t(color.g * a / 255);
            rgba[i + 2] = uint8_t(color.b * a / 255);
            rgba[i + 3] = color.a;
        }
        const std::string path = assets / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(eng::writePng(path, width, height, rgba.data()));
        return path;
    }

    // The frame's pixel at design point (x, y): the frame is the design size.
    eng::Color4B pixel(int x, int y) const {
        uint8_t p[4] = {};
        renderer->readPixels(x, y, 1, 1, p);
        return {p[0], p[1], p[2], p[3]};
    }

    testing_support::TempFolder assets;
    std::unique_ptr<eng::Renderer> renderer;
};

}  // namespace render_testing

namespace eng {
inline std::ostream& operator<<(std::ostream& out, const Color4B& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a)
               << ")";
}
}  // namespace eng
