/*
 * Tests whether a sprite covers a point, or whether two sprites overlap, by drawing them into an
 * off-screen target and reading pixels back. The single instance owns the target, a solid colour
 * shader and a reader node whose buffer is reused from test to test. Each pixel test clears the
 * target, draws the sprites at their world positions, queues the read after them, runs the queue
 * at once and then restores the sprites. Without a renderer or a target, the pixel tests answer
 * false.
 */
#include "shell/PixelCollision.h"

#include <algorithm>

#include "eng/director.h"
#include "eng/log.h"
#include "eng/render_texture.h"
#include "eng/renderer.h"
#include "eng/shader_program.h"
#include "eng/sprite.h"

namespace {

PixelCollision* gInstance = nullptr;

constexpr const char* kSolidColorVertexShader = "shader/SolidColorShader.vsh";
constexpr const char* kSolidColorFragmentShader = "shader/SolidColorShader.fsh";
constexpr eng::Color4F kTransparentBlack{0, 0, 0, 0};
// A pixel both sprites draw counts only when their summed alpha is above this.
constexpr uint8_t kOverlapAlphaThreshold = 50;

float contentScale() {
    return eng::Director::instance().contentScaleFactor();
}

// The sprite's position carried into world coordinates, so that it draws at its place on
// screen when visited from the root of the target.
eng::Vec2 worldPosition(eng::Sprite* sprite) {
    // A position is relative to the parent, and visiting with the identity transform leaves the
    // parents out, so their share has to be put into the position itself.
    eng::Node* parent = sprite->parent();
    return parent != nullptr ? parent->convertToWorldSpace(sprite->position()) : sprite->position();
}

eng::Rect worldContentRect(eng::Sprite* sprite) {
    const eng::Size size = sprite->contentSize();
    return sprite->nodeToWorldTransform().apply(eng::Rect(0, 0, size.width, size.height));
}

eng::Renderer* rendererOrLog() {
    eng::Renderer* renderer = eng::Director::instance().renderer();
    if (renderer == nullptr) {
        eng::log("PixelCollision: no renderer attached, so no pixel can be tested");
    }
    return renderer;
}

}  // namespace

// --- the pixel reader ---------------------------------------------------------------------------

PixelCollision::PixelReaderNode* PixelCollision::PixelReaderNode::create(eng::Vec2 readPosition,
                                                                         eng::Size readSize) {
    return eng::create<PixelReaderNode>(readPosition, readSize);
}

bool PixelCollision::PixelReaderNode::init(eng::Vec2 readPosition, eng::Size readSize) {
    if (!Node::init()) {
        return false;
    }
    readPosition_ = readPosition;
    setReadSize(readSize);
    return true;
}

void PixelCollision::PixelReaderNode::setReadSize(eng::Size size) {
    // Sides are cut to whole pixels and negative ones count as 0, at 4 bytes a pixel: 10.7 by 4.9
    // becomes 10 * 4 * 4 = 160 bytes.
    const auto bytesFor = [](eng::Size area) {
        const size_t width = static_cast<size_t>(std::max(0.0f, area.width));
        const size_t height = static_cast<size_t>(std::max(0.0f, area.height));
        return width * 4 * height;
    };
    // Only a larger area than the one read so far needs new room; a smaller one reuses it.
    if (bytesFor(size) > bytesFor(readSize_)) {
        // The buffer thus holds at least the current read size. Going from 1 by 1 to 10 by 10
        // allocates 400 bytes, and going back to 1 by 1 keeps them.
        buffer_ = std::vector<uint8_t>(bytesFor(size));
    }
    readSize_ = size;
}

void PixelCollision::PixelReaderNode::draw(eng::Renderer& renderer, const eng::AffineTransform&) {
    // Only queues the read. Position, size and buffer are looked up when the queue runs, so they
    // must stay unchanged until executeNow has returned.
    renderer.addCustom(globalZOrder(), [this, &renderer] {
        renderer.readPixels(static_cast<int>(readPosition_.x), static_cast<int>(readPosition_.y),
                            static_cast<int>(readSize_.width), static_cast<int>(readSize_.height),
                            buffer_.data());
    });
}

