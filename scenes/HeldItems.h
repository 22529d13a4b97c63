#pragma once
// Items the finger carries: picked up, dragged, sent back to their place; and the comb of the
// first class and the hair styling, held by its middle and laid down by its handle, each way with
// a picture of its own.

#include <functional>

#include "eng/math.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

// Picking one up stops its way home; dropping it sends it home in `seconds` (0.3 s unless a
// scene says otherwise) and `afterHome` runs when it arrives.
inline constexpr float kDropBackSeconds = 0.3f;
void pickUp(eng::Node* item);
void dragTo(eng::Node* item, eng::Vec2 point);
void sendHome(eng::Node* item, eng::Vec2 home, std::function<void()> afterHome = {},
              float seconds = kDropBackSeconds);

void holdComb(eng::Sprite* comb);
void layDownComb(eng::Sprite* comb);
