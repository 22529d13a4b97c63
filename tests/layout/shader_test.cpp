// The shader files of the asset tree compile and link as the renderer builds them.

#include <gtest/gtest.h>

#include "eng/file_utils.h"
#include "eng/gl_context.h"
#include "eng/ref.h"
#include "eng/shader_program.h"

namespace {

TEST(AssetShaderTest, ShaderFilesBuildIntoPrograms) {
    auto context = eng::HeadlessGLContext::create(16, 16);
    ASSERT_NE(context, nullptr) << "no headless EGL context";
    context->makeCurrent();
    eng::FileUtils::reset();
    eng::FileUtils::instance().setAssetRoot(QM_ASSET_DIR);

    eng::ShaderProgram* solid = eng::ShaderProgram::createFromFiles("shader/SolidColorShader.vsh",
                                                                    "shader/SolidColorShader.fsh");
    solid->retain();
    solid->setUniform("u_color_red", 255);
    solid->setUniform("u_color_blue", 0);
    EXPECT_TRUE(solid->build()) << solid->label();

    // The blur replaces only the fragment stage of the standard textured program.
    std::string blurSource = eng::FileUtils::instance().readText("Shaders/Blur.fsh");
    ASSERT_FALSE(blurSource.empty());
    eng::ShaderProgram* blur = eng::ShaderProgram::createFromSources(
        eng::ShaderProgram::standardVertexSource(), blurSource, "Shaders/Blur.fsh");
    blur->retain();
    blur->setUniform("resolution", eng::Vec2(64, 64));
    blur->setUniform("blurRadius", 10.0f);
    blur->setUniform("sampleNum", 7.0f);
    EXPECT_TRUE(blur->build()) << blur->label();

    solid->release();
    blur->release();
    // No frame is stepped here, so nothing else drains the pool that holds the factories'
    // references; the programs go while their context is still current.
    eng::AutoreleasePool::drain();
    eng::FileUtils::reset();
}

}  // namespace
