/*
 * Ties the ten gameplay scene classes to the rest of the game in two independent ways. One
 * function hands each class's createScene to the registry under the class name, so that a scene
 * can be asked for by string; the other turns a place in the chain into that scene's own
 * automation steps. Neither keeps state here, and a scene added to the chain needs an entry in
 * both.
 */
#include "scenes/GamePlayScenes.h"

#include "scenes/GamePlayScenceClassRoom.h"
#include "scenes/GamePlayScenceFirstClass.h"
#include "scenes/GamePlayScenceHairStyling.h"
#include "scenes/GamePlayScenceItemMagazine.h"
#include "scenes/GamePlayScenceJewelleryMaking.h"
#include "scenes/GamePlayScenceMakeUp.h"
#include "scenes/GamePlayScenceParty.h"
#include "scenes/GamePlayScenceShoeaMaking.h"
#include "scenes/GamePlayScenceSpa.h"
#include "scenes/GamePlayScenceTailorShop.h"
#include "shell/GameSceneRegistry.h"

// Only function addresses are passed, so no scene is built at this point.
void registerGamePlayScenes() {
    GameSceneRegistry::add("GamePlayScenceClassRoom", &GamePlayScenceClassRoom::createScene);
    GameSceneRegistry::add("GamePlayScenceItemMagazine", &GamePlayScenceItemMagazine::createScene);
    GameSceneRegistry::add("GamePlayScenceFirstClass", &GamePlayScenceFirstClass::createScene);
    GameSceneRegistry::add("GamePlayScenceHairStyling", &GamePlayScenceHairStyling::createScene);
    GameSceneRegistry::add("GamePlayScenceMakeUp", &GamePlayScenceMakeUp::createScene);
    GameSceneRegistry::add("GamePlayScenceTailorShop", &GamePlayScenceTailorShop::createScene);
    GameSceneRegistry::add("GamePlayScenceShoeaMaking", &GamePlayScenceShoeaMaking::createScene);
    GameSceneRegistry::add("GamePlayScenceSpa", &GamePlayScenceSpa::createScene);
    GameSceneRegistry::add("GamePlayScenceJewelleryMaking",
                           &GamePlayScenceJewelleryMaking::createScene);
    GameSceneRegistry::add("GamePlayScenceParty", &GamePlayScenceParty::createScene);
}

// The numbers are the GamePlaySceneId values plus one, not the registration order: 5 is the spa,
// enum value 4, though it is registered eighth.
std::string_view gamePlaySceneAutoplay(int sceneNumber) {
    switch (sceneNumber) {
        case 1:
            return GamePlayScenceClassRoom::autoplaySteps();
        case 2:
            return GamePlayScenceItemMagazine::autoplaySteps();
        case 3:
            return GamePlayScenceFirstClass::autoplaySteps();
        case 4:
            return GamePlayScenceHairStyling::autoplaySteps();
        case 5:
            return GamePlayScenceSpa::autoplaySteps();
        case 6:
            return GamePlayScenceMakeUp::autoplaySteps();
        case 7:
            return GamePlayScenceTailorShop::autoplaySteps();
        case 8:
            return GamePlayScenceShoeaMaking::autoplaySteps();
        case 9:
            return GamePlayScenceJewelleryMaking::autoplaySteps();
        case 10:
            return GamePlayScenceParty::autoplaySteps();
        // Numbers such as 0 or 11 end here; the view has a null data pointer, so go by its size.
        default:
            return {};
    }
}
