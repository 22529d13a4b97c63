/*
 * Shows the menu layout and waits for a touch on the play button. init() builds the tree and
 * registers the listener; onTouchBegan() then closes the gate, clears the listeners and fades to
 * scene selection, in an order that matters.
 */
#include "shell/MainMenu.h"

#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/layout.h"
#include "shell/GamePlaySceneSelection.h"

namespace {

constexpr const char* kLayoutFile = "MainMenu.csb";

}  // namespace

bool MainMenu::init() {
    if (!loadAd::init()) {
        return false;
    }
    layout_ = eng::Layout::createNode(kLayoutFile);
    if (layout_ == nullptr) {
        // An empty node stands in for the layout so the calls below still work; play_ may then be
        // null, which onTouchBegan() checks.
        layout_ = eng::Node::create();
    }
    layout_->setPosition(480, 320);
    layout_->setAnchorPoint({0.5f, 0.5f});
    addChild(layout_, 0);
    play_ = eng::Layout::findNode(layout_, "Play", kLayoutFile);
    addSoundButton(750, 60, this);

    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](eng::Touch* touch) { return onTouchBegan(touch); };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                       this);
    return true;
}

bool MainMenu::onTouchBegan(eng::Touch* touch) {
    if (!isSceneTouchEnable() || play_ == nullptr ||
        !play_->boundingBox().containsPoint(layout_->convertToNodeSpace(touch->location()))) {
        return false;
    }
    // Closed before createScene(), because a new screen opens the gate in its constructor and
    // closing it afterwards would leave that screen shut.
    disableSceneTouch();
    stopAllEffect();
    playEffect("sounds/selection.mp3", false);
    // Also before createScene(), or the listeners registered by the new scene would be removed
    // too.
    eng::Director::instance().eventDispatcher().removeAllEventListeners();
    runScene(GamePlaySceneSelection::createScene());
    return true;
}
