#pragma once
// The places of the gameplay chain (1 to 10), each with the class name and scene factory of the
// scene that stands there. Scene selection and the level-complete popup start scenes only through
// here, as the shell does not see the scene classes; the scene table
// (scenes/GamePlayScenes.h) fills every place at start-up through registerGamePlayScenes().

#include <span>
#include <string_view>
#include <vector>

namespace eng {
class Scene;
}

class GameSceneRegistry {
  public:
    using SceneFactory = eng::Scene* (*)();

    struct Entry {
        unsigned number;  // place in the chain, 1 to 10
        std::string_view className;
        // The layout files its build places (empty names for none), whose pictures may be
        // decoded before it is built.
        std::vector<std::string_view> layouts{};
    };

    static constexpr unsigned kSceneCount = 10;

    // The places added so far, in chain order.
    static std::span<const Entry> entries();
    // Null for a place nothing was added to, and outside 1 to 10.
    static const Entry* entry(unsigned number);

    // Hooks a scene class's scene factory to its place; a second add replaces the first. False,
    // with a log line, for a place outside 1 to 10.
    static bool add(const Entry& entry, SceneFactory factory);
    // Forgets every added place (tests add the scenes they need).
    static void clear();

    // A new scene of the class added for the place. Null, with a log line, for a place without
    // one; null outside 1 to 10.
    static eng::Scene* createScene(unsigned number);
    // Has the pictures of the place's layouts decoded while the current screen still plays, as
    // the screen to come (eng::Layout::prefetchNextScreen); nothing for an empty place.
    static void prefetchPictures(unsigned number);
};
