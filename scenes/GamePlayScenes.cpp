#include "scenes/GamePlayScenes.h"

#include "scenes/GamePlayScenceClassRoom.h"
#include "shell/GameSceneRegistry.h"

void registerGamePlayScenes() {
    GameSceneRegistry::add("GamePlayScenceClassRoom", &GamePlayScenceClassRoom::createScene);
}
