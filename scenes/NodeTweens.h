#pragma once
// The moves the scenes give their nodes, each an action on the node itself, so that home, which
// stops the scene layer's chains, does not stop them.

#include <functional>

#include "eng/math.h"

namespace eng {
class Node;
}

// Waits `after`, then fades the node in or out in `seconds`.
void fadeIn(eng::Node* node, float seconds, float after = 0);
void fadeOut(eng::Node* node, float seconds, float after = 0);
// Moves in `seconds`; `arrived` runs when it is there.
void moveTo(eng::Node* node, eng::Vec2 position, float seconds, std::function<void()> arrived = {});
void moveBy(eng::Node* node, eng::Vec2 delta, float seconds);
// Flies `item` onto `target` (its place carried into the item's parent) while scaling it to 1,
// cubic eased in and out; `arrived` runs when it lands.
void flyTo(eng::Node* item, eng::Node* target, float seconds, std::function<void()> arrived = {});
