/*
 * Keeps the gameplay chain in two process-wide containers: a vector of entries sorted by place,
 * and an array of factories indexed by place - 1. add() writes both and clear() empties both, so
 * they stay in step. entry() and prefetchPictures() read the vector, while createScene() reads
 * only the array.
 */
#include "shell/GameSceneRegistry.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "eng/layout.h"
#include "eng/log.h"
#include "shell/loadAd.h"

namespace {

// Sorted by place.
std::vector<GameSceneRegistry::Entry>& addedEntries() {
    // Created on first use, so add() works even when called during static initialisation. Pointers
    // from entry() and spans from entries() go stale when a later add() or clear() changes this
    // vector.
    static std::vector<GameSceneRegistry::Entry> added;
    return added;
}

std::array<GameSceneRegistry::SceneFactory, GameSceneRegistry::kSceneCount>& factories() {
    static std::array<GameSceneRegistry::SceneFactory, GameSceneRegistry::kSceneCount> added{};
    return added;
}

bool inChain(unsigned number) {
    return number >= 1 && number <= GameSceneRegistry::kSceneCount;
}

}  // namespace

std::span<const GameSceneRegistry::Entry> GameSceneRegistry::entries() {
    return addedEntries();
}

const GameSceneRegistry::Entry* GameSceneRegistry::entry(unsigned number) {
    for (const Entry& candidate : addedEntries()) {
        if (candidate.number == number) {
            return &candidate;
        }
    }
    return nullptr;
}

bool GameSceneRegistry::add(const Entry& entry, SceneFactory factory) {
    // Checked before anything is changed. It also protects the index below, since place 0 minus 1
    // would wrap to a huge unsigned value.
    if (!inChain(entry.number)) {
        eng::log("scene registry: \"" + std::string(entry.className) + "\" at place " +
                 std::to_string(entry.number) + " is outside the chain of " +
                 std::to_string(kSceneCount));
        return false;
    }
    std::vector<Entry>& added = addedEntries();
    // Finds the first place not below the new one: with 2 and 5 present, adding 3 inserts before
    // 5, and adding 5 again overwrites it.
    auto at = std::lower_bound(added.begin(), added.end(), entry.number,
                               [](const Entry& e, unsigned number) { return e.number < number; });
    if (at != added.end() && at->number == entry.number) {
        *at = entry;
    } else {
        added.insert(at, entry);
    }
    factories()[entry.number - 1] = factory;
    return true;
}

void GameSceneRegistry::clear() {
    addedEntries().clear();
    factories().fill(nullptr);
}

eng::Scene* GameSceneRegistry::createScene(unsigned number) {
    if (!inChain(number)) {
        return nullptr;
    }
    if (SceneFactory factory = factories()[number - 1]) {
        return factory();
    }
    eng::log("scene registry: no scene class is added for place " + std::to_string(number));
    return nullptr;
}

void GameSceneRegistry::prefetchPictures(unsigned number) {
    const Entry* place = entry(number);
    if (place == nullptr) {
        return;
    }
    std::vector<std::string_view> files;
    for (std::string_view file : place->layouts) {
        // Empty names stand for no layout and are dropped; the overlay pictures are requested even
        // if no name remains.
        if (!file.empty()) {
            files.push_back(file);
        }
    }
    eng::Layout::prefetchNextScreen(files, loadAd::overlayPictures());
}
