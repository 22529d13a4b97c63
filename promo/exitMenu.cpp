/*
 * Builds the exit dialog in one of two layouts and runs it as an open or closed state. init either
 * takes the plain layout at once or waits for the promotion server's answer; both ways lead to
 * buildLayout, which finds the nodes that touches are tested against. From then on open_ is the
 * shared state: back presses and button hits go by it and call openDialog or closeDialog, which
 * move the animation, the menu, the scene's touch gate and the banner together. The key listener
 * is added and removed with onEnter and onExit.
 */
#include "promo/exitMenu.h"

#include <cstdlib>
#include <functional>

#include "bridge/BannerSqueeze.h"
#include "bridge/NDKHelper.h"
#include "eng/action.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/http_client.h"
#include "eng/layout.h"
#include "eng/log.h"
#include "eng/menu.h"
#include "eng/sprite.h"
#include "eng/timeline.h"
#include "promo/Promotion.h"
#include "promo/PromotionPicture.h"
#include "promo/PromotionServer.h"
#include "promo/StoreLink.h"
#include "settings/SettingsKeys.h"
#include "shell/ScreenFactory.h"

namespace {

constexpr int kKeyListenerPriority = 3;
constexpr float kIconSide = 200.0f;
constexpr float kGateReopenSeconds = 0.5f;

}  // namespace

exitMenu* exitMenu::createExitMenu(eng::Menu* menu, eng::Layer* layer) {
    return makeScreen<exitMenu>(menu, layer);
}

bool exitMenu::init(eng::Menu* menu, eng::Layer* layer) {
    if (!loadAd::init())
        return false;
    menu_ = menu;
    layer_ = layer;
    onMainMenu_ = settings::isOnMain.read(false);
    overlayUp_ = settings::isOnLoading.read(false);
    pictureReady_ = promo::exitPictureArrived();

    auto* touchListener = eng::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](eng::Touch* touch) { return onTouchBegan(touch); };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(
        touchListener, this);

    Promotion::instance()->callForLinks();

    SendMessageWithParams("showAd");
    setSceneScale(layer_);
    // Has to follow setSceneScale: where no banner belongs, the undo must have the last word, or
    // the layer would stay squeezed.
    keepBannerHiddenIfCovered();

    // Holds touches off while the request is under way, as textNode_ and the buttons are still
    // null. loadDefault clears the flag, and so does buildLayout once its nodes are looked up.
    touchesIgnored_ = true;
    if (!pictureReady_) {
        loadDefault();
    } else {
        eng::HttpClient* client = eng::HttpClient::instance();
        // Set before sending, so that it governs this request.
        client->setTimeoutForConnect(4);
        // Targeted at the dialog: an answer that comes back after its scene has gone is dropped.
        client->send({promo::serverUrl(promo::kExitRulesPath), "Get Response",
                      [this](eng::HttpClient* c, const eng::HttpResponse& response) {
                          onHttpRequestCompleted(c, response);
                      },
                      eng::WeakRef<eng::Ref>(this)});
    }
    return true;
}

// Serves both a missing exit picture, straight from init, and a failed request. In the first case
// the node is not running yet, so the key listener is only created here and onEnter adds it to the
// dispatcher.
void exitMenu::loadDefault() {
    open_ = false;
    touchesIgnored_ = false;
    registerKeyListener();
    buildLayout("exitMenu.csb", false);
}

void exitMenu::onHttpRequestCompleted(eng::HttpClient*, const eng::HttpResponse& response) {
    if (response.status != 200 || !pictureReady_) {
        loadDefault();
        return;
    }
    // Comes first because it fills the two sprite pointers that the texture and the icon row are
    // set on below. The rules parsed next supply the ids that openAppStorePage indexes.
    buildLayout("exitMenuLand.csb", true);
    exitRules_.parse(settings::rulesExitMetaResponce.read());
    registerKeyListener();
    const std::string picture = settings::exitImagePath.read(settings::kNothingReceived);
    if (firstAppPicture_ != nullptr)
        firstAppPicture_->setTexture(picture);
    if (secondAppPicture_ != nullptr)
        secondAppPicture_->setTexture(picture);
    pickIconRow();
}

// With `promotion` false the rate button and the icons are not looked up and stay null. The hit
// test in onTouchBegan, pickIconRow and isPromotion all go by those null pointers.
void exitMenu::buildLayout(std::string_view file, bool promotion) {
    layout_ = eng::Layout::createNode(file);
    if (layout_ == nullptr) {
        // Without its layout the dialog cannot show; the scene goes on without it.
        return;
    }
    layout_->setPosition(480, 320);
    layout_->setAnchorPoint({0.5f, 0.5f});
    layout_->setGlobalZOrder(20);
    addChild(layout_, 0);
    timeline_ = eng::Timeline::create(file);
    if (timeline_ != nullptr) {
        layout_->runAction(timeline_);
        timeline_->gotoFrameAndPause(0);
    }
    textNode_ = eng::Layout::findNode(layout_, "text", file);
    if (textNode_ != nullptr) {
        yesButton_ = eng::Layout::findNode(textNode_, "yes", file);
        noButton_ = eng::Layout::findNode(textNode_, "no", file);
        if (promotion) {
            rateButton_ = eng::Layout::findNode(textNode_, "rateus", file);
            firstAppPicture_ =
                dynamic_cast<eng::Sprite*>(eng::Layout::findNode(textNode_, "exitAd_0", file));
            secondAppPicture_ =
                dynamic_cast<eng::Sprite*>(eng::Layout::findNode(textNode_, "exitAd_1", file));
        }
    }
    touchesIgnored_ = false;
    registerKeyListener();
}

