#pragma once
// Frame animation: a sprite shows a list of pictures in turn, each for the same delay.
// Pictures are loaded when the animation is made (a missing one is reported then, and its
// frame leaves the sprite showing the frame before it).

#include <string>
#include <string_view>
#include <vector>

#include "eng/action.h"
#include "eng/ref.h"

namespace eng {

class Sprite;
class Texture;

class Animation : public Ref {
  public:
    // `loops` runs of all frames make one run of the action.
    static Animation* create(const std::vector<std::string>& pictures, float delayPerFrame,
                             unsigned loops = 1);
    ~Animation() override;
    bool init(const std::vector<std::string>& pictures, float delayPerFrame, unsigned loops);

    size_t frameCount() const { return frames_.size(); }
    const std::string& pictureName(size_t frame) const { return frames_[frame].name; }
    Texture* texture(size_t frame) const { return frames_[frame].texture; }
    float delayPerFrame() const { return delay_; }
    unsigned loops() const { return loops_; }
    float duration() const { return delay_ * float(frames_.size()) * float(loops_); }
    // Whether the sprite shows its own picture again when the action ends or is stopped.
    void setRestoreOriginalFrame(bool on) { restore_ = on; }
    bool restoresOriginalFrame() const { return restore_; }

  private:
    struct Frame {
        std::string name;
        Texture* texture = nullptr;  // retained; null when the picture is missing
    };
    std::vector<Frame> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

// Runs an Animation on a Sprite; on any other node it does nothing.
class Animate : public ActionInterval {
  public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    bool init(Animation* animation);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* animation() const { return animation_; }
    // The frame shown last, or -1 before the first.
    int currentFrame() const { return current_; }

  private:
    Animation* animation_ = nullptr;  // retained
    int current_ = -1;
    Texture* original_ = nullptr;  // retained while running, to restore
    std::string originalName_;
};

}  // namespace eng
