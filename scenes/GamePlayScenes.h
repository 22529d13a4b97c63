#pragma once
// Hooks every gameplay scene class built so far into the scene registry, so that scene
// selection, the level-complete popup and the next buttons reach them. Called once at start-up;
// calling it again changes nothing.

#include <string_view>

void registerGamePlayScenes();

// The steps that play a scene by itself in the automation script language, from the end of the
// fade into it to its level-complete popup (a scene without one leaves by its own next button);
// "" for a scene that cannot play itself yet. A line
// `shot NAME` marks a moment worth a picture. `sceneNumber` is the scene's place in the chain,
// 1 to 10.
std::string_view gamePlaySceneAutoplay(int sceneNumber);
