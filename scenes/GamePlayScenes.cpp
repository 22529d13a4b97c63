#include "scenes/GamePlayScenes.h"

#include "scenes/GamePlayScenceClassRoom.h"
#include "scenes/GamePlayScenceMakeUp.h"
#include "shell/GameSceneRegistry.h"

void registerGamePlayScenes() {
    GameSceneRegistry::add("GamePlayScenceClassRoom", &GamePlayScenceClassRoom::createScene);
    GameSceneRegistry::add("GamePlayScenceMakeUp", &GamePlayScenceMakeUp::createScene);
}

std::string_view gamePlaySceneAutoplay(int sceneNumber) {
    switch (sceneNumber) {
        case 1:
            return GamePlayScenceClassRoom::autoplaySteps();
        case 6:
            return GamePlayScenceMakeUp::autoplaySteps();
        default:
            return {};
    }
}
