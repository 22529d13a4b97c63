/*
 * Draws part of a sprite as a progress bar and animates how much of it shows. The percentage,
 * midpoint and change rate set on the timer become a rectangle in shownRect(); draw() cuts that
 * part out of the sprite's quad with lerpQuad(), so positions and texture coordinates are cut
 * alike. The two actions move the percentage over time through setPercentage(), which keeps it
 * within 0 to 100.
 */
#include "eng/progress_timer.h"

#include <algorithm>

namespace eng {

namespace {

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Blends the four corners: s runs from left to right, t from bottom to top, so s = 0, t = 1 gives
// the top left corner. Texture coordinates use the same s and t, so the image is cropped, not
// squeezed.
QuadVertex lerpQuad(const Quad& q, float s, float t) {
    auto mix = [](float bl, float br, float tl, float tr, float s, float t) {
        const float bottom = bl + (br - bl) * s;
        const float top = tl + (tr - tl) * s;
        return bottom + (top - bottom) * t;
    };
    QuadVertex v;
    v.position = {mix(q.bottomLeft.position.x, q.bottomRight.position.x, q.topLeft.position.x,
                      q.topRight.position.x, s, t),
                  mix(q.bottomLeft.position.y, q.bottomRight.position.y, q.topLeft.position.y,
                      q.topRight.position.y, s, t)};
    v.texCoord = {mix(q.bottomLeft.texCoord.x, q.bottomRight.texCoord.x, q.topLeft.texCoord.x,
                      q.topRight.texCoord.x, s, t),
                  mix(q.bottomLeft.texCoord.y, q.bottomRight.texCoord.y, q.topLeft.texCoord.y,
                      q.topRight.texCoord.y, s, t)};
    v.color = q.bottomLeft.color;
    return v;
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return eng::create<ProgressTimer>(sprite);
}

bool ProgressTimer::init(Sprite* sprite) {
    setAnchorPoint({0.5f, 0.5f});
    if (sprite != nullptr) {
        // Held until the destructor releases it. Without a sprite the timer still exists but draws
        // nothing.
        sprite->retain();
        sprite_ = sprite;
        setContentSize(sprite->contentSize());
    }
    return true;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_ != nullptr)
        sprite_->release();
}

void ProgressTimer::setMidpoint(Vec2 midpoint) {
    midpoint_ = {clamp01(midpoint.x), clamp01(midpoint.y)};
}

void ProgressTimer::setBarChangeRate(Vec2 rate) {
    rate_ = {clamp01(rate.x), clamp01(rate.y)};
}

void ProgressTimer::setPercentage(float percentage) {
    percentage_ = std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::setColor(Color3B color) {
    Node::setColor(color);
    // draw() takes its colours from the quad the sprite makes, so the sprite needs the colour too.
    if (sprite_ != nullptr)
        sprite_->setColor(color);
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (sprite_ != nullptr)
        sprite_->setOpacity(opacity);
}

// At 25 percent with rate (1, 0) and size 200 by 20, fractionX is 0.25 and fractionY 1. Midpoint x
// 0 shows 0 to 50; midpoint x 0.5 starts at 0.375 * 200 = 75 and shows 75 to 125.
Rect ProgressTimer::shownRect() const {
    const float shown = percentage_ / 100.0f;
    // Per axis: the shown fraction, placed so that it grows out of the midpoint.
    const float fractionX = 1.0f - rate_.x * (1.0f - shown);
    const float fractionY = 1.0f - rate_.y * (1.0f - shown);
    const float minX = midpoint_.x * (1.0f - fractionX);
    const float minY = midpoint_.y * (1.0f - fractionY);
    const Size size = contentSize();
    return {minX * size.width, minY * size.height, fractionX * size.width, fractionY * size.height};
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (sprite_ == nullptr || sprite_->texture() == nullptr)
        return;
    const Size size = contentSize();
    // The steps below divide by both sizes.
    if (size.width <= 0 || size.height <= 0)
        return;
    const Rect shown = shownRect();
    if (shown.size.width <= 0 || shown.size.height <= 0)
        return;
    const Quad whole = sprite_->makeQuad(nodeToWorld);
    const float s0 = shown.minX() / size.width, s1 = shown.maxX() / size.width;
    const float t0 = shown.minY() / size.height, t1 = shown.maxY() / size.height;
    // The corners are given by position, so they must follow the member order of Quad.
    const Quad part{lerpQuad(whole, s0, t0), lerpQuad(whole, s1, t0), lerpQuad(whole, s0, t1),
                    lerpQuad(whole, s1, t1)};
    renderer.addQuads({sprite_->texture(), sprite_->program(), sprite_->blendFunc()},
                      globalZOrder(), &part, 1);
}

ProgressTo* ProgressTo::create(float seconds, float percentage) {
    return eng::create<ProgressTo>(seconds, percentage);
}

bool ProgressTo::init(float seconds, float percentage) {
    to_ = percentage;
    return initWithDuration(seconds);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start, not in init(), so the run begins from whatever the bar shows then.
    if (auto* bar = dynamic_cast<ProgressTimer*>(target))
        from_ = bar->percentage();
}

void ProgressTo::update(float t) {
    if (auto* bar = dynamic_cast<ProgressTimer*>(target()))
        bar->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float seconds, float fromPercentage, float toPercentage) {
    return eng::create<ProgressFromTo>(seconds, fromPercentage, toPercentage);
}

bool ProgressFromTo::init(float seconds, float fromPercentage, float toPercentage) {
    // Both ends are fixed here, so a run starts from this value whatever the bar shows.
    from_ = fromPercentage;
    to_ = toPercentage;
    return initWithDuration(seconds);
}

void ProgressFromTo::update(float t) {
    if (auto* bar = dynamic_cast<ProgressTimer*>(target()))
        bar->setPercentage(from_ + (to_ - from_) * t);
}

}  // namespace eng
