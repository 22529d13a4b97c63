#pragma once
// Hooks every gameplay scene class built so far into the scene registry, so that scene
// selection, the level-complete popup and the next buttons reach them. Called once at start-up;
// calling it again changes nothing.

void registerGamePlayScenes();
