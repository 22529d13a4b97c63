#include "eng/timeline.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "eng/director.h"
#include "eng/layout.h"
#include "eng/log.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "layout_document.h"

namespace eng {

using layout_document::Key;
using layout_document::Track;
using layout_document::TrackProperty;

struct Timeline::Binding {
    const Track* track = nullptr;
    WeakRef<Node> node;
};

namespace {

// Frames reached within this of the end count as the end, so float time steps that add up
// to exactly the animation's length end it on that step and not one later.
constexpr double kFrameEpsilon = 1e-4;

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Whether a step from frame `before` to `after` (later, no wrap) changes what the track shows:
// it reaches one of the track's keys, or it moves between two keys of a property that tweens.
// Between such moments the timeline leaves the node alone, so what the code sets on it (a
// node hidden, a hint moved) holds until the animation reaches the track's next key.
bool trackChanges(const Track& track, double before, double after) {
    const std::vector<Key>& keys = track.keys;
    auto next = std::upper_bound(keys.begin(), keys.end(), before,
                                 [](double f, const Key& key) { return f < key.frame; });
    if (next != keys.end() && next->frame <= after + kFrameEpsilon)
        return true;
    bool tweens =
        track.property != TrackProperty::Visible && track.property != TrackProperty::Picture;
    return tweens && next != keys.begin() && next != keys.end();
}

// Whether the animation from `from` to `to` (a stop at a frame: from == to) shows the track: a
// holding track always, one that does not hold only where the two share frames.
bool shownBy(const Track& track, int from, int to) {
    if (track.holds)
        return true;
    const int first = track.keys.front().frame;
    const int last = track.keys.back().frame;
    if (from == to)
        return from >= first && from <= last;
    return std::min(to, last) > std::max(from, first);
}

void applyTrack(Node* node, const Track& track, double frame) {
    const std::vector<Key>& keys = track.keys;
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](double f, const Key& key) { return f < key.frame; });
    const Key& from = next == keys.begin() ? keys.front() : *(next - 1);
    const Key& to = next == keys.end() ? keys.back() : *next;
    float t = 0;
    if (&from != &to && to.frame > from.frame) {
        t = layout_document::applyEase(from.ease,
                                       float((frame - from.frame) / (to.frame - from.frame)));
    }
    auto value = [&](int i) { return lerp(from.values[i], to.values[i], t); };
    switch (track.property) {
        case TrackProperty::Position:
            node->setPosition(value(0), value(1));
            break;
        case TrackProperty::Scale:
            node->setScale(value(0), value(1));
            break;
        case TrackProperty::Rotation:
            node->setRotation(value(0));
            break;
        case TrackProperty::Opacity:
            node->setOpacity(uint8_t(std::lround(std::clamp(value(0), 0.0f, 255.0f))));
            break;
        case TrackProperty::Visible:
            node->setVisible(from.values[0] != 0);
            break;
        case TrackProperty::Color: {
            auto channel = [&](int i) {
                return uint8_t(std::lround(std::clamp(value(i), 0.0f, 255.0f)));
            };
            node->setColor({channel(0), channel(1), channel(2)});
            break;
        }
        case TrackProperty::Picture:
            if (auto* sprite = dynamic_cast<Sprite*>(node);
                sprite && sprite->pictureName() != from.picture) {
                sprite->setTexture(from.picture);
            }
            break;
    }
}

}  // namespace

Timeline::Timeline() = default;
Timeline::~Timeline() = default;

Timeline* Timeline::create(std::string_view file) {
    return eng::create<Timeline>(file);
}

bool Timeline::init(std::string_view file) {
    file_ = file;
    document_ = layout_document::load(file);
    to_ = duration();
    return true;
}

int Timeline::duration() const {
    return document_ ? document_->duration : 0;
}

bool Timeline::animationRange(std::string_view name, int& from, int& to) const {
    if (!document_)
        return false;
    for (const auto& animation : document_->animations) {
        if (animation.name == name) {
            from = animation.from;
            to = animation.to;
            return true;
        }
    }
    return false;
}

