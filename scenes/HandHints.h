#pragma once
// A scene's hand hints: each taps ("HandAni", looping) from the start and is hidden until a step
// shows it. Hints are known by name; an empty name means the first one (a scene's only or main
// hint). A name no hint has, or a scene without hints, gets a log line and nothing happens.

#include <string>
#include <string_view>
#include <vector>

#include "eng/math.h"

namespace eng {
class Node;
class Timeline;
}  // namespace eng

class HandHints {
  public:
    // `owner` names the scene in the log lines.
    explicit HandHints(std::string_view owner) : owner_(owner) {}

    // `hand` as a hint, on the timeline already run on it.
    void add(std::string_view name, eng::Node* hand, eng::Timeline* timeline);
    // The hint of that name; null, with a log line, when there is none.
    eng::Node* find(std::string_view name) const;
    // The first hint; null in a scene without one.
    eng::Node* first() const { return hands_.empty() ? nullptr : hands_.front().node; }

    void show(std::string_view name);
    void hide(std::string_view name);
    void move(std::string_view name, eng::Vec2 position);
    void hideAt(std::string_view name, eng::Vec2 position);

  private:
    struct Hint {
        std::string name;
        eng::Node* node;
    };
    std::string_view owner_;
    std::vector<Hint> hands_;
};
