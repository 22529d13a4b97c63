/*
 * Fills every place of the scene registry with a builder whose scene holds a plain screen reported
 * under that place's class name. The place number is a template argument, so each builder is a
 * function of its own that needs no arguments.
 */
#include "scene_doubles.h"

#include <utility>

#include "eng/scene.h"
#include "scenes/GamePlayScenes.h"
#include "shell/ScreenFactory.h"

namespace {

template <unsigned Number>
eng::Scene* createDouble() {
    const GameSceneRegistry::Entry scene = {Number, gamePlayScenes()[Number - 1].frame.className};
    eng::Scene* root = eng::Scene::create();
    if (SceneDouble* screen = makeScreenReportedAs<SceneDouble>(scene.className, scene)) {
        // When the screen cannot be made, the scene is still returned, only empty.
        root->addChild(screen, 0);
    }
    return root;
}

// The sequence counts from 0 and places from 1: index 0 fills place 1 and index 9 fills place 10.
template <unsigned... Numbers>
void addDoubles(std::integer_sequence<unsigned, Numbers...>) {
    (GameSceneRegistry::add({Numbers + 1, gamePlayScenes()[Numbers].frame.className},
                            &createDouble<Numbers + 1>),
     ...);
}

}  // namespace

bool SceneDouble::init(const GameSceneRegistry::Entry& scene) {
    if (!loadAd::init()) {
        return false;
    }
    scene_ = scene;
    setName(scene.className);
    return true;
}

void addSceneDoubles() {
    addDoubles(std::make_integer_sequence<unsigned, GameSceneRegistry::kSceneCount>());
}
