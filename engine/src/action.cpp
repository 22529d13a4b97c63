/*
 * Changes a node over time or at once, singly or in nested groups. Time enters through step(),
 * which turns frame time into a fraction t and passes it to update(), where the node is changed;
 * groups and eases drive their inner actions by calling update() on them directly, not step().
 * startWithTarget() has to come before the first update, because starting values are read there,
 * and stop() clears the target again. A group takes a null target_ after an inner update as the
 * sign that a callback stopped it. Groups and wrappers retain their inner actions and release them
 * when destroyed.
 */
#include "eng/action.h"

#include <algorithm>
#include <cmath>

#include "eng/node.h"
#include "eng/scheduler.h"

namespace eng {

namespace {

float lerp(float from, float to, float t) {
    // Exact at both ends, so a move lands on its target to the last bit.
    return (1 - t) * from + t * to;
}

// Rounds to the nearest step instead of truncating: from 0 to 255 at t = 0.5 gives 127.5, stored
// as 128.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    float v = std::round(lerp(from, to, t));
    // A t outside 0..1 can leave the byte range, and converting such a float to uint8_t would be
    // undefined.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// Null entries are dropped, so lists may contain them. An action listed twice is retained twice,
// which releaseAll balances by releasing once per entry.
bool retainAll(std::vector<FiniteTimeAction*>& out, const std::vector<FiniteTimeAction*>& in) {
    for (FiniteTimeAction* action : in) {
        if (action == nullptr)
            continue;
        action->retain();
        out.push_back(action);
    }
    return true;
}

void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* action : actions)
        action->release();
    actions.clear();
}

}  // namespace

// --- bases ------------------------------------------------------------------------------------

void Action::startWithTarget(Node* target) {
    target_ = target;
}

// Clearing the target is also a signal: the update loops of the groups test target_ after each
// finishing update and leave when it is null. An override must therefore end by calling its base.
void Action::stop() {
    target_ = nullptr;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    // Set before update(), so the flag is already up while a callback runs.
    done_ = true;
    update(1.0f);
}

bool ActionInterval::initWithDuration(float seconds) {
    // A negative length counts as 0; such an action gets t = 1 on its first step.
    duration_ = std::max(0.0f, seconds);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = 1.0f;
    // The same epsilon test as isDone(), so the step that completes the action is also the one
    // that delivers exactly t = 1. Frame times that add up a hair short of the duration still
    // finish on that frame. The test for a positive duration keeps the division away from zero.
    if (duration_ > 0.0 && elapsed_ + kTimeEpsilon < duration_) {
        t = static_cast<float>(elapsed_ / duration_);
    }
    update(t);
}

bool ActionInterval::isDone() const {
    return elapsed_ + kTimeEpsilon >= duration_;
}

// --- instant ----------------------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> fn) {
    return eng::create<CallFunc>(std::move(fn));
}

bool CallFunc::init(std::function<void()> fn) {
    fn_ = std::move(fn);
    return true;
}

void CallFunc::update(float) {
    if (fn_)
        fn_();
}

// --- Sequence ---------------------------------------------------------------------------------

Sequence* Sequence::createWithList(const std::vector<FiniteTimeAction*>& actions) {
    return eng::create<Sequence>(actions);
}

Sequence::~Sequence() {
    releaseAll(actions_);
}

// Lays the steps end to end and records when each begins: lengths 0.5 and 1.0 give starts 0 and
// 0.5 and a total of 1.5 seconds. An empty list gives a duration of 0.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    retainAll(actions_, actions);
    double total = 0.0;
    for (FiniteTimeAction* action : actions_) {
        starts_.push_back(total);
        total += action->exactDuration();
    }
    duration_ = total;
    return true;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

// Only the current step can be running: earlier ones were stopped as they finished, later ones
// have not started.
void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_)
        actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// Runs through as many steps as the elapsed time covers, so a long frame skips none. With lengths
