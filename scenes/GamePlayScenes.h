#pragma once
// The ten gameplay scenes in one table, a row each in the order of the chain (classroom first,
// party last): the scene's id, its class's scene factory, the steps that play it by itself and
// its row of the frame's settings (class name, layouts, level, where next leads). The scene
// registry, the chain, scene selection's buttons and the self-playing demo all read it.

#include <span>
#include <string_view>

#include "scenes/GamePlaySceneSettings.h"

namespace eng {
class Scene;
}

struct GamePlaySceneRow {
    GamePlaySceneId id;
    eng::Scene* (*createScene)();
    // The steps that play the scene by itself in the automation script language, from the end
    // of the fade into it to its level-complete popup (the make-up leaves by its own next
    // button, the party by its camera): `step NAME` lines that walk the scene's step table. A
    // line `shot NAME` marks a moment worth a picture.
    std::string_view (*autoplaySteps)();
    GamePlaySceneSettings frame;
};

// The rows in chain order: row N (from 0) is the scene at place N + 1.
std::span<const GamePlaySceneRow> gamePlayScenes();

// Hooks the ten scene classes into the scene registry under their places, so that scene
// selection, the level-complete popup and the next buttons reach them. Called once at start-up;
// calling it again changes nothing.
void registerGamePlayScenes();
