/*
 * Wraps the engine's timed actions in short calls that start an action on the node and return at
 * once. Any callback travels inside the action as its last step, so stopping the node's actions
 * early also drops the callback.
 */
#include "scenes/NodeTweens.h"

#include <utility>

#include "eng/action.h"
#include "eng/node.h"

namespace {

// `tween`, then `arrived` when there is one.
void runThen(eng::Node* node, eng::FiniteTimeAction* tween, std::function<void()> arrived) {
    // An empty std::function must not be called, so without a callback the tween runs alone.
    if (arrived) {
        node->runAction(eng::Sequence::create(tween, eng::CallFunc::create(std::move(arrived))));
    } else {
        node->runAction(tween);
    }
}

void fadeAfter(eng::Node* node, float after, eng::FiniteTimeAction* fade) {
    node->runAction(eng::Sequence::create(eng::DelayTime::create(after), fade));
}

}  // namespace

void fadeIn(eng::Node* node, float seconds, float after) {
    fadeAfter(node, after, eng::FadeIn::create(seconds));
}

void fadeOut(eng::Node* node, float seconds, float after) {
    fadeAfter(node, after, eng::FadeOut::create(seconds));
}

void moveTo(eng::Node* node, eng::Vec2 position, float seconds, std::function<void()> arrived) {
    runThen(node, eng::MoveTo::create(seconds, position), std::move(arrived));
}

void moveBy(eng::Node* node, eng::Vec2 delta, float seconds) {
    node->runAction(eng::MoveBy::create(seconds, delta));
}

void flyTo(eng::Node* item, eng::Node* target, float seconds, std::function<void()> arrived) {
    // The landing point is worked out once, at take-off: a target that moves later isn't followed.
    // Both nodes need a parent.
    const eng::Vec2 world = target->parent()->convertToWorldSpace(target->position());
    const eng::Vec2 landing = item->parent()->convertToNodeSpace(world);
    // Spawn runs the move and the scaling side by side, and the easing wraps both so they keep
    // pace.
    runThen(item,
            eng::EaseCubicInOut::create(eng::Spawn::create(eng::MoveTo::create(seconds, landing),
                                                           eng::ScaleTo::create(seconds, 1.0f))),
            std::move(arrived));
}
