/*
 * Plays a list of pictures on a Sprite as a timed action. Animation holds the picture names with
 * one counted reference per loaded texture; Animate holds a counted reference to the Animation and
 * turns the action's progress into a frame number. The order is init, startWithTarget, update for
 * each step, then stop, which can put back the picture remembered at the start.
 */
#include "eng/animate.h"

#include <algorithm>
#include <cmath>

#include "eng/sprite.h"
#include "eng/texture.h"
#include "eng/texture_cache.h"

namespace eng {

Animation* Animation::create(const std::vector<std::string>& pictures, float delayPerFrame,
                             unsigned loops) {
    return eng::create<Animation>(pictures, delayPerFrame, loops);
}

bool Animation::init(const std::vector<std::string>& pictures, float delayPerFrame,
                     unsigned loops) {
    delay_ = std::max(0.0f, delayPerFrame);
    loops_ = loops;
    for (const std::string& name : pictures) {
        Texture* texture = TextureCache::instance().add(name);
        // A picture that fails to load still takes its slot, so frame count and timing stay as
        // asked; the null is tested again on release and in update.
        if (texture != nullptr)
            texture->retain();
        frames_.push_back({name, texture});
    }
    return true;
}

Animation::~Animation() {
    for (Frame& frame : frames_) {
        if (frame.texture != nullptr)
            frame.texture->release();
    }
}

Animate* Animate::create(Animation* animation) {
    return eng::create<Animate>(animation);
}

bool Animate::init(Animation* animation) {
    if (animation == nullptr)
        return false;
    animation->retain();
    animation_ = animation;
    return initWithDuration(animation->duration());
}

Animate::~Animate() {
    if (original_ != nullptr)
        original_->release();
    if (animation_ != nullptr)
        animation_->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update sets a picture even when it is frame 0.
    current_ = -1;
    if (original_ != nullptr)
        original_->release();
    original_ = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(target)) {
        original_ = sprite->texture();
        if (original_ != nullptr)
            original_->retain();
        originalName_ = sprite->pictureName();
    }
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target());
    if (sprite != nullptr && animation_->restoresOriginalFrame() && original_ != nullptr) {
        if (originalName_.empty()) {
            sprite->setTexture(original_);
        } else {
            sprite->setTexture(originalName_);
        }
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target());
    const size_t frames = animation_->frameCount();
    if (sprite == nullptr || frames == 0)
        return;
    const size_t total = frames * std::max(1u, animation_->loops());
    // Frame k shows from k * delay; t = 1 is the last frame.
    const auto step =
        std::min(total - 1, size_t(std::floor(std::clamp(t, 0.0f, 1.0f) * float(total))));
    // With 3 frames and 2 loops total is 6: t = 0.5 gives step 3, which is frame 0 of the second
    // loop, and t = 1 is held at step 5, frame 2.
    const int frame = int(step % frames);
    if (frame == current_)
        return;
    current_ = frame;
    if (animation_->texture(size_t(frame)) != nullptr)
        sprite->setTexture(animation_->pictureName(size_t(frame)));
}

}  // namespace eng
