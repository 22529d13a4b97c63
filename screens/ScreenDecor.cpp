/*
 * Adds shared pieces to a screen passed in by the caller: the exit dialog, the strip for the
 * banner's band and a passing notice. Nothing is kept here between calls; the notice is found
 * again by its node name.
 */
#include "screens/ScreenDecor.h"

#include "eng/action.h"
#include "eng/log.h"
#include "eng/scene.h"
#include "eng/sprite.h"
#include "promo/exitMenu.h"

namespace {

constexpr int kExitDialogZOrder = 100;
constexpr int kStripZOrder = 20;
// Above the strip and the photo frame, below the exit dialog.
constexpr int kNoticeZOrder = 30;
constexpr const char* kNoticeName = "photoNotSaved";
constexpr float kNoticeSeconds = 3.0f;
constexpr float kNoticeFadeSeconds = 0.5f;

}  // namespace

void addExitDialog(eng::Layer* screen, eng::Menu* menu) {
    // The factory may return null, and the screen then simply gets no dialog.
    if (exitMenu* dialog = exitMenu::createExitMenu(menu, screen)) {
        screen->addChild(dialog, kExitDialogZOrder);
    }
}

void addBlackStrip(eng::Layer* screen) {
    eng::Sprite* strip = eng::Sprite::create("black.png");
    strip->setAnchorPoint({0, 0});
    strip->setScale(9.8f, 10.0f);
    // With the anchor at the lower left corner, the strip grows upwards from y = 640 and covers
    // nothing below it.
    strip->setPosition(0, 640);
    screen->addChild(strip, kStripZOrder);
}

void showPhotoNotSaved(eng::Node* screen) {
    eng::log("photo: the screen capture failed; the photo was not saved");
    // A second failure replaces the notice and restarts its time instead of stacking another on
    // top.
    if (eng::Node* earlier = screen->childByName(kNoticeName)) {
        earlier->removeFromParent();
    }
    eng::Sprite* notice = eng::Sprite::create("photoNotSaved.png");
    notice->setName(kNoticeName);
    notice->setPosition(480, 320);
    screen->addChild(notice, kNoticeZOrder);
    // Gone after 3 + 0.5 = 3.5 s.
    notice->runAction(eng::Sequence::create(
        eng::DelayTime::create(kNoticeSeconds), eng::FadeOut::create(kNoticeFadeSeconds),
        eng::CallFunc::create([notice] { notice->removeFromParent(); })));
}
