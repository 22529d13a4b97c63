#pragma once
// The self-playing demo: a script in the automation language that plays the launch, the main
// menu, scene selection, the ten scenes of the chain, each through its level-complete popup's
// next button (or its own way on), and the photo screen's save and home to the main menu.

#include <string>

namespace app {

// `shotsFolder` "" takes no pictures; otherwise every moment worth seeing is written there as
// "NN-name.png", numbered in the order they are taken. `plays` > 1 plays the game that many times
// over, each from the main menu on, before the script ends (a soak in one process).
std::string autoplayScript(const std::string& shotsFolder, int plays = 1);

}  // namespace app