// 0.5 and 1.0, t = 0.5 means 0.75 seconds: the first step gets its final update and is stopped,
// the second starts and receives (0.75 - 0.5) / 1.0 = 0.25.
void Sequence::update(float t) {
    double now = static_cast<double>(t) * duration_;
    if (t >= 1.0f)
        now = duration_;
    Node* target = target_;
    while (current_ < actions_.size()) {
        FiniteTimeAction* step = actions_[current_];
        // A step starts only when its turn comes, so a MoveTo reads the position the steps before
        // it left behind.
        if (!currentStarted_) {
            step->startWithTarget(target);
            currentStarted_ = true;
        }
        double start = starts_[current_];
        double end = start + step->exactDuration();
        if (now + kTimeEpsilon < end) {
            // The epsilon can let a step begin slightly before its start time; max() keeps its
            // fraction from going negative.
            step->update(static_cast<float>(std::max(0.0, now - start) / step->exactDuration()));
            return;
        }
        // This step is over: finish it and hand the rest of the time to the next one.
        step->update(1.0f);
        // stop() has already stopped this step, so going on would stop it twice and start the next
        // one on a sequence that is no longer running.
        if (target_ == nullptr)
            return;  // a callback stopped the sequence
        step->stop();
        ++current_;
        currentStarted_ = false;
    }
}

// --- Spawn ------------------------------------------------------------------------------------

Spawn* Spawn::createWithList(const std::vector<FiniteTimeAction*>& actions) {
    return eng::create<Spawn>(actions);
}

Spawn::~Spawn() {
    releaseAll(actions_);
}

// The parts run side by side, so the longest one sets the duration.
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    retainAll(actions_, actions);
    for (FiniteTimeAction* action : actions_)
        duration_ = std::max(duration_, action->exactDuration());
    return true;
}

// All parts start before any of them updates, so each reads the node as it was when the spawn
// began.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (FiniteTimeAction* action : actions_)
        action->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        // finished_ is empty until the first start, so the size check makes stopping an unstarted
        // spawn harmless to its parts.
        if (i < finished_.size() && !finished_[i])
            actions_[i]->stop();
    }
    finished_.assign(actions_.size(), true);
    ActionInterval::stop();
}

// Each part runs on its own length and ends on its own. With parts of 1.0 and 0.5 seconds, t =
// 0.75 finishes the shorter one and gives the longer one 0.75. A part of length 0 takes the
// finishing branch at once, so it is never divided by.
void Spawn::update(float t) {
    double now = t >= 1.0f ? duration_ : static_cast<double>(t) * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i])
            continue;
        FiniteTimeAction* part = actions_[i];
        double length = part->exactDuration();
        if (now + kTimeEpsilon >= length) {
            // Marked before the final update: if that update calls stop(), this part is passed
            // over and only the unfinished ones are stopped.
            finished_[i] = true;
            part->update(1.0f);
            if (target_ == nullptr)
                return;
            part->stop();
        } else {
            part->update(static_cast<float>(now / length));
        }
    }
}

// --- Repeat -----------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return eng::create<Repeat>(action, times);
}

Repeat::~Repeat() {
    if (inner_ != nullptr)
        inner_->release();
}

// Refuses a null action, which is why the destructor has to check inner_. Zero repetitions give a
// duration of 0, and the inner action is then never started.
bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (action == nullptr)
        return false;
    inner_ = action;
    inner_->retain();
    times_ = times;
    duration_ = action->exactDuration() * times;
    return true;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0)
        inner_->startWithTarget(target);
}

void Repeat::stop() {
    // After the last pass the inner action is already stopped; a null target means it is not
    // running now.
    if (completed_ < times_ && inner_->target() != nullptr)
        inner_->stop();
    ActionInterval::stop();
}

// Finishes every pass the time has covered, restarting the inner action between passes so that it
// reads fresh starting values. For 3 passes of 0.5 seconds, t = 0.5 is 0.75 seconds: one pass
// completes and the second gets (0.75 - 0.5) / 0.5 = 0.5. With a cycle of 0 all the passes run
// within one update, bounded by times_.
void Repeat::update(float t) {
    double now = t >= 1.0f ? duration_ : static_cast<double>(t) * duration_;
    double cycle = inner_->exactDuration();
    Node* target = target_;
    while (completed_ < times_) {
        double cycleEnd = cycle * (completed_ + 1);
        if (now + kTimeEpsilon < cycleEnd) {
            inner_->update(static_cast<float>((now - cycle * completed_) / cycle));
            return;
        }
        inner_->update(1.0f);
        if (target_ == nullptr)
            return;
        inner_->stop();
        ++completed_;
        if (completed_ < times_)
            inner_->startWithTarget(target);
    }
}

