/*
 * Builds a simple screen from one registry entry: a background, the entry's numbered title picture
 * and a home button. create() passes the entry on to init(), which keeps a pointer to it and adds
 * the sprites and the menu. From then on the only way out is the button, whose callback clears the
 * event listeners and runs the scene selection.
 */
#include "shell/PlaceholderScene.h"

#include <string>

#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/log.h"
#include "eng/menu.h"
#include "eng/scene.h"
#include "eng/sprite.h"
#include "shell/GamePlaySceneSelection.h"
#include "shell/ScreenFactory.h"

namespace {

constexpr const char* kBackground = "Placeholder/bg.png";
constexpr eng::Vec2 kTitlePosition{480, 360};
constexpr eng::Vec2 kHomePosition{60, 580};
constexpr int kMenuZOrder = 4;

}  // namespace

PlaceholderScene* PlaceholderScene::create(const GameSceneRegistry::Entry& scene) {
    // Named after the scene it stands for, so a run reads as it will once the scene exists.
    return makeScreenReportedAs<PlaceholderScene>(scene.className, scene);
}

eng::Scene* PlaceholderScene::createScene(const GameSceneRegistry::Entry& scene) {
    eng::Scene* root = eng::Scene::create();
    // When init fails the screen is null; the caller still gets a scene, only without children.
    if (PlaceholderScene* screen = create(scene)) {
        root->addChild(screen, 0);
    }
    return root;
}

bool PlaceholderScene::init(const GameSceneRegistry::Entry& scene) {
    if (!loadAd::init()) {
        return false;
    }
    // Only the address is kept, so the entry must outlive this screen.
    scene_ = &scene;
    setName(scene.className);
    eng::log(std::string(scene.className) + " is not built yet: showing its stand-in");

    eng::Sprite* background = eng::Sprite::create(kBackground);
    background->setPosition(480, 320);
    addChild(background, 0);

    // The entry's number picks the file: number 7 loads "Placeholder/7.png".
    eng::Sprite* title =
        eng::Sprite::create("Placeholder/" + std::to_string(scene.number) + ".png");
    title->setPosition(kTitlePosition);
    addChild(title, 1);

    home_ = eng::MenuItemImage::create("home.png", "home.png",
                                       [this](eng::Ref* sender) { menuCallback(sender); });
    home_->setPosition(kHomePosition);
    eng::Menu* menu = eng::Menu::create(home_);
    menu->setPosition(0, 0);
    addChild(menu, kMenuZOrder);
    return true;
}

void PlaceholderScene::menuCallback(eng::Ref* sender) {
    if (sender != home_) {
        return;
    }
    // Disabled first, so a second tap during the change cannot start another one.
    home_->setEnabled(false);
    stopAllEffect();
    playEffect("sounds/selection.mp3", false);
    // Must come before createScene(): listeners the new screen registers while it is built would
    // be removed too.
    eng::Director::instance().eventDispatcher().removeAllEventListeners();
    runWithInterScene(GamePlaySceneSelection::createScene());
}
