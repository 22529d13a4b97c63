#include "scenes/GamePlayScenes.h"

#include "scenes/GamePlayScenceClassRoom.h"
#include "shell/GameSceneRegistry.h"

void registerGamePlayScenes() {
    GameSceneRegistry::add("GamePlayScenceClassRoom", &GamePlayScenceClassRoom::createScene);
}

std::string_view gamePlaySceneAutoplay(int sceneNumber) {
    switch (sceneNumber) {
        case 1:
            return GamePlayScenceClassRoom::autoplaySteps();
        default:
            return {};
    }
}