// --- RepeatForever ----------------------------------------------------------------------------

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    return eng::create<RepeatForever>(action);
}

RepeatForever::~RepeatForever() {
    if (inner_ != nullptr)
        inner_->release();
}

bool RepeatForever::init(FiniteTimeAction* action) {
    if (action == nullptr)
        return false;
    inner_ = action;
    inner_->retain();
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_->target() != nullptr)
        inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    Node* target = target_;
    double cycle = inner_->exactDuration();
    if (cycle <= kTimeEpsilon) {
        // A cycle without duration runs once a frame, never in an endless loop.
        inner_->update(1.0f);
        if (target_ == nullptr)
            return;
        inner_->stop();
        inner_->startWithTarget(target);
        return;
    }
    elapsed_ += dt;
    // Time left over carries into the next pass, so the rhythm does not drift with the frame rate.
    // With a cycle of 0.5, 1.1 seconds elapsed completes two passes and leaves 0.1, a fraction of
    // 0.2.
    while (elapsed_ + kTimeEpsilon >= cycle) {
        inner_->update(1.0f);
        if (target_ == nullptr)
            return;
        inner_->stop();
        // The epsilon may end a pass just before its full length, which would leave a tiny
        // negative remainder.
        elapsed_ = std::max(0.0, elapsed_ - cycle);
        inner_->startWithTarget(target);
    }
    inner_->update(static_cast<float>(elapsed_ / cycle));
}

// --- intervals --------------------------------------------------------------------------------

DelayTime* DelayTime::create(float seconds) {
    return eng::create<DelayTime>(seconds);
}

MoveTo* MoveTo::create(float seconds, Vec2 position) {
    return eng::create<MoveTo>(seconds, position);
}

bool MoveTo::init(float seconds, Vec2 position) {
    end_ = position;
    return initWithDuration(seconds);
}

// The start is read here, not at creation, so the move begins wherever the node is when the action
// runs.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->position();
}

void MoveTo::update(float t) {
    target_->setPosition(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t));
}

MoveBy* MoveBy::create(float seconds, Vec2 delta) {
    return eng::create<MoveBy>(seconds, delta);
}

bool MoveBy::init(float seconds, Vec2 delta) {
    delta_ = delta;
    return initWithDuration(seconds);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->position();
    // Makes the first correction in update() zero unless something moves the node in between.
    previous_ = start_;
}

void MoveBy::update(float t) {
    // Moves add up: whatever else moved the node since this move's last step (another move
    // running beside it, a bob beside a sway) is carried along instead of being overwritten.
    start_ += target_->position() - previous_;
    // With a start of 0 and a delta of 100, t = 0.5 puts the node at 50. If something else then
    // shifts it to 60, start_ becomes 10 and t = 0.6 gives 70.
    previous_ = start_ + delta_ * t;
    target_->setPosition(previous_);
}

ScaleTo* ScaleTo::create(float seconds, float scale) {
    return eng::create<ScaleTo>(seconds, scale, scale);
}

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    return eng::create<ScaleTo>(seconds, scaleX, scaleY);
}

bool ScaleTo::init(float seconds, float scaleX, float scaleY) {
    end_ = {scaleX, scaleY};
    return initWithDuration(seconds);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = {target->scaleX(), target->scaleY()};
}

void ScaleTo::update(float t) {
    target_->setScale(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t));
}

RotateBy* RotateBy::create(float seconds, float degrees) {
    return eng::create<RotateBy>(seconds, degrees);
}

bool RotateBy::init(float seconds, float degrees) {
    delta_ = degrees;
    return initWithDuration(seconds);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->rotation();
}

// Computed from the starting angle each time, so unlike MoveBy it overwrites a rotation set
// elsewhere since the last update.
void RotateBy::update(float t) {
    target_->setRotation(start_ + delta_ * t);
}

FadeTo* FadeTo::create(float seconds, uint8_t opacity) {
    return eng::create<FadeTo>(seconds, opacity);
}

