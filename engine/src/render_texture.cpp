/*
 * Lets a scene draw into a texture and then shows that texture as a node. Drawing is queued, not
 * immediate: a begin call opens an off-screen target on the renderer, what is queued until end()
 * lands in it, and the pixels exist only after the renderer's render() has run. The framebuffer
 * and its texture are made on first need and made again when the GL context generation changes.
 */
#include "eng/render_texture.h"

#include <GLES2/gl2.h>

#include "eng/director.h"
#include "eng/gl_context.h"
#include "eng/log.h"
#include "eng/texture.h"

namespace eng {

RenderTexture* RenderTexture::create(int width, int height) {
    return eng::create<RenderTexture>(width, height);
}

bool RenderTexture::init(int width, int height) {
    if (width <= 0 || height <= 0) {
        logf("render texture: size %dx%d is not positive", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    setContentSize({float(width), float(height)});
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

// GL names belong to the context that made them. After a context change the same numbers may name
// other objects, so they are deleted only while the generation still matches.
RenderTexture::~RenderTexture() {
    if (texture_ != nullptr)
        texture_->release();
    if (builtInContext_ == GLContext::generation() && framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &colorTexture_);
    }
}

bool RenderTexture::ensureBuffers() {
    if (framebuffer_ != 0 && builtInContext_ == GLContext::generation())
        return true;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenTextures(1, &colorTexture_);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter needs mipmaps, which this texture does not have, and OpenGL ES
    // 2 samples sizes that are not powers of two only with edge clamping. Without these settings
    // the texture would read as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Starts transparent, as a fresh target should read.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Puts back the caller's framebuffer, since this can run while another target is bound.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    builtInContext_ = GLContext::generation();
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logf("render texture: %dx%d framebuffer is incomplete (status 0x%x)", width_, height_,
             status);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &colorTexture_);
        framebuffer_ = colorTexture_ = 0;
        return false;
    }
    if (texture_ != nullptr)
        texture_->release();
    texture_ = Texture::createForGpuTexture(colorTexture_, width_, height_);
    texture_->retain();
    return true;
}

void RenderTexture::start(Renderer* renderer, const Color4F* clear) {
    if (begun_ != nullptr) {
        log("render texture: begin while already begun; ignored");
        return;
    }
    if (renderer == nullptr) {
        log("render texture: no renderer attached; nothing is drawn");
        return;
    }
    if (!ensureBuffers())
        return;
    renderer->beginTarget(framebuffer_, width_, height_, clear, globalZOrder());
    // Set only once the target is open. After a start that returned early, end() finds null here
    // and so does not close a target that belongs to someone else.
    begun_ = renderer;
    lastRenderer_ = renderer;
}

void RenderTexture::beginWithClear(Color4F clear) {
    start(Director::instance().renderer(), &clear);
}

void RenderTexture::beginWithClear(Renderer& renderer, Color4F clear) {
    start(&renderer, &clear);
}

void RenderTexture::begin() {
    start(Director::instance().renderer(), nullptr);
}

void RenderTexture::begin(Renderer& renderer) {
    start(&renderer, nullptr);
}

void RenderTexture::end() {
    if (begun_ == nullptr)
        return;
    begun_->endTarget();
    begun_ = nullptr;
}

// Runs all that is queued, the frame's own commands included. Call it after end(), as render()
// closes targets that are still open.
void RenderTexture::executeNow() {
    Renderer* renderer = lastRenderer_ != nullptr ? lastRenderer_ : Director::instance().renderer();
    if (renderer != nullptr)
        renderer->render();
}

// Bottom row first, four bytes per pixel, so 2x3 gives 24 bytes. A size that is not positive gives
// an empty vector, and failed buffers give zeros. Queued drawing shows up only after a render().
std::vector<uint8_t> RenderTexture::readPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> rgba(size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) * 4);
    if (rgba.empty() || !ensureBuffers())
        return rgba;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return rgba;
}

Color4B RenderTexture::pixelAt(int x, int y) {
    const std::vector<uint8_t> p = readPixels(x, y, 1, 1);
    return {p[0], p[1], p[2], p[3]};
}

Texture* RenderTexture::texture() {
    ensureBuffers();
    return texture_;
}

void RenderTexture::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (texture_ == nullptr || builtInContext_ != GLContext::generation())
        return;
    const auto alpha = unsigned(displayedOpacity());
    // The blend below expects colours already multiplied by alpha, so opacity scales all four
    // channels: 128 gives (128, 128, 128, 128), about half of each.
    const Color4B shade{uint8_t(alpha), uint8_t(alpha), uint8_t(alpha), uint8_t(alpha)};
    const float w = float(width_), h = float(height_);
    // GL keeps the bottom row first, so t = 0 is the bottom here.
    const Quad quad{{nodeToWorld.apply(Vec2{0, 0}), shade, {0, 0}},
                    {nodeToWorld.apply(Vec2{w, 0}), shade, {1, 0}},
                    {nodeToWorld.apply(Vec2{0, h}), shade, {0, 1}},
                    {nodeToWorld.apply(Vec2{w, h}), shade, {1, 1}}};
    renderer.addQuads({texture_, nullptr, BlendFunc::premultipliedAlpha()}, globalZOrder(), &quad,
                      1);
}

}  // namespace eng
