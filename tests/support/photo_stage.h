#pragma once
// What a screen with a camera needs in a test: a headless GL frame target, so that the screen
// capture writes a real picture, and the desktop Java side, so that "savePhoto" copies it into
// a gallery folder of the test's own.

#include <memory>
#include <string>

#include "bridge/JavaSide.h"
#include "eng/director.h"
#include "eng/gl_context.h"
#include "eng/renderer.h"
#include "support/java_stage.h"

namespace testing_support {

class PhotoStage {
  public:
    // False when the machine has no headless EGL context or no Java side.
    bool begin(const std::string& galleryFolder, const std::string& writableFolder) {
        eng::HeadlessGLContext* context = sharedContext();
        if (context == nullptr || !javaSideStarted()) {
            return false;
        }
        context->makeCurrent();
        renderer_ = std::make_unique<eng::Renderer>();
        renderer_->setFrameTarget(context->framebuffer(), 960, 640);
        eng::Director::instance().setRenderer(renderer_.get());
        JavaSideDef def;
        def.galleryFolder = galleryFolder;
        def.writableFolder = writableFolder;
        JavaSide::configure(def);
        return true;
    }
    // After the director has been reset.
    void end() { renderer_.reset(); }
    eng::Renderer& renderer() { return *renderer_; }

  private:
    static eng::HeadlessGLContext* sharedContext() {
        static std::unique_ptr<eng::HeadlessGLContext> context =
            eng::HeadlessGLContext::create(960, 640);
        return context.get();
    }

    std::unique_ptr<eng::Renderer> renderer_;
};

}  // namespace testing_support
