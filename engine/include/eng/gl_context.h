#pragma once
// GL contexts. The renderer draws into whatever context is current; a context only has to say
// which framebuffer a frame goes to. Textures and programs remember the context generation
// they were uploaded in, so replacing a context makes them upload again instead of using GL
// names that belong to a context that is gone.

#include <cstdint>
#include <memory>

namespace eng {

class GLContext {
  public:
    virtual ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    virtual bool makeCurrent() = 0;
    // The framebuffer a frame is drawn into (0 for a window) and its size in pixels.
    virtual uint32_t framebuffer() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;

    // Changes whenever a context is created or destroyed; 0 before the first one.
    static uint64_t generation();

  protected:
    GLContext();
};

// Off-screen drawing without a display: EGL on Mesa's surfaceless platform, with a framebuffer
// object of RGBA8 colour alone. The game's drawing tests neither depth nor stencil, and without
// such buffers a software rasteriser drops what an opaque draw covers, clears included.
class HeadlessGLContext final : public GLContext {
  public:
    // Null, with log lines saying which EGL step failed, when there is no usable EGL.
    static std::unique_ptr<HeadlessGLContext> create(int width, int height);
    ~HeadlessGLContext() override;

    bool makeCurrent() override;
    uint32_t framebuffer() const override { return framebuffer_; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    // New buffers of the given size; their content is undefined until the next frame.
    bool resize(int width, int height);

  private:
    HeadlessGLContext() = default;
    bool createBuffers(int width, int height);
    void destroyBuffers();

    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
    uint32_t framebuffer_ = 0;
    uint32_t colorBuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace eng
