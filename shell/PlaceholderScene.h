#pragma once
// Stands in for a gameplay scene whose class is not built yet: it carries that class's name (in
// the `screen` event and as the layer's name), shows the scene's title and a home button that
// leads back to scene selection, and says in the log that the scene is not built yet. So every
// button and every next of the chain leads somewhere from the first day.

#include "shell/GameSceneRegistry.h"
#include "shell/loadAd.h"

namespace eng {
class MenuItemImage;
class Ref;
}  // namespace eng

class PlaceholderScene : public loadAd {
  public:
    static PlaceholderScene* create(const GameSceneRegistry::Entry& scene);
    static eng::Scene* createScene(const GameSceneRegistry::Entry& scene);

    PlaceholderScene() = default;
    ~PlaceholderScene() override = default;
    using loadAd::init;
    virtual bool init(const GameSceneRegistry::Entry& scene);

    const GameSceneRegistry::Entry* standsFor() const { return scene_; }
    eng::MenuItemImage* homeButton() const { return home_; }

  private:
    void menuCallback(eng::Ref* sender);

    const GameSceneRegistry::Entry* scene_ = nullptr;
    eng::MenuItemImage* home_ = nullptr;
};