// --- the singleton ------------------------------------------------------------------------------

PixelCollision* PixelCollision::getInstance() {
    // Built on first use, because the constructor needs the window size from the director.
    if (gInstance == nullptr) {
        gInstance = new PixelCollision();
    }
    return gInstance;
}

void PixelCollision::destroyInstance() {
    // Deleting null does nothing, so a second call is harmless. The next getInstance builds a new
    // instance, and pointers to the old one are no longer valid.
    delete gInstance;
    gInstance = nullptr;
}

PixelCollision::PixelCollision() {
    solidColorProgram_ =
        eng::ShaderProgram::createFromFiles(kSolidColorVertexShader, kSolidColorFragmentShader);
    // These retains keep the objects past the current frame; the destructor gives each one back.
    solidColorProgram_->retain();

    const eng::Size window = eng::Director::instance().winSize();
    renderTarget_ =
        eng::RenderTexture::create(static_cast<int>(window.width), static_cast<int>(window.height));
    // The target may be null, in which case the tests return false before drawing.
    if (renderTarget_ != nullptr) {
        renderTarget_->retain();
    }

    pixelReader_ = PixelReaderNode::create(eng::Vec2(0, 0), eng::Size(1, 1));
    pixelReader_->retain();
}

PixelCollision::~PixelCollision() {
    pixelReader_->release();
    if (renderTarget_ != nullptr) {
        renderTarget_->release();
    }
    solidColorProgram_->release();
}

// --- the tests ----------------------------------------------------------------------------------

bool PixelCollision::collidesWithPoint(eng::Sprite* sprite, eng::Vec2 point) {
    eng::Renderer* renderer = rendererOrLog();
    if (renderer == nullptr || renderTarget_ == nullptr) {
        return false;
    }
    eng::Node* parent = sprite->parent();
    // The point is expected in the space of the sprite's parent, the same one its position is in.
    const eng::Vec2 worldPoint = parent != nullptr ? parent->convertToWorldSpace(point) : point;
    // From points to target pixels: at a scale of 2, the world point (100, 50) is read at (200,
    // 100).
    const eng::Vec2 readPosition = worldPoint * contentScale();
    // Off the target there is no pixel to read back (GL leaves such reads undefined), and
    // nothing is drawn there either.
    if (readPosition.x < 0 || readPosition.y < 0 || readPosition.x >= renderTarget_->pixelsWide() ||
        readPosition.y >= renderTarget_->pixelsHigh()) {
        return false;
    }

    renderTarget_->beginWithClear(*renderer, kTransparentBlack);
    // Only red and alpha are written to the target, and the answer is taken from the red byte.
    renderer->setColorMask({true, false, false, true});

    const eng::Vec2 savedPosition = sprite->position();
    sprite->setPosition(worldPosition(sprite));
    sprite->visit(*renderer, eng::AffineTransform::identity());

    pixelReader_->setReadPosition(readPosition);
    pixelReader_->setReadSize(eng::Size(1, 1));
    pixelReader_->visit(*renderer, eng::AffineTransform::identity());

    renderTarget_->end();
    // Runs the queued drawing and the read now; before this the buffer does not hold the pixel
    // yet. The mask and the sprite's position are put back only afterwards.
    renderTarget_->executeNow();

    renderer->setColorMask(eng::ColorMask::all());
    sprite->setPosition(savedPosition);
    return pixelReader_->buffer()[0] != 0;
}

