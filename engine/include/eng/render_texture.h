#pragma once
// An off-screen render target: RGBA 8 bits per channel, one design unit per pixel, origin at
// the bottom left. Between begin and end, whatever is visited or queued draws into it; the
// drawing happens when the renderer executes (in the frame, or at once with executeNow).
// As a node it shows its content like a sprite of its size.

#include <cstdint>
#include <vector>

#include "eng/node.h"
#include "eng/renderer.h"

namespace eng {

class Texture;

class RenderTexture : public Node {
  public:
    // Null when the size is not positive.
    static RenderTexture* create(int width, int height);

    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }

    // The renderer is the director's unless one is given; without one nothing is drawn and
    // a log line says so.
    void beginWithClear(Color4F clear);
    void beginWithClear(Renderer& renderer, Color4F clear);
    void begin();
    void begin(Renderer& renderer);
    void end();
    // Executes everything queued now in the renderer of the last begin (else the director's).
    void executeNow();

    // Rows from the bottom up; transparent black where nothing was drawn or without GL.
    std::vector<uint8_t> readPixels(int x, int y, int width, int height);
    Color4B pixelAt(int x, int y);

    // The colour buffer as a texture (bottom row first, as GL keeps it).
    Texture* texture();

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    // Used by eng::create.
    RenderTexture() = default;
    bool init(int width, int height);

  protected:
    ~RenderTexture() override;

  private:
    bool ensureBuffers();
    void start(Renderer* renderer, const Color4F* clear);

    int width_ = 0;
    int height_ = 0;
    uint32_t framebuffer_ = 0;
    uint32_t colorTexture_ = 0;
    uint64_t builtInContext_ = 0;
    Texture* texture_ = nullptr;  // retained; wraps colorTexture_
    Renderer* begun_ = nullptr;
    Renderer* lastRenderer_ = nullptr;
};

}  // namespace eng
