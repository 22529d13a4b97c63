#pragma once
// The page's canvas as the game's window: a WebGL 1 context (OpenGL ES 2 to the engine) drawing
// into the canvas's own framebuffer. The page stretches the canvas over the whole window; its
// pixels are either a fixed size (a scripted run: the --screen size) or follow the window's.

#include <memory>

#include "eng/gl_context.h"
#include "eng/math.h"

namespace web {

class CanvasView final : public eng::GLContext {
  public:
    static constexpr const char* kSelector = "#canvas";

    // Null, after a log line, when the page gives no WebGL context.
    static std::unique_ptr<CanvasView> open(int width, int height, bool followWindow);
    ~CanvasView() override;

    bool makeCurrent() override;
    uint32_t framebuffer() const override { return 0; }
    int width() const override { return width_; }
    int height() const override { return height_; }

    bool followsWindow() const { return followWindow_; }
    // Makes the canvas's pixels match its size on the page; true when they changed.
    bool fitWindow();
    // A point of the canvas element in CSS pixels to frame pixels (origin top left).
    eng::Vec2 toFramePixels(double cssX, double cssY) const;

  private:
    CanvasView() = default;

    int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    int width_ = 0;
    int height_ = 0;
    bool followWindow_ = false;
};

}  // namespace web
