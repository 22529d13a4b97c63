#include "scenes/GamePlayScenes.h"

#include "scenes/GamePlayScenceClassRoom.h"
#include "scenes/GamePlayScenceItemMagazine.h"
#include "shell/GameSceneRegistry.h"

void registerGamePlayScenes() {
    GameSceneRegistry::add("GamePlayScenceClassRoom", &GamePlayScenceClassRoom::createScene);
    GameSceneRegistry::add("GamePlayScenceItemMagazine", &GamePlayScenceItemMagazine::createScene);
}

std::string_view gamePlaySceneAutoplay(int sceneNumber) {
    switch (sceneNumber) {
        case 1:
            return GamePlayScenceClassRoom::autoplaySteps();
        case 2:
            return GamePlayScenceItemMagazine::autoplaySteps();
        default:
            return {};
    }
}
