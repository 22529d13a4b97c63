/*
 * Keeps a scene's hint nodes in the order they were added and shows, hides or moves them by name.
 * Each of these calls goes through find(), which logs a miss and returns null, so callers need no
 * check of their own.
 */
#include "scenes/HandHints.h"

#include "eng/log.h"
#include "eng/node.h"
#include "eng/timeline.h"

void HandHints::add(std::string_view name, eng::Node* hand, eng::Timeline* timeline) {
    timeline->play("HandAni", true);
    hand->setVisible(false);
    hands_.push_back({std::string(name), hand});
}

eng::Node* HandHints::find(std::string_view name) const {
    // The first match wins: an empty name stops at the first hint, and a later hint with a
    // duplicate name is never reached.
    for (const Hint& hand : hands_) {
        if (name.empty() || hand.name == name) {
            return hand.node;
        }
    }
    // A string_view need not end in a null character, which %s requires, hence the copy.
    const std::string scene(owner_);
    if (name.empty()) {
        eng::logf("%s: no hand hint", scene.c_str());
    } else {
        eng::logf("%s: no hand hint \"%.*s\"", scene.c_str(), int(name.size()), name.data());
    }
    return nullptr;
}

void HandHints::show(std::string_view name) {
    if (eng::Node* hand = find(name)) {
        hand->setVisible(true);
    }
}

void HandHints::hide(std::string_view name) {
    if (eng::Node* hand = find(name)) {
        hand->setVisible(false);
    }
}

void HandHints::move(std::string_view name, eng::Vec2 position) {
    if (eng::Node* hand = find(name)) {
        hand->setPosition(position);
    }
}

void HandHints::hideAt(std::string_view name, eng::Vec2 position) {
    if (eng::Node* hand = find(name)) {
        hand->setVisible(false);
        hand->setPosition(position);
    }
}
