/*
 * Draws without a window: it makes an OpenGL ES 2 context on EGL's surfaceless platform and
 * renders into its own framebuffer, backed by one RGBA8 colour renderbuffer. Creation runs through
 * display, API, config and context, then makes the context current and builds the buffers; a
 * failure is logged and yields null. Resizing replaces the buffers under the same context, and its
 * GL calls act on whichever context is current on the calling thread.
 */
#include "eng/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "eng/log.h"

namespace eng {

std::unique_ptr<HeadlessGLContext> HeadlessGLContext::create(int width, int height) {
    if (width <= 0 || height <= 0) {
        logf("gl: headless context size %dx%d is not positive", width, height);
        return nullptr;
    }
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        logf("gl: no EGL surfaceless display (error 0x%x)", eglGetError());
        return nullptr;
    }
    if (!eglInitialize(display, nullptr, nullptr)) {
        logf("gl: eglInitialize failed (error 0x%x)", eglGetError());
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        logf("gl: OpenGL ES is not available through EGL (error 0x%x)", eglGetError());
        return nullptr;
    }
    // The surface type is 0 because its default would filter for configs that support windows, and
    // no surface is made here.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    eglChooseConfig(display, configAttributes, &config, 1, &configCount);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // Surfaceless drawing needs no config; Mesa accepts none when it offers no matching one.
    EGLContext context = eglCreateContext(display, configCount > 0 ? config : EGL_NO_CONFIG_KHR,
                                          EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        logf("gl: eglCreateContext for OpenGL ES 2 failed (error 0x%x)", eglGetError());
        return nullptr;
    }
    std::unique_ptr<HeadlessGLContext> result(new HeadlessGLContext());
    // The handles are stored before the next steps that can fail, so that returning null below
    // lets the destructor release the context.
    result->display_ = display;
    result->context_ = context;
    if (!result->makeCurrent() || !result->createBuffers(width, height))
        return nullptr;
    return result;
}

HeadlessGLContext::~HeadlessGLContext() {
    if (context_ == nullptr)
        return;
    // Buffer names belong to a context, so this one has to be current or the deletes would hit
    // another context's objects.
    if (makeCurrent())
        destroyBuffers();
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
}

bool HeadlessGLContext::makeCurrent() {
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
        logf("gl: eglMakeCurrent failed (error 0x%x)", eglGetError());
        return false;
    }
    return true;
}

bool HeadlessGLContext::resize(int width, int height) {
    if (width <= 0 || height <= 0) {
        logf("gl: headless context size %dx%d is not positive", width, height);
        return false;
    }
    if (width == width_ && height == height_)
        return true;
    // If the rebuild fails, both sizes stay 0, which no accepted size equals, so a repeated call
    // tries again instead of returning early.
    destroyBuffers();
    return createBuffers(width, height);
}

bool HeadlessGLContext::createBuffers(int width, int height) {
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logf("gl: headless framebuffer %dx%d is incomplete (status 0x%x)", width, height, status);
        destroyBuffers();
        return false;
    }
    // The size is recorded only once the framebuffer is complete. GL does not fit the viewport to
    // a new framebuffer, so it is set here.
    width_ = width;
    height_ = height;
    glViewport(0, 0, width, height);
    return true;
}

void HeadlessGLContext::destroyBuffers() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (framebuffer_ != 0)
        glDeleteFramebuffers(1, &framebuffer_);
    if (colorBuffer_ != 0)
        glDeleteRenderbuffers(1, &colorBuffer_);
    framebuffer_ = colorBuffer_ = 0;
    width_ = height_ = 0;
}

}  // namespace eng
