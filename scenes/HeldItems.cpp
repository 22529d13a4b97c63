/*
 * Moves carried items by acting directly on their nodes, and swaps the comb's picture together
 * with its anchor.
 */
#include "scenes/HeldItems.h"

#include <utility>

#include "eng/node.h"
#include "eng/sprite.h"
#include "scenes/NodeTweens.h"

void pickUp(eng::Node* item) {
    // An item picked up again on its way home stays with the finger.
    item->stopAllActions();
}

void dragTo(eng::Node* item, eng::Vec2 point) {
    item->setPosition(point);
}

void sendHome(eng::Node* item, eng::Vec2 home, std::function<void()> afterHome, float seconds) {
    // Ends any earlier move first, so two moves never pull the item at once.
    item->stopAllActions();
    moveTo(item, home, seconds, std::move(afterHome));
}

void holdComb(eng::Sprite* comb) {
    comb->setTexture("comb2.png");
    comb->setAnchorPoint({0.5f, 0.5f});
}

void layDownComb(eng::Sprite* comb) {
    comb->setTexture("comb1.png");
    // Left edge, just above half height.
    comb->setAnchorPoint({0.0f, 0.52f});
}
