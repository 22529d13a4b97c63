#pragma once
// The screen tests build no gameplay scene: each of the ten places of the scene table gets a plain
// screen reported under its scene's class name instead, so a test sees which scene a button
// started.

#include "shell/GameSceneRegistry.h"
#include "shell/loadAd.h"

class SceneDouble : public loadAd {
  public:
    SceneDouble() = default;
    ~SceneDouble() override = default;
    using loadAd::init;
    virtual bool init(const GameSceneRegistry::Entry& scene);

    const GameSceneRegistry::Entry& standsFor() const { return scene_; }

  private:
    GameSceneRegistry::Entry scene_{};
};

// Adds a double for every place of the chain.
void addSceneDoubles();