bool FadeTo::init(float seconds, uint8_t opacity) {
    end_ = opacity;
    return initWithDuration(seconds);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->opacity();
}

void FadeTo::update(float t) {
    target_->setOpacity(lerpByte(start_, end_, t));
}

FadeIn* FadeIn::create(float seconds) {
    return eng::create<FadeIn>(seconds);
}

FadeOut* FadeOut::create(float seconds) {
    return eng::create<FadeOut>(seconds);
}

TintTo* TintTo::create(float seconds, Color3B color) {
    return eng::create<TintTo>(seconds, color);
}

bool TintTo::init(float seconds, Color3B color) {
    end_ = color;
    return initWithDuration(seconds);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->color();
}

// Each channel is interpolated and rounded by itself.
void TintTo::update(float t) {
    target_->setColor({lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t),
                       lerpByte(start_.b, end_.b, t)});
}

// --- eases ------------------------------------------------------------------------------------

ActionEase::~ActionEase() {
    if (inner_ != nullptr)
        inner_->release();
}

bool ActionEase::init(ActionInterval* inner) {
    if (inner == nullptr)
        return false;
    inner_ = inner;
    inner_->retain();
    // Takes over the inner length, so easing changes the pace within the action but not when it
    // ends.
    duration_ = inner->exactDuration();
    return true;
}

// The inner action does the work on the node through its own target_, so it must be started too.
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_->target() != nullptr)
        inner_->stop();
    ActionInterval::stop();
}

// The ends bypass the curve, so the inner action gets exactly 0 and 1 whatever rounding ease()
// has.
void ActionEase::update(float t) {
    if (t <= 0.0f) {
        inner_->update(0.0f);
    } else if (t >= 1.0f) {
        inner_->update(1.0f);
    } else {
        inner_->update(ease(t));
    }
}

EaseBounceInOut* EaseBounceInOut::create(ActionInterval* inner) {
    return eng::create<EaseBounceInOut>(inner);
}

namespace {
// The bounce of a ball dropped at t = 0 landing for good at t = 1.
float bounceOut(float t) {
    // Equals 2.75 squared, so the first arc reaches exactly 1 at t = 1 / 2.75. Each later arc is
    // the same parabola shifted to its own low point (0.75, 0.9375, 0.984375) and meets its
    // neighbours at 1; changing one constant alone would make the curve jump.
    constexpr float k = 7.5625f;
    if (t < 1.0f / 2.75f)
        return k * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}
}  // namespace

// The first half is the bounce mirrored in time and value, the second the bounce itself, each
// scaled to half the range. t = 0.25 gives about 0.117 and t = 0.75 about 0.883; the halves meet
// at 0.5.
float EaseBounceInOut::ease(float t) const {
    if (t < 0.5f)
        return (1.0f - bounceOut(1.0f - t * 2.0f)) * 0.5f;
    return bounceOut(t * 2.0f - 1.0f) * 0.5f + 0.5f;
}

EaseExponentialInOut* EaseExponentialInOut::create(ActionInterval* inner) {
    return eng::create<EaseExponentialInOut>(inner);
}

float EaseExponentialInOut::ease(float t) const {
    // The curve only approaches its ends (2^-10 short of them); pin them.
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    // Growth up to the middle, then its mirror image: t = 0.25 gives 0.5 * 2^-5 = 0.015625, t =
    // 0.75 gives 0.984375, and both formulas reach 0.5 at t = 0.5.
    if (t < 0.5f)
        return 0.5f * std::pow(2.0f, 10.0f * (t * 2.0f - 1.0f));
    return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t * 2.0f - 1.0f)));
}

EaseCubicInOut* EaseCubicInOut::create(ActionInterval* inner) {
    return eng::create<EaseCubicInOut>(inner);
}

// Two mirrored cubics that meet at 0.5: t = 0.25 gives 0.0625, and t = 0.75 has u = 0.5 and gives
// 0.9375. The ends come out as exactly 0 and 1, so no pinning is needed.
float EaseCubicInOut::ease(float t) const {
    if (t < 0.5f)
        return 4.0f * t * t * t;
    float u = -2.0f * t + 2.0f;
    return 1.0f - u * u * u / 2.0f;
}

}  // namespace eng
