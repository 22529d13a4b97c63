#include "canvas_view.h"

#include <emscripten/html5.h>

#include <cmath>

#include "eng/log.h"

namespace web {

std::unique_ptr<CanvasView> CanvasView::open(int width, int height, bool followWindow) {
    std::unique_ptr<CanvasView> view(new CanvasView());
    view->followWindow_ = followWindow;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    // The game's drawing tests neither depth nor stencil: buffers for them would only be
    // cleared every frame.
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_TRUE;
    // A drawn frame covers the whole canvas, and the shots and captures read it in the task that
    // drew it, before the browser takes it: the browser need not keep a copy for the next frame.
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(kSelector, &attributes);
    if (context <= 0) {
        eng::logf("gl: no WebGL context on the page (error %d)", static_cast<int>(context));
        return nullptr;
    }
    view->context_ = static_cast<int>(context);
    if (followWindow) {
        view->fitWindow();
    } else {
        emscripten_set_canvas_element_size(kSelector, width, height);
        view->width_ = width;
        view->height_ = height;
    }
    if (!view->makeCurrent())
        return nullptr;
    return view;
}

// The handle is still 0 when no context was created, and then there is nothing to destroy.
CanvasView::~CanvasView() {
    if (context_ > 0)
        emscripten_webgl_destroy_context(context_);
}

bool CanvasView::makeCurrent() {
    return emscripten_webgl_make_context_current(context_) == EMSCRIPTEN_RESULT_SUCCESS;
}

bool CanvasView::fitWindow() {
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    emscripten_get_element_css_size(kSelector, &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    // A canvas of 400 CSS pixels at a ratio of 1.5 gets 600 real ones. The lower limit of 1 keeps
    // a collapsed canvas from giving a zero size.
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    // Setting a canvas's size clears it even when the size is the same, so an unchanged size
    // returns early.
    if (width == width_ && height == height_)
        return false;
    emscripten_set_canvas_element_size(kSelector, width, height);
    width_ = width;
    height_ = height;
    return true;
}

eng::Vec2 CanvasView::toFramePixels(double cssX, double cssY) const {
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    emscripten_get_element_css_size(kSelector, &cssWidth, &cssHeight);
    // Without a size on the page there is no scale to divide by, so the point is returned
    // unscaled. Otherwise, 960 pixels shown across 480 CSS pixels turn x = 100 into 200.
    if (cssWidth <= 0.0 || cssHeight <= 0.0)
        return {static_cast<float>(cssX), static_cast<float>(cssY)};
    return {static_cast<float>(cssX * width_ / cssWidth),
            static_cast<float>(cssY * height_ / cssHeight)};
}

}  // namespace web
