#pragma once
// Pixel-exact hit tests: does a point fall on a drawn pixel of a sprite, and do two sprites
// overlap on pixels that both draw. Both draw into an off-screen target the size of the window
// and read pixels back, synchronously, so they must not be called while a frame is being drawn.
// One instance for the process, made by the first screen built; every test leaves the sprites'
// positions and programs as they were.

#include <cstdint>
#include <vector>

#include "eng/math.h"
#include "eng/node.h"

namespace eng {
class RenderTexture;
class Renderer;
class ShaderProgram;
class Sprite;
}  // namespace eng

class PixelCollision {
  public:
    // Reads a rectangle of the target being drawn into, at its place in the drawing order.
    class PixelReaderNode : public eng::Node {
      public:
        static PixelReaderNode* create(eng::Vec2 readPosition, eng::Size readSize);
        bool init(eng::Vec2 readPosition, eng::Size readSize);

        // In pixels of the target.
        void setReadPosition(eng::Vec2 position) { readPosition_ = position; }
        eng::Vec2 readPosition() const { return readPosition_; }
        // A larger area than the current read size gets a new buffer of exactly its bytes; a
        // smaller or equal one keeps the buffer.
        void setReadSize(eng::Size size);
        eng::Size readSize() const { return readSize_; }
        // 8-bit RGBA, rows from the bottom up.
        std::vector<uint8_t>& buffer() { return buffer_; }

        void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld) override;

        PixelReaderNode() = default;

      private:
        eng::Vec2 readPosition_;
        eng::Size readSize_;
        std::vector<uint8_t> buffer_;
    };

    static PixelCollision* getInstance();
    static void destroyInstance();

    // `point` in the sprite's parent's coordinates. Hits where the drawn pixel has any red.
    bool collidesWithPoint(eng::Sprite* sprite, eng::Vec2 point);
    // Without the pixel test, whether the two boxes intersect. With it, whether some pixel is
    // drawn by both with a combined alpha above 50.
    bool collidesWithSprite(eng::Sprite* a, eng::Sprite* b, bool pixelTest = true);
    // The overlap of two rectangles, in pixels.
    eng::Rect getIntersection(const eng::Rect& r1, const eng::Rect& r2);

    eng::ShaderProgram* solidColorProgram() const { return solidColorProgram_; }
    eng::RenderTexture* renderTarget() const { return renderTarget_; }
    PixelReaderNode* pixelReader() const { return pixelReader_; }

  private:
    PixelCollision();
    ~PixelCollision();
    PixelCollision(const PixelCollision&) = delete;
    PixelCollision& operator=(const PixelCollision&) = delete;

    eng::ShaderProgram* solidColorProgram_ = nullptr;  // retained
    eng::RenderTexture* renderTarget_ = nullptr;       // retained
    PixelReaderNode* pixelReader_ = nullptr;           // retained
};
