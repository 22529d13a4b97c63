#include "screens/ScreenDecor.h"

#include "eng/scene.h"
#include "eng/sprite.h"
#include "promo/exitMenu.h"

namespace {

constexpr int kExitDialogZOrder = 100;
constexpr int kStripZOrder = 20;

}  // namespace

void addExitDialog(eng::Layer* screen, eng::Menu* menu) {
    if (exitMenu* dialog = exitMenu::createExitMenu(menu, screen)) {
        screen->addChild(dialog, kExitDialogZOrder);
    }
}

void addBlackStrip(eng::Layer* screen) {
    eng::Sprite* strip = eng::Sprite::create("black.png");
    strip->setAnchorPoint({0, 0});
    strip->setScale(9.8f, 10.0f);
    strip->setPosition(0, 640);
    screen->addChild(strip, kStripZOrder);
}
