#pragma once
// A progress bar: shows the part of a sprite's picture that the percentage uncovers. The bar
// grows from the midpoint (0..1 in each axis of the picture) along the axes whose change rate
// is 1; an axis with rate 0 is always shown whole. Midpoint (0, 0.5) with rate (1, 0) fills
// from left to right.

#include "eng/action.h"
#include "eng/node.h"
#include "eng/sprite.h"

namespace eng {

enum class ProgressType { Bar };

class ProgressTimer : public Node {
  public:
    // Null sprite gives a bar that draws nothing.
    static ProgressTimer* create(Sprite* sprite);

    void setType(ProgressType type) { type_ = type; }
    ProgressType type() const { return type_; }
    void setMidpoint(Vec2 midpoint);
    Vec2 midpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 rate);
    Vec2 barChangeRate() const { return rate_; }
    // 0..100, clamped.
    void setPercentage(float percentage);
    float percentage() const { return percentage_; }
    Sprite* sprite() const { return sprite_; }

    // Tint and opacity are the sprite's.
    void setColor(Color3B color) override;
    void setOpacity(uint8_t opacity) override;

    // The shown part of the picture, in the bar's own coordinates.
    Rect shownRect() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    // Used by eng::create.
    ProgressTimer() = default;
    bool init(Sprite* sprite);

  protected:
    ~ProgressTimer() override;

  private:
    Sprite* sprite_ = nullptr;  // retained
    ProgressType type_ = ProgressType::Bar;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    float percentage_ = 0;
};

// Moves a progress bar's percentage to `percentage` over the duration, from where it is when the
// action starts. On a node that is not a ProgressTimer it does nothing.
class ProgressTo : public ActionInterval {
  public:
    static ProgressTo* create(float seconds, float percentage);
    bool init(float seconds, float percentage);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float from_ = 0;
    float to_ = 0;
};

class ProgressFromTo : public ActionInterval {
  public:
    static ProgressFromTo* create(float seconds, float fromPercentage, float toPercentage);
    bool init(float seconds, float fromPercentage, float toPercentage);
    void update(float t) override;

  private:
    float from_ = 0;
    float to_ = 0;
};

}  // namespace eng