// The cheap test of the world boxes comes first: apart boxes end it with false, and without
// pixelTest touching boxes are enough for true. Only then is anything drawn.
bool PixelCollision::collidesWithSprite(eng::Sprite* a, eng::Sprite* b, bool pixelTest) {
    const eng::Rect r1 = worldContentRect(a);
    const eng::Rect r2 = worldContentRect(b);
    if (!r1.intersectsRect(r2)) {
        return false;
    }
    if (!pixelTest) {
        return true;
    }
    eng::Renderer* renderer = rendererOrLog();
    if (renderer == nullptr || renderTarget_ == nullptr) {
        return false;
    }

    const eng::Rect overlap = getIntersection(r1, r2);
    const auto pixelCount = static_cast<long>(overlap.size.width * overlap.size.height);

    renderTarget_->beginWithClear(*renderer, kTransparentBlack);

    struct Saved {
        eng::Sprite* sprite;
        eng::Vec2 position;
        eng::ShaderProgram* program;
        eng::BlendFunc blend;
    };
    // Taken before the loop changes anything, so that both sprites can be put back as they were.
    Saved saved[2] = {{a, a->position(), a->program(), a->blendFunc()},
                      {b, b->position(), b->program(), b->blendFunc()}};
    // Red for a, blue for b: with additive blending, pixels both draw carry both.
    const int colours[2][2] = {{255, 0}, {0, 255}};
    for (int i = 0; i < 2; ++i) {
        eng::Sprite* sprite = saved[i].sprite;
        if (saved[i].program != nullptr) {
            // Keeps the sprite's own program alive while the solid colour one takes its place; the
            // restoring loop releases it again.
            saved[i].program->retain();
        }
        eng::ShaderProgram* program = solidColorProgram_;
        const int red = colours[i][0];
        const int blue = colours[i][1];
        // Both sprites share one program, so the colours are set by a queued command just ahead of
        // each sprite's drawing. Set directly here, the second pair would be in force for both by
        // the time the queue runs.
        renderer->addCustom(sprite->globalZOrder(), [program, red, blue] {
            program->setUniform("u_color_red", red);
            program->setUniform("u_color_blue", blue);
        });
        sprite->setProgram(solidColorProgram_);
        sprite->setBlendFunc(eng::BlendFunc::additive());
        sprite->setPosition(worldPosition(sprite));
        sprite->visit(*renderer, eng::AffineTransform::identity());
    }

    pixelReader_->setReadPosition(overlap.origin);
    pixelReader_->setReadSize(overlap.size);
    // Fetched after setReadSize, which may have replaced the contents with a larger buffer.
    std::vector<uint8_t>& pixels = pixelReader_->buffer();
    const size_t readBytes =
        static_cast<size_t>(overlap.size.width) * 4 * static_cast<size_t>(overlap.size.height);
    // The buffer is reused, so bytes of an earlier test are wiped before they could be counted as
    // a hit.
    std::fill_n(pixels.begin(), readBytes, uint8_t{0});
    pixelReader_->visit(*renderer, eng::AffineTransform::identity());
    renderTarget_->end();
    renderTarget_->executeNow();

    for (Saved& s : saved) {
        // Follows executeNow, because the queued drawing had to see the replaced state.
        s.sprite->setProgram(s.program);
        s.sprite->setBlendFunc(s.blend);
        s.sprite->setPosition(s.position);
        if (s.program != nullptr) {
            s.program->release();
        }
    }

    // The overlap's area may round up past what was read: count only pixels that were.
    const long readPixelsCount = static_cast<long>(readBytes / 4);
    // An overlap of 10.5 by 10.5 has an area of 110 after cutting, but only 10 * 10 = 100 pixels
    // were read, so 100 are examined.
    const long examined = std::min(pixelCount, readPixelsCount);
    for (long i = 0; i < examined; ++i) {
        const uint8_t* pixel = &pixels[static_cast<size_t>(i) * 4];
        // Red can only come from a and blue only from b, so both being present marks a pixel that
        // both have drawn.
        if (pixel[0] != 0 && pixel[2] != 0 && pixel[3] > kOverlapAlphaThreshold) {
            return true;
        }
    }
    return false;
}

// Expects rectangles that intersect; for others, width or height would come out negative. The
// result is in target pixels: spans 0 to 100 and 60 to 150 share 60 to 100, which at a scale of 2
// gives x 120 and width 80.
eng::Rect PixelCollision::getIntersection(const eng::Rect& r1, const eng::Rect& r2) {
    const float x = std::max(r1.minX(), r2.minX());
    const float y = std::max(r1.minY(), r2.minY());
    const float width = std::min(r1.maxX(), r2.maxX()) - x;
    const float height = std::min(r1.maxY(), r2.maxY()) - y;
    const float scale = contentScale();
    return eng::Rect(x * scale, y * scale, width * scale, height * scale);
}
