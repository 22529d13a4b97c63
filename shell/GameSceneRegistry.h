#pragma once
// The ten gameplay scenes in the order of the chain (classroom first, party last), each by its
// place (1 to 10), its class name and its title. Scene selection and the level-complete popup
// start scenes only through here (the shell does not see the scene classes), and
// registerGamePlayScenes() (scenes/GamePlayScenes.h) adds all ten at start-up:
//
//   GameSceneRegistry::add("GamePlayScenceSpa", &GamePlayScenceSpa::createScene);

#include <span>
#include <string_view>

namespace eng {
class Scene;
}

class GameSceneRegistry {
  public:
    using SceneFactory = eng::Scene* (*)();

    struct Entry {
        unsigned number;  // place in the chain, 1 to 10
        std::string_view className;
        std::string_view title;
    };

    static constexpr unsigned kSceneCount = 10;

    // All ten, in chain order.
    static std::span<const Entry> entries();
    // Null outside 1 to 10.
    static const Entry* entry(unsigned number);
    static const Entry* entryNamed(std::string_view className);

    // Hooks a scene class's scene factory to its place; a second add replaces the first. False,
    // with a log line, for a class name that is not one of the ten.
    static bool add(std::string_view className, SceneFactory factory);
    static bool isAdded(unsigned number);
    // Forgets every added factory (tests add the scenes they need).
    static void clear();

    // A new scene of the class added for the place. Null, with a log line, for a place without
    // one; null outside 1 to 10.
    static eng::Scene* createScene(unsigned number);
};
