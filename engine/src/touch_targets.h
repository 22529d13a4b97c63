#pragma once
// What the engine's touchable widgets (menus, layout buttons) share.

#include "eng/node.h"

namespace eng {

// A node hidden itself or through an ancestor is not on screen and takes no touch.
inline bool isShownWithAncestors(const Node* node) {
    for (; node != nullptr; node = node->parent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

}  // namespace eng
