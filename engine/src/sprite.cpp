/*
 * Draws a textured rectangle as one quad, holding a reference to its texture and shader program.
 * Both ways of setting a texture go through showTexture, which resets the texture rectangle and
 * with it the content size. Every size set here marks the cached quad dirty, and draw rebuilds it
 * only then or when the transform, tint or opacity has changed.
 */
#include "eng/sprite.h"

#include <cstring>
#include <utility>

#include "eng/shader_program.h"
#include "eng/texture.h"
#include "eng/texture_cache.h"

namespace eng {

Sprite* Sprite::create() {
    return eng::create<Sprite>();
}

Sprite* Sprite::create(std::string_view picture) {
    return eng::create<Sprite>(picture);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    return eng::create<Sprite>(texture);
}

bool Sprite::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::init(std::string_view picture) {
    setAnchorPoint({0.5f, 0.5f});
    setTexture(picture);
    // Named even when missing, so a tree dump shows what the code asked for.
    pictureName_ = picture;
    return true;
}

bool Sprite::init(Texture* texture) {
    setAnchorPoint({0.5f, 0.5f});
    setTexture(texture);
    return true;
}

Sprite::~Sprite() {
    if (texture_ != nullptr)
        texture_->release();
    if (program_ != nullptr)
        program_->release();
}

// A picture the cache cannot give leaves the current texture and name as they were.
void Sprite::setTexture(std::string_view picture) {
    Texture* texture = TextureCache::instance().add(picture);
    if (texture == nullptr)
        return;
    showTexture(texture);
    pictureName_ = picture;
}

void Sprite::setTexture(Texture* texture) {
    showTexture(texture);
    pictureName_.clear();
}

// The new texture is retained before the old one is released, so setting the same texture again
// cannot drop its last reference in between. Null leaves an empty rectangle and a zero size.
void Sprite::showTexture(Texture* texture) {
    if (texture != nullptr)
        texture->retain();
    if (texture_ != nullptr)
        texture_->release();
    texture_ = texture;
    const Size size = texture != nullptr ? texture->contentSize() : Size{};
    setTextureRect({{0, 0}, size});
}

void Sprite::setTextureRect(const Rect& rect) {
    textureRect_ = rect;
    setContentSize(rect.size);
}

// Changes only the size drawn: the texture rectangle stays, so its part of the picture is
// stretched to fit.
void Sprite::setContentSize(Size size) {
    Node::setContentSize(size);
    quadDirty_ = true;
}

void Sprite::setProgram(ShaderProgram* program) {
    if (program != nullptr)
        program->retain();
    if (program_ != nullptr)
        program_->release();
    program_ = program;
}

Quad Sprite::makeQuad(const AffineTransform& nodeToWorld) const {
    return makeQuad(nodeToWorld, displayedColor(), displayedOpacity());
}

Quad Sprite::makeQuad(const AffineTransform& nodeToWorld, Color3B tint, unsigned alpha) const {
    const Size size = contentSize();
    float left = 0, right = 1, top = 0, bottom = 1;
    // Pixels become fractions of the texture: in one 64 wide, a rectangle from x 16 to 48 gives
    // 0.25 to 0.75. Without a usable size the whole 0 to 1 range stands.
    if (texture_ != nullptr && texture_->pixelsWide() > 0 && texture_->pixelsHigh() > 0) {
        const float width = float(texture_->pixelsWide());
        const float height = float(texture_->pixelsHigh());
        left = textureRect_.minX() / width;
        right = textureRect_.maxX() / width;
        top = textureRect_.minY() / height;
        bottom = textureRect_.maxY() / height;
    }
    if (flippedX_)
        std::swap(left, right);
    if (flippedY_)
        std::swap(top, bottom);

    // Colour is premultiplied by alpha, and adding 127 rounds to nearest: 200 at alpha 128 gives
    // 25727 / 255 = 100. Alpha must be within 0 to 255 to fit its byte.
    const Color4B color{uint8_t((tint.r * alpha + 127) / 255),
                        uint8_t((tint.g * alpha + 127) / 255),
                        uint8_t((tint.b * alpha + 127) / 255), uint8_t(alpha)};
    Quad quad;
    // The bottom corners take the larger vertical coordinate, since node y grows upwards and the
    // texture rectangle's y downwards.
    quad.bottomLeft = {nodeToWorld.apply(Vec2{0, 0}), color, {left, bottom}};
    quad.bottomRight = {nodeToWorld.apply(Vec2{size.width, 0}), color, {right, bottom}};
    quad.topLeft = {nodeToWorld.apply(Vec2{0, size.height}), color, {left, top}};
    quad.topRight = {nodeToWorld.apply(Vec2{size.width, size.height}), color, {right, top}};
    return quad;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const Color3B tint = displayedColor();
    const Color4B shade{tint.r, tint.g, tint.b, displayedOpacity()};
    // The same bits make the same quad, and bits compare faster than floats. A quad made is
    // of a picture and a size worth drawing: a sprite without stays dirty.
    if (quadDirty_ || std::memcmp(&nodeToWorld, &quadTransform_, sizeof nodeToWorld) != 0 ||
        std::memcmp(&shade, &quadShade_, sizeof shade) != 0) {
        // Removing the texture marks the quad dirty, so this return is reached before the old quad
        // could be sent again.
        if (texture_ == nullptr || contentSize().width <= 0 || contentSize().height <= 0)
            return;
        quad_ = makeQuad(nodeToWorld, tint, shade.a);
        quadTransform_ = nodeToWorld;
        quadShade_ = shade;
        quadDirty_ = false;
    }
    *renderer.addQuads({texture_, program_, blend_}, globalZOrder(), 1) = quad_;
}

}  // namespace eng