bool Timeline::hasAnimation(std::string_view name) const {
    int from = 0, to = 0;
    return animationRange(name, from, to);
}

void Timeline::play(std::string_view animation, bool loop) {
    int from = 0, to = 0;
    if (!animationRange(animation, from, to)) {
        logf("timeline: %s: no animation \"%.*s\"", file_.c_str(), int(animation.size()),
             animation.data());
        EventSink::emit("missing", {{"file", file_}, {"name", animation}});
        return;
    }
    from_ = from;
    to_ = to;
    shownFrom_ = from;
    shownTo_ = to;
    loop_ = loop;
    frame_ = from;
    playing_ = true;
    positioned_ = true;
    playedIn_ = Director::instance().frameIndex();
    report({{"name", animation}, {"loop", loop}});
    applyFrame();
}

void Timeline::gotoFrameAndPause(int frame) {
    if (frame < 0 || frame > duration()) {
        logf("timeline: %s: frame %d is outside the timeline (0..%d)", file_.c_str(), frame,
             duration());
        EventSink::emit("missing", {{"file", file_}, {"name", "frame " + std::to_string(frame)}});
        frame = std::clamp(frame, 0, duration());
    }
    playing_ = false;
    frame_ = frame;
    shownFrom_ = frame;
    shownTo_ = frame;
    positioned_ = true;
    report({{"goto", true}, {"frame", frame}});
    applyFrame();
}

void Timeline::pause() {
    playing_ = false;
}

void Timeline::resume() {
    if (positioned_)
        playing_ = true;
}

void Timeline::setTimeSpeed(float speed) {
    speed_ = std::max(0.0f, speed);
}

void Timeline::report(std::vector<EventField> fields) {
    if (target_ == nullptr) {
        pendingReports_.push_back(std::move(fields));
        return;
    }
    fields.insert(fields.begin(), EventField("node", target_->name()));
    EventSink::emit("anim", std::move(fields));
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    bindTracks();
    for (auto& fields : pendingReports_)
        report(std::move(fields));
    pendingReports_.clear();
    if (positioned_)
        applyFrame();
}

void Timeline::stop() {
    bindings_.clear();
    Action::stop();
}

void Timeline::bindTracks() {
    bindings_.clear();
    if (!document_ || target_ == nullptr)
        return;
    bindings_.reserve(document_->tracks.size());
    // Several tracks address the same node; each path is looked up (and reported) once.
    std::unordered_map<std::string_view, Node*> resolved;
    for (const Track& track : document_->tracks) {
        auto [known, added] = resolved.try_emplace(track.nodePath, nullptr);
        if (added)
            known->second = Layout::findNode(target_, track.nodePath, file_);
        if (known->second != nullptr)
            bindings_.push_back({&track, WeakRef<Node>(known->second)});
    }
}

void Timeline::step(float dt) {
    // A play during this frame (from input, a callback) takes its first step on the next one.
    if (!playing_ || target_ == nullptr || playedIn_ == Director::instance().frameIndex())
        return;
    const double before = frame_;
    frame_ += double(dt) * kFramesPerSecond * speed_;
    bool wrapped = false;
    if (frame_ >= to_ - kFrameEpsilon) {
        const double length = to_ - from_;
        if (!loop_ || length <= 0) {
            frame_ = to_;
            playing_ = loop_;
        } else if (frame_ > to_ + kFrameEpsilon) {
            frame_ = from_ + std::fmod(frame_ - from_, length);
            wrapped = true;
        }
    }
    // A wrap is a jump back to the start: every track shows that frame again.
    if (wrapped) {
        applyFrame();
    } else {
        applyFrame(before);
    }
}

void Timeline::applyFrame(double since) {
    if (target_ == nullptr)
        return;
    for (const Binding& binding : bindings_) {
        Node* node = binding.node.get();
        if (node == nullptr)
            continue;
        const Track& track = *binding.track;
        if (!shownBy(track, shownFrom_, shownTo_))
            continue;
        if (since < 0 || trackChanges(track, since, frame_))
            applyTrack(node, track, frame_);
    }
}

}  // namespace eng
