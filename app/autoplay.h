#pragma once
// The self-playing demo: a script in the automation language that plays the launch, the main
// menu, scene selection and then every scene of the chain that can play itself, each through its
// level-complete popup's next button, until the first scene that cannot.

#include <string>

namespace app {

// `shotsFolder` "" takes no pictures; otherwise every moment worth seeing is written there as
// "NN-name.png", numbered in the order they are taken.
std::string autoplayScript(const std::string& shotsFolder);

}  // namespace app
