#include "scenes/GamePlayScenes.h"

#include "scenes/GamePlayScenceClassRoom.h"
#include "scenes/GamePlayScenceJewelleryMaking.h"
#include "scenes/GamePlayScenceShoeaMaking.h"
#include "shell/GameSceneRegistry.h"

void registerGamePlayScenes() {
    GameSceneRegistry::add("GamePlayScenceClassRoom", &GamePlayScenceClassRoom::createScene);
    GameSceneRegistry::add("GamePlayScenceShoeaMaking", &GamePlayScenceShoeaMaking::createScene);
    GameSceneRegistry::add("GamePlayScenceJewelleryMaking",
                           &GamePlayScenceJewelleryMaking::createScene);
}

std::string_view gamePlaySceneAutoplay(int sceneNumber) {
    switch (sceneNumber) {
        case 1:
            return GamePlayScenceClassRoom::autoplaySteps();
        case 8:
            return GamePlayScenceShoeaMaking::autoplaySteps();
        case 9:
            return GamePlayScenceJewelleryMaking::autoplaySteps();
        default:
            return {};
    }
}
