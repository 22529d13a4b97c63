/*
 * Changes opacities move by move until the target reaches its limit. rubMove() only reports that
 * the rub is done; settleRub() is a separate call that takes the layers the rest of the way.
 */
#include "scenes/Rubbing.h"

#include <algorithm>
#include <cstdint>

#include "eng/node.h"

namespace {

void stepOpacity(eng::Node* node, int step) {
    // Clamped as an int before narrowing, or 255 + 1 would wrap to 0.
    node->setOpacity(uint8_t(std::clamp(int(node->opacity()) + step, 0, 255)));
}

}  // namespace

bool rubMove(const RubDef& rubbing, int& moveCount,
             const std::function<void(std::string_view)>& playSound) {
    const bool removing = rubbing.direction == Rub::Remove;
    auto atLimit = [&] {
        const int opacity = rubbing.target->opacity();
        return removing ? opacity <= kRubRemovedOpacity : opacity >= kRubAppliedOpacity;
    };
    if (atLimit()) {
        return true;
    }
    ++moveCount;
    // A shared counter carries on between spots, so the sound falls at 40, 80 and so on across
    // them all.
    if (moveCount % kRubSoundEvery == 0) {
        playSound(rubbing.sound);
        if (rubbing.onSound) {
            rubbing.onSound();
        }
    }
    const int step = removing ? -1 : 1;
    stepOpacity(rubbing.target, step);
    for (eng::Node* node : rubbing.alongside) {
        stepOpacity(node, step);
    }
    for (eng::Node* node : rubbing.appearing) {
        stepOpacity(node, -step);
    }
    // Removing from 21 leaves 20: with doneOnReaching this move returns true, otherwise the next
    // one does.
    return rubbing.doneOnReaching && atLimit();
}

void settleRub(const RubDef& rubbing) {
    const uint8_t gone = rubbing.direction == Rub::Remove ? 0 : 255;
    rubbing.target->setOpacity(gone);
    for (eng::Node* node : rubbing.alongside) {
        node->setOpacity(gone);
    }
    for (eng::Node* node : rubbing.appearing) {
        node->setOpacity(uint8_t(255 - gone));
    }
}
