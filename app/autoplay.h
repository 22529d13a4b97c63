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

// One play of autoplayScript(shotsFolder, plays), `play` counted from 0: its lines, the shots
// numbered as there, the script's end after the last play, and the line of autoplayScript's text
// it starts on. A run of many plays parses and plays one at a time, so that what it holds of the
// script does not grow with the plays.
struct AutoplayPlay {
    std::string text;
    int firstLine = 1;
};
AutoplayPlay autoplayPlay(const std::string& shotsFolder, int play, int plays);

}  // namespace app
