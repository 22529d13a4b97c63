#pragma once
// Hooks the ten gameplay scene classes into the scene registry, so that scene selection, the
// level-complete popup and the next buttons reach them. Called once at start-up; calling it
// again changes nothing.

#include <string_view>

void registerGamePlayScenes();

// The steps that play a scene by itself in the automation script language, from the end of the
// fade into it to its level-complete popup (the make-up leaves by its own next button, the
// party by its camera); "" outside the chain. A line `shot NAME` marks a moment worth a
// picture. `sceneNumber` is the scene's place in the chain, 1 to 10.
std::string_view gamePlaySceneAutoplay(int sceneNumber);
