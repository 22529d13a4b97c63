#pragma once
// The script's `checkpoint LABEL` and `watch`: what is on screen, written into the event log so
// that a golden trace shows a hint left up or a button left armed. One `checkpoint` event, then one
// `node` event for every node drawn as visible (it and every ancestor visible), depth first in
// drawing order, so a difference reads as one line of a diff.

#include <string>

namespace eng {
class Node;
}

namespace app {

// Positions are rounded to a tenth of a design unit: finer than a pixel of the design area,
// coarse enough that a last bit of float arithmetic, which differs between compilers and
// libraries, does not reach the log.
void emitCheckpoint(eng::Node* scene, const std::string& label);

// What a checkpoint would list, in one line: a hash of its node lines and how many there are.
// The script's `watch` logs it after every frame in which it changed, so that a hint shown a
// frame late or a node moving a frame early shows at the frame where it happens.
struct ViewDigest {
    std::string hash;  // 16 hexadecimal digits
    int nodes = 0;

    bool operator==(const ViewDigest&) const = default;
};
ViewDigest viewDigest(eng::Node* scene);

}  // namespace app
