#pragma once
// Actions change a node over time. A node runs an action with Node::runAction; the action
// manager advances it once per frame while the node is on a running scene and not paused.
//
// Finite actions are driven through update(t) with t in 0..1 (1 exactly once, when they end),
// so composites can map their own time onto their children: a sequence hands on the time left
// over when one step ends to the next step in the same frame, and a chain of waits and
// callbacks fires each callback on the frame its time is reached.
//
// All factories hand back autoreleased objects (eng::create); composites retain their parts.

#include <functional>
#include <initializer_list>
#include <vector>

#include "eng/math.h"
#include "eng/ref.h"

namespace eng {

class Node;

class Action : public Ref {
  public:
    ~Action() override = default;

    // Called when the action is handed to a node (and again for every cycle of a repeat).
    virtual void startWithTarget(Node* target);
    // Called when the action finishes or is removed; safe to call more than once. A stopped
    // action has no target, which is how composites notice they were stopped mid-update.
    virtual void stop();
    // Advances by `dt` seconds of frame time.
    virtual void step(float dt) = 0;
    virtual bool isDone() const { return true; }

    Node* target() const { return target_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Action() = default;
    Node* target_ = nullptr;

  private:
    int tag_ = -1;
};

class FiniteTimeAction : public Action {
  public:
    float duration() const { return static_cast<float>(duration_); }
    double exactDuration() const { return duration_; }
    // The state at progress `t` (0..1, possibly outside for overshooting eases).
    virtual void update(float t) = 0;

  protected:
    double duration_ = 0.0;
};

// Something that happens at once: its single step is update(1).
class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

  private:
    bool done_ = false;
};

// An action that lasts a duration. Derived classes implement update(t); the base turns frame
// time into progress.
class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double elapsed() const { return elapsed_; }

  protected:
    bool initWithDuration(float seconds);

  private:
    double elapsed_ = 0.0;
};

// --- instant ----------------------------------------------------------------------------------

class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> fn);
    bool init(std::function<void()> fn);
    void update(float t) override;

  private:
    std::function<void()> fn_;
};

// --- composites -------------------------------------------------------------------------------

class Sequence : public ActionInterval {
  public:
    // Null entries are skipped, so a trailing nullptr is harmless.
    template <class... Actions>
    static Sequence* create(Actions... actions) {
        return createWithList({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions) {
        return createWithList(actions);
    }
    static Sequence* createWithList(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    std::vector<FiniteTimeAction*> actions_;
    std::vector<double> starts_;  // start time of each step within the sequence
    size_t current_ = 0;
    bool currentStarted_ = false;
};

class Spawn : public ActionInterval {
  public:
    template <class... Actions>
    static Spawn* create(Actions... actions) {
        return createWithList({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions) {
        return createWithList(actions);
    }
    static Spawn* createWithList(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    std::vector<FiniteTimeAction*> actions_;
    std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    bool init(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 0;
    unsigned completed_ = 0;
};

// Runs its action again and again until stopped; each cycle starts where the last one ended,
// with the time the last one left over.
class RepeatForever : public Action {
  public:
    static RepeatForever* create(FiniteTimeAction* action);
    ~RepeatForever() override;
    bool init(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

  private:
    FiniteTimeAction* inner_ = nullptr;
    double elapsed_ = 0.0;
};

// --- intervals --------------------------------------------------------------------------------

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float seconds);
    bool init(float seconds) { return initWithDuration(seconds); }
    void update(float) override {}
};

class MoveTo : public ActionInterval {
  public:
    static MoveTo* create(float seconds, Vec2 position);
    bool init(float seconds, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Vec2 end_;
    Vec2 start_;
};

class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float seconds, Vec2 delta);
    bool init(float seconds, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Vec2 delta_;
    Vec2 start_;
    // Where this move last put the node.
    Vec2 previous_;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float seconds, float scale);
    static ScaleTo* create(float seconds, float scaleX, float scaleY);
    bool init(float seconds, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Vec2 end_;
    Vec2 start_;
};

// Degrees, clockwise like Node::setRotation.
class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float seconds, float degrees);
    bool init(float seconds, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float delta_ = 0.0f;
    float start_ = 0.0f;
};

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float seconds, uint8_t opacity);
    bool init(float seconds, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    uint8_t end_ = 255;
    uint8_t start_ = 255;
};

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float seconds);
    bool init(float seconds) { return FadeTo::init(seconds, 255); }
};

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float seconds);
    bool init(float seconds) { return FadeTo::init(seconds, 0); }
};

class TintTo : public ActionInterval {
  public:
    static TintTo* create(float seconds, Color3B color);
    static TintTo* create(float seconds, uint8_t r, uint8_t g, uint8_t b) {
        return create(seconds, Color3B{r, g, b});
    }
    bool init(float seconds, Color3B color);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Color3B end_;
    Color3B start_;
};

// --- eases ------------------------------------------------------------------------------------

// Runs `inner` over the same duration with its progress bent by ease(t); ease(0) = 0 and
// ease(1) = 1 exactly.
class ActionEase : public ActionInterval {
  public:
    ~ActionEase() override;
    bool init(ActionInterval* inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    virtual float ease(float t) const = 0;

  private:
    ActionInterval* inner_ = nullptr;
};

class EaseBounceInOut : public ActionEase {
  public:
    static EaseBounceInOut* create(ActionInterval* inner);
    float ease(float t) const override;
};

class EaseExponentialInOut : public ActionEase {
  public:
    static EaseExponentialInOut* create(ActionInterval* inner);
    float ease(float t) const override;
};

class EaseCubicInOut : public ActionEase {
  public:
    static EaseCubicInOut* create(ActionInterval* inner);
    float ease(float t) const override;
};

}  // namespace eng
