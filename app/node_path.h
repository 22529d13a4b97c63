#pragma once
// Node paths of the automation script: child names separated by '/', "#N" for a child whose
// tag is N. The first element is searched depth-first through the whole tree (children in
// drawing order); each further element is a direct child of the node before it. Several chains
// may match; the first whose last node is visible on screen (it and every ancestor visible)
// wins, else the first chain.

#include <string_view>

#include "eng/math.h"

namespace eng {
class Node;
}

namespace app {

// The node `path` names under `root` (root itself is not a candidate), or null.
eng::Node* findNodeByPath(eng::Node* root, std::string_view path);

// It and every ancestor visible.
bool isVisibleOnScreen(const eng::Node* node);

// The node's bounding box carried into world (design) coordinates, and its centre.
eng::Rect worldBox(const eng::Node* node);
eng::Vec2 worldCentre(const eng::Node* node);

}  // namespace app