void exitMenu::registerKeyListener() {
    // One listener for the dialog's whole life, however many times the steps ask for it: a
    // second one would see every back press again and close the dialog it just opened.
    if (keyListener_ != nullptr)
        return;
    keyListener_ = eng::EventListenerKeyboard::create();
    // The dialog's own reference keeps the listener usable after onExit has taken it from the
    // dispatcher, so that onEnter can add the same object again. The destructor gives it back.
    keyListener_->retain();
    keyListener_->onKeyPressed = [this](int keyCode) { onKeyPressed(keyCode); };
    // If the server's answer arrives with the dialog already on stage, onEnter is past and the
    // adding has to happen here.
    if (isRunning()) {
        eng::Director::instance().eventDispatcher().addEventListenerWithFixedPriority(
            keyListener_, kKeyListenerPriority);
    }
}

void exitMenu::onEnter() {
    loadAd::onEnter();
    if (keyListener_ != nullptr && !keyListener_->isRegistered()) {
        eng::Director::instance().eventDispatcher().addEventListenerWithFixedPriority(
            keyListener_, kKeyListenerPriority);
    }
}

void exitMenu::onExit() {
    // A fixed-priority listener is not tied to a node: it must not outlive the dialog's scene.
    if (keyListener_ != nullptr && keyListener_->isRegistered()) {
        eng::Director::instance().eventDispatcher().removeEventListener(keyListener_);
    }
    loadAd::onExit();
}

exitMenu::~exitMenu() {
    if (keyListener_ != nullptr) {
        if (keyListener_->isRegistered()) {
            eng::Director::instance().eventDispatcher().removeEventListener(keyListener_);
        }
        keyListener_->release();
    }
}

void exitMenu::pickIconRow() {
    if (firstAppPicture_ == nullptr || secondAppPicture_ == nullptr)
        return;
    // lrand48 gives no negative numbers, so the row is 0 or 1. Row 1 makes top 200, and the icons
    // are cut at (0, 200) and (200, 200). openAppStorePage uses the same row for the ids, which
    // keeps picture and link in step.
    iconRow_ = static_cast<int>(lrand48() % 2);
    const float top = kIconSide * static_cast<float>(iconRow_);
    firstAppPicture_->setTextureRect({0, top, kIconSide, kIconSide});
    secondAppPicture_->setTextureRect({kIconSide, top, kIconSide, kIconSide});
}

void exitMenu::onKeyPressed(int keyCode) {
    if (keyCode != eng::kKeyBack && keyCode != eng::kKeyBackAlternative)
        return;
    if (!open_) {
        openDialog();
    } else {
        closeDialog({});
    }
}

void exitMenu::openDialog() {
    pickIconRow();
    open_ = true;
    undoBannerSqueeze(layer_);
    disableSceneTouch();
    if (timeline_ != nullptr)
        timeline_->play("exitIn", false);
    if (menu_ != nullptr)
        menu_->setEnabled(false);
}

// Restores the banner state first, then runs the button's step, then lets the touch gate reopen
// after half a second while "exitOut" plays. The menu is enabled at once, without that wait.
void exitMenu::closeDialog(const std::function<void()>& buttonStep) {
    open_ = false;
    overlayUp_ = settings::isOnLoading.read(false);
    SendMessageWithParams("showAd");
    setSceneScale(layer_);
    keepBannerHiddenIfCovered();
    if (buttonStep)
        buttonStep();
    runAction(eng::Sequence::create(eng::DelayTime::create(kGateReopenSeconds),
                                    eng::CallFunc::create([this] { enableSceneTouch(); })));
    if (timeline_ != nullptr)
        timeline_->play("exitOut", false);
    if (menu_ != nullptr)
        menu_->setEnabled(true);
}

void exitMenu::keepBannerHiddenIfCovered() {
    if (!onMainMenu_ && !overlayUp_)
        return;
    undoBannerSqueeze(layer_);
}

void exitMenu::openAppStorePage(int column) {
    // The ids by icon: ID1 and ID2 on the top row of the exit picture, ID3 and ID4 below.
    const std::string id = exitRules_.appIds[static_cast<size_t>(iconRow_ * 2 + column)];
    // The id is copied into the callback, so a new row picked before it runs cannot change which
    // app opens. Row 1 with column 0 gives index 2, the third id.
    scheduleOnce(
        [this, id] {
            open_ = false;
            store::openDetails(id);
        },
        0.0f, column == 0 ? "firstAppStoreLink" : "secondAppStoreLink");
}

bool exitMenu::onTouchBegan(eng::Touch* touch) {
    // A closed dialog's buttons may still lie on screen (sliding out, or under a tall banner):
    // only buttons of an open dialog answer, or a tap on a "yes" nobody sees would quit.
    if (touchesIgnored_ || textNode_ == nullptr || !open_)
        return false;
    // A bounding box is in the space of the button's parent, so the touch is converted into the
    // text node's space once for all the buttons.
    const eng::Vec2 point = textNode_->convertToNodeSpace(touch->location());
    auto hit = [&point](eng::Node* button) {
        return button != nullptr && button->boundingBox().containsPoint(point);
    };
    if (hit(noButton_))
        closeDialog({});
    if (hit(rateButton_))
        closeDialog([] { store::openDetails(kOwnPackageId); });
    if (hit(firstAppPicture_))
        closeDialog([this] { openAppStorePage(0); });
    if (hit(secondAppPicture_))
        closeDialog([this] { openAppStorePage(1); });
    if (hit(yesButton_))
        eng::Director::instance().end(0);
    return false;
}
