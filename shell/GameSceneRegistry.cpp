/*
 * Pairs a fixed table of scenes with an equally long array of factory pointers that is filled at
 * run time. add() finds the slot by class name and createScene() by number, both using number - 1
 * as the index. A place yields a scene only after its factory has been added.
 */
#include "shell/GameSceneRegistry.h"

#include <array>
#include <string>

#include "eng/log.h"

namespace {

// Rows must stay in number order without gaps, because entry() takes row number - 1 without
// comparing the number stored there.
constexpr std::array<GameSceneRegistry::Entry, GameSceneRegistry::kSceneCount> kChain = {{
    {1, "GamePlayScenceClassRoom", "Classroom"},
    {2, "GamePlayScenceItemMagazine", "Item magazine"},
    {3, "GamePlayScenceFirstClass", "First class"},
    {4, "GamePlayScenceHairStyling", "Hair styling"},
    {5, "GamePlayScenceSpa", "Spa"},
    {6, "GamePlayScenceMakeUp", "Make-up"},
    {7, "GamePlayScenceTailorShop", "Tailor shop"},
    {8, "GamePlayScenceShoeaMaking", "Shoe making"},
    {9, "GamePlayScenceJewelleryMaking", "Jewellery making"},
    {10, "GamePlayScenceParty", "Party"},
}};

// Created on first use, so add() also works during another file's static initialisation. The empty
// braces make every slot null, which means "not added".
std::array<GameSceneRegistry::SceneFactory, GameSceneRegistry::kSceneCount>& factories() {
    static std::array<GameSceneRegistry::SceneFactory, GameSceneRegistry::kSceneCount> added{};
    return added;
}

}  // namespace

std::span<const GameSceneRegistry::Entry> GameSceneRegistry::entries() {
    return kChain;
}

const GameSceneRegistry::Entry* GameSceneRegistry::entry(unsigned number) {
    // The number is unsigned, so a negative value converted by a caller arrives as a huge one and
    // fails the upper bound.
    if (number < 1 || number > kSceneCount) {
        return nullptr;
    }
    return &kChain[number - 1];
}

const GameSceneRegistry::Entry* GameSceneRegistry::entryNamed(std::string_view className) {
    for (const Entry& candidate : kChain) {
        if (candidate.className == className) {
            return &candidate;
        }
    }
    return nullptr;
}

bool GameSceneRegistry::add(std::string_view className, SceneFactory factory) {
    const Entry* found = entryNamed(className);
    if (found == nullptr) {
        eng::log("scene registry: \"" + std::string(className) +
                 "\" is not one of the ten gameplay scenes");
        return false;
    }
    // "GamePlayScenceSpa" has number 5 and goes to slot 4.
    factories()[found->number - 1] = factory;
    return true;
}

bool GameSceneRegistry::isAdded(unsigned number) {
    // The range check must come first: for 0, number - 1 would wrap round to a huge index.
    return entry(number) != nullptr && factories()[number - 1] != nullptr;
}

void GameSceneRegistry::clear() {
    factories().fill(nullptr);
}

eng::Scene* GameSceneRegistry::createScene(unsigned number) {
    const Entry* found = entry(number);
    if (found == nullptr) {
        return nullptr;
    }
    // The index is in range here because entry() has already turned away 0 and anything above 10.
    if (SceneFactory factory = factories()[number - 1]) {
        return factory();
    }
    eng::log("scene registry: no scene class is added for \"" + std::string(found->className) +
             "\"");
    return nullptr;
}
