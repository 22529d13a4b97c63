/*
 * Runs the popups and the exit dialog that share one screen. init resets the state, builds the
 * main layout and starts two independent paths, one for the main rules and one for the exit rules;
 * either path sends a request, whose answer leads to parsing stored rules, or takes its default at
 * once. The main path decides which popup slides in, while the exit path builds the dialog and
 * registers the back key. Touches and back presses then go by shared flags, chiefly exitOpen_,
 * privacyShown_ and the two switches.
 */
#include "promo/mainAd.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "bridge/BannerSqueeze.h"
#include "eng/action.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/http_client.h"
#include "eng/layout.h"
#include "eng/log.h"
#include "eng/menu.h"
#include "eng/platform.h"
#include "eng/sprite.h"
#include "eng/timeline.h"
#include "promo/PrivacyPolicy.h"
#include "promo/PromotionPicture.h"
#include "promo/PromotionServer.h"
#include "promo/StoreLink.h"
#include "settings/SettingsKeys.h"

namespace {

constexpr const char* kLayoutFile = "mainAd.csb";
constexpr const char* kExitLayoutFile = "exitMenu.csb";
constexpr const char* kPromotionExitLayoutFile = "exitMenuLand.csb";
constexpr const char* kRequestTag = "Get Response";
constexpr int kConnectTimeoutSeconds = 4;
constexpr const char* kOwnAppId = "net.tavvik.Quillmarr";

constexpr eng::Vec2 kScreenCentre{480, 320};
constexpr float kLayoutGlobalZ = 20;
constexpr int kBackKeyPriority = 3;
// Popups come in a moment after they are decided on, and the screen takes touches again once
// they have gone.
constexpr float kPopupDelay = 0.1f;
constexpr float kPopupLeaveSeconds = 0.5f;
constexpr float kPrivacyPageSeconds = 0.2f;
constexpr float kGateOpensAfterBuild = 1.0f;
constexpr float kNewAppSeconds = 0.7f;
constexpr eng::Vec2 kNewAppsFramePosition{75.9f, 85.76f};
// The exit picture: a 2 x 2 grid of icons of this side.
constexpr float kExitIconSize = 200;

// Returns the layout's root, or null with `timeline` set to null as well, so that a caller can go
// on without the layout: find, hits and the play helpers accept null. The timeline is held on its
// first frame until an animation is played by name.
eng::Node* placeLayout(eng::Node* parent, const char* file, eng::Timeline*& timeline) {
    eng::Node* layout = eng::Layout::createNode(file);
    if (layout == nullptr) {
        timeline = nullptr;
        return nullptr;
    }
    layout->setPosition(kScreenCentre);
    layout->setAnchorPoint({0.5f, 0.5f});
    layout->setGlobalZOrder(kLayoutGlobalZ);
    parent->addChild(layout, 0);
    timeline = eng::Timeline::create(file);
    layout->runAction(timeline);
    timeline->gotoFrameAndPause(0);
    return layout;
}

// Lets lookups be chained: a missing parent gives a missing child, so without an "ad" node
// adCross_ becomes null too and its touch test fails.
eng::Node* find(eng::Node* parent, std::string_view path, const char* file) {
    return parent == nullptr ? nullptr : eng::Layout::findNode(parent, path, file);
}

eng::Sprite* findSprite(eng::Node* parent, std::string_view path, const char* file) {
    return dynamic_cast<eng::Sprite*>(find(parent, path, file));
}

// A bounding box is in the coordinates of the node's parent, so the point has to be given in that
// space; touchAdCross and touchExitButtons convert the touch for this reason.
bool hits(eng::Node* node, eng::Vec2 point) {
    return node != nullptr && node->boundingBox().containsPoint(point);
}

// The ad counts as shown while it is opaque: the layout keeps it transparent out of view.
bool isOpaque(eng::Node* node) {
    // A picture half way through a fade, at 128 say, does not count, and neither does one that
    // init has set to 0 because no picture was downloaded.
    return node != nullptr && node->opacity() > 250;
}

}  // namespace

bool mainAd::init(eng::Menu* menu, eng::Layer* layer) {
    if (!loadAd::init()) {
        return false;
    }
    menu_ = menu;
    layer_ = layer;
    mainRulesText_.clear();
    exitRulesText_.clear();
    mainRules_ = {};
    exitRules_ = {};
    iconSize_ = kIconSize;

    onMainMenu_ = settings::isOnMain.read(false);
    exitPictureReady_ = promo::exitPictureArrived();
    adPictureReady_ = settings::downloadAdImageComplete.read(false);
    newAppsPictureReady_ = settings::downloadThumbImageComplete.read(false);

    touchListener_ = eng::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](eng::Touch* touch) { return onTouchBegan(touch); };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(
        touchListener_, this);

    settings::isAdShowing.write(false);
    secondBackPending_ = true;
    useCase_ = 0;
    loadTime_ = 0;
    showDelay_ = 0;
    // First off and second on is the policy-only case. loadDefault parses no rules, so these
    // starting values stand and the privacy button stays hidden even after its popup has closed.
    firstSwitch_ = false;
    exitOpen_ = false;
    secondSwitch_ = true;
    privacyShown_ = false;

    layout_ = placeLayout(this, kLayoutFile, timeline_);
    lookUpLayoutNodes();
    // Without a downloaded picture the sprite is made transparent as well as invisible. The
    // opacity matters because the back key and the ad's touch tests go by isOpaque and would
    // otherwise treat the empty popup as shown.
    if (!adPictureReady_ && adPicture_ != nullptr) {
        adPicture_->setVisible(false);
        adPicture_->setOpacity(0);
    }
    if (!newAppsPictureReady_ && newAppsPicture_ != nullptr) {
        newAppsPicture_->setVisible(false);
        newAppsPicture_->setOpacity(0);
    }

    runAction(eng::Sequence::create(eng::DelayTime::create(kGateOpensAfterBuild),
                                    eng::CallFunc::create([this] { enableSceneTouch(); })));

    mainRulesText_ = settings::rulesMetaResponce.read(settings::kNothingReceived);
    if (mainRulesText_ == settings::kNothingReceived) {
        loadDefault();
    } else {
        sendRulesRequest(promo::kMainRulesPath, false);
    }

    firstBackUsed_ = false;
    exitRulesText_ = settings::rulesExitMetaResponce.read("");
    if (exitPictureReady_) {
        sendRulesRequest(promo::kExitRulesPath, true);
    } else {
        loadDefault2();
    }
    return true;
}

// The back key listener has a fixed priority and its callback holds a bare `this`, so it has to
// leave the dispatcher before the object is gone. The release matches the retain in
// registerBackKey.
mainAd::~mainAd() {
    if (keyListener_ != nullptr) {
        if (keyListener_->isRegistered()) {
            eng::Director::instance().eventDispatcher().removeEventListener(keyListener_);
        }
        keyListener_->release();
    }
}

// Nodes are looked up under their own parents because "cross" names two of them, one in the ad and
// one in the modal. When layout_ is null these members all end up null, and the touch tests that
// use them fail.
void mainAd::lookUpLayoutNodes() {
    adPicture_ = findSprite(layout_, "ad", kLayoutFile);
    adCross_ = find(adPicture_, "cross", kLayoutFile);
    newAppsPicture_ = findSprite(layout_, "newImg", kLayoutFile);
    newAppsFrame_ = find(newAppsPicture_, "newAppImages", kLayoutFile);
    privacyButton_ = find(layout_, "privacyBtn", kLayoutFile);
    eng::Node* modal = find(layout_, "modal", kLayoutFile);
    privacyCross_ = find(modal, "cross", kLayoutFile);
    privacyLink_ = find(modal, "link", kLayoutFile);
    privacyOk_ = find(modal, "btnOk", kLayoutFile);
}

// The answer's body is not used: the request only tells whether the server still answers, and
// the stored rules are parsed instead.
void mainAd::sendRulesRequest(std::string_view path, bool exitRules) {
    eng::HttpClient* client = eng::HttpClient::instance();
    // Set before sending, so that it governs this request.
    client->setTimeoutForConnect(kConnectTimeoutSeconds);
    client->send({promo::serverUrl(path), kRequestTag,
                  [this, exitRules](eng::HttpClient* c, const eng::HttpResponse& response) {
                      if (exitRules) {
                          onHttpRequestCompleted2(c, response);
                      } else {
                          onHttpRequestCompleted(c, response);
                      }
                  },
                  eng::WeakRef<eng::Ref>(this)});
}

// --- promotions ---------------------------------------------------------------------------------

void mainAd::loadDefault() {
    bringInPrivacyPopup();
}

// Needs neither rules nor a picture, so it is the fallback when the rules are missing or the
// request fails. The button is hidden because touchPrivacyClose accepts a tap only while it is out
// of sight.
void mainAd::bringInPrivacyPopup() {
    if (privacyButton_ != nullptr) {
        privacyButton_->setVisible(false);
    }
    enableSceneTouch();
    unsqueezeKeepingBanner(this);
    settings::isAdShowing.write(true);
    // Set at once and not when the delayed slide starts, so that a tap on the new apps picture is
    // refused from this moment on.
    privacyShown_ = true;
    runAfter(kPopupDelay, [this] { playLayoutAnimation("policyInComing"); });
}

void mainAd::onHttpRequestCompleted(eng::HttpClient*, const eng::HttpResponse& response) {
    if (response.status != 200) {
        loadDefault();
        return;
    }
    const std::string text = settings::rulesMetaResponce.read(settings::kNothingReceived);
    // Checked again because init lets an empty text through to the request. Without rules there
    // are no app ids to link to, so the new apps picture is blanked and the privacy popup shown.
    if (text.empty() || text == settings::kNothingReceived) {
        if (newAppsPicture_ != nullptr) {
            newAppsPicture_->setOpacity(0);
        }
        bringInPrivacyPopup();
        return;
    }

    mainRules_.parse(text);
    // A value without leading digits changes nothing, as in the promotion downloads.
    if (mainRules_.useCase) {
        useCase_ = *mainRules_.useCase;
        settings::useCase.write(useCase_);
    }
    if (mainRules_.load) {
        loadTime_ = *mainRules_.load;
        settings::load.write(loadTime_);
    }
    if (mainRules_.show) {
        showDelay_ = *mainRules_.show;
        settings::show.write(showDelay_);
    }
    firstSwitch_ = mainRules_.firstSwitch;
    secondSwitch_ = mainRules_.secondSwitch;

    if (newAppsPictureReady_) {
        const std::string path = settings::newImagePath.read(settings::kNothingReceived);
        if (promo::isShowablePicture(path)) {
            showNewAppsPicture(path);
        }
    }

    // The switches make four cases. Both on: no popup. Off and on: the privacy popup, button
    // hidden. On and off: the ad popup, with the privacy button shown. Both off: the ad popup,
    // without the button.
    const bool noPopup = firstSwitch_ && secondSwitch_;
    const bool privacyPopup = !firstSwitch_ && secondSwitch_;
    if (!noPopup) {
        if (privacyButton_ != nullptr) {
            privacyButton_->setVisible(firstSwitch_ && !secondSwitch_);
        }
        settings::isAdShowing.write(true);
    }

    // The privacy popup of the second switch needs the ad picture as well.
    if (!adPictureReady_ || adPicture_ == nullptr) {
        return;
    }
    const std::string adPath = settings::adImagePath.read(settings::kNothingReceived);
    if (!promo::isShowablePicture(adPath)) {
        return;
    }
    adPicture_->setTexture(adPath);
    enableSceneTouch();
    if (noPopup) {
        return;
    }
    if (privacyPopup) {
        privacyShown_ = true;
    }
    // The case is copied into the callback, which runs after this function has returned.
    runAfter(kPopupDelay, [this, privacyPopup] {
        playLayoutAnimation(privacyPopup ? "policyInComing" : "adIncoming");
    });
}

void mainAd::showNewAppsPicture(const std::string& picturePath) {
    if (newAppsPicture_ == nullptr) {
        return;
    }
    newAppsPicture_->setTexture(picturePath);
    // The first cell is cut out before the picture is made visible, or the whole sheet of icons
    // could show until the timer's first step 0.7 seconds later.
    newAppIndex_ = 0;
    showNewAppCell(newAppIndex_);
    newAppsPicture_->setVisible(true);
    newAppsPicture_->setOpacity(255);
    if (newAppsFrame_ != nullptr) {
        newAppsFrame_->setPosition(kNewAppsFramePosition);
        newAppsFrame_->setVisible(true);
        newAppsFrame_->setOpacity(255);
    }
    animateNewApps();
}

// The index wraps to 0 after kNewAppCount - 1 and always moves together with the cell, which
// touchNewApps relies on to find the app on screen. The action repeats without end, so a second
// call would add another timer and make the cells change more often.
void mainAd::animateNewApps() {
    runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(kNewAppSeconds), eng::CallFunc::create([this] {
                                  newAppIndex_ = (newAppIndex_ + 1) % kNewAppCount;
                                  showNewAppCell(newAppIndex_);
                              }))));
}

// Cells 0 and 1 are the picture's top row, 2 and 3 its bottom row.
void mainAd::showNewAppCell(int cell) {
    if (newAppsPicture_ == nullptr) {
        return;
    }
    // Remainder and division turn the cell into a column and a row: cell 2 gives column 0 and row
    // 1, so its corner lies at (0, side), and cell 3 lies at (side, side).
    const float side = float(iconSize_);
    newAppsPicture_->setTextureRect({side * float(cell % 2), side * float(cell / 2), side, side});
}

// Hides the button only for first off and second on; the other three combinations show it. This is
// how the button comes back after a tap on it has taken it away.
void mainAd::showPrivacyButtonUnlessPolicyOnly() {
    if (privacyButton_ != nullptr) {
        privacyButton_->setVisible(!(!firstSwitch_ && secondSwitch_));
    }
}

void mainAd::playLayoutAnimation(const char* name) {
    if (timeline_ != nullptr) {
        timeline_->play(name, false);
    }
}

void mainAd::playExitAnimation(const char* name) {
    if (exitTimeline_ != nullptr) {
        exitTimeline_->play(name, false);
    }
}

void mainAd::setMenuEnabled(bool enabled) {
    if (menu_ != nullptr) {
        menu_->setEnabled(enabled);
    }
}

// The usual partner of disableSceneTouch: a closing step shuts the gate, starts the slide and
// passes the reopening here, so that it happens once the slide has had its time.
void mainAd::runAfter(float delay, std::function<void()> then) {
    runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                    eng::CallFunc::create(std::move(then))));
}

void mainAd::openStorePage(const std::string& appId) {
    store::openDetails(appId);
}

// --- closing the popups -------------------------------------------------------------------------

void mainAd::closeAdPopup() {
    disableSceneTouch();
    playLayoutAnimation("adOutGoing");
    // isAdShowing is cleared only after the half second given to the slide, so code that reads the
    // setting sees the ad as showing until then.
    runAfter(kPopupLeaveSeconds, [this] {
        enableSceneTouch();
        exitOpen_ = false;
        settings::isAdShowing.write(false);
        setMenuEnabled(true);
    });
}

// Only a popup that is in is animated out: the back key and the exit dialog close it also when
// it has gone already, and sliding it out from its shown place then would flash it on screen.
void mainAd::closePrivacyPopup() {
    disableSceneTouch();
    showPrivacyButtonUnlessPolicyOnly();
    if (privacyLink_ != nullptr) {
        privacyLink_->setVisible(false);
    }
    const bool wasShown = privacyShown_;
    // Cleared now and not in the delayed step, so a second call during the half second finds the
    // popup gone and does not play the slide again.
    privacyShown_ = false;
    if (wasShown) {
        playLayoutAnimation("policyOutGoing");
    }
    runAfter(kPopupLeaveSeconds, [this] {
        enableSceneTouch();
        settings::isAdShowing.write(false);
        setMenuEnabled(true);
    });
}

// --- touches ------------------------------------------------------------------------------------

bool mainAd::onTouchBegan(eng::Touch* touch) {
    const eng::Vec2 location = touch->location();
    // The tests stop at the first one that takes the touch, so that one tap starts one action. The
    // cross has to come before the picture it belongs to, or a tap on it could open the store page
    // instead of closing the ad. The result is false in every case, so the touch is not claimed
    // here.
    if (touchAdCross(location) || touchAdPicture(location)) {
        return false;
    }
    // While the exit dialog is open only the ad popup and the dialog's own buttons react.
    if (!exitOpen_ && (touchNewApps(location) || touchPrivacyButton(location) ||
                       touchPrivacyClose(location) || touchPrivacyLink(location))) {
        return false;
    }
    touchExitButtons(location);
    return false;
}

bool mainAd::touchAdCross(eng::Vec2 location) {
    // isOpaque has to be tested before the conversion: it fails on a null picture, which
    // convertToNodeSpace would be called on next.
    if (adCross_ == nullptr || !isOpaque(adPicture_) ||
        !hits(adCross_, adPicture_->convertToNodeSpace(location))) {
        return false;
    }
    closeAdPopup();
    return true;
}

bool mainAd::touchAdPicture(eng::Vec2 location) {
    if (!hits(adPicture_, location) || !isOpaque(adPicture_)) {
        return false;
    }
    disableSceneTouch();
    // The store page opens from the first action of the sequence and not from the touch handler
    // itself. The wait after it gives "adOutGoing" its time before the gate and the menu come
    // back.
    runAction(eng::Sequence::create(eng::CallFunc::create([this] {
                                        exitOpen_ = false;
                                        openStorePage(mainRules_.adStoreId);
                                    }),
                                    eng::DelayTime::create(kPopupLeaveSeconds),
                                    eng::CallFunc::create([this] {
                                        enableSceneTouch();
                                        settings::isAdShowing.write(false);
                                        setMenuEnabled(true);
                                    })));
    playLayoutAnimation("adOutGoing");
    return true;
}

bool mainAd::touchNewApps(eng::Vec2 location) {
    if (!hits(newAppsPicture_, location) || !newAppsPicture_->isVisible() || privacyShown_) {
        return false;
    }
    disableSceneTouch();
    // The app of the cell seen when touched, even if the cell changes before the link opens.
    const std::string appId = mainRules_.newAppIds[size_t(newAppIndex_)];
    runAction(eng::Sequence::create(eng::CallFunc::create([this, appId] { openStorePage(appId); }),
                                    eng::DelayTime::create(kPopupLeaveSeconds),
                                    eng::CallFunc::create([this] {
                                        enableSceneTouch();
                                        setMenuEnabled(true);
                                    })));
    return true;
}

bool mainAd::touchPrivacyButton(eng::Vec2 location) {
    if (!hits(privacyButton_, location) || !privacyButton_->isVisible()) {
        return false;
    }
    disableSceneTouch();
    // Hiding the button also arms the popup's controls, as touchPrivacyClose and touchPrivacyLink
    // react only while it is hidden. The link must be shown again because closing the popup hides
    // it.
    privacyButton_->setVisible(false);
    if (privacyLink_ != nullptr) {
        privacyLink_->setVisible(true);
    }
    playLayoutAnimation("policyInComing");
    settings::isAdShowing.write(true);
    privacyShown_ = true;
    runAfter(kPopupLeaveSeconds, [this] {
        enableSceneTouch();
        setMenuEnabled(true);
    });
    return true;
}

bool mainAd::touchPrivacyClose(eng::Vec2 location) {
    // Goes by the button's visibility and not by privacyShown_. In the policy-only case the button
    // stays hidden after the popup has gone, so this test can still pass; closePrivacyPopup then
    // leaves out the slide.
    if (!(hits(privacyCross_, location) || hits(privacyOk_, location)) ||
        privacyButton_ == nullptr || privacyButton_->isVisible()) {
        return false;
    }
    closePrivacyPopup();
    return true;
}

bool mainAd::touchPrivacyLink(eng::Vec2 location) {
    if (!hits(privacyLink_, location) || privacyButton_ == nullptr || privacyButton_->isVisible() ||
        !privacyLink_->isVisible()) {
        return false;
    }
    // Hidden at once, so that a second tap fails the visibility test above and the page does not
    // open twice.
    privacyLink_->setVisible(false);
    eng::logf("current opacity = %d", int(privacyLink_->opacity()));
    disableSceneTouch();
    eng::log("me clicked");
    eng::openURL(promo::privacyUrl());
    runAfter(kPrivacyPageSeconds, [this] {
        enableSceneTouch();
        setMenuEnabled(true);
    });
    privacyShown_ = false;
    playLayoutAnimation("policyOutGoing");
    showPrivacyButtonUnlessPolicyOnly();
    return true;
}

// Only buttons of an open dialog answer: while it slides out, or under a tall banner, a closed
// dialog's "yes" may still be on screen, and a tap there must not quit.
void mainAd::touchExitButtons(eng::Vec2 location) {
    if (exitText_ == nullptr || !exitOpen_) {
        return;
    }
    const eng::Vec2 point = exitText_->convertToNodeSpace(location);
    if (hits(exitNo_, point)) {
        leaveExitDialog(nullptr, nullptr);
    }
    if (hits(exitRate_, point)) {
        leaveExitDialog([this] { openStorePage(kOwnAppId); }, nullptr);
    }
    for (int app = 0; app < 2; ++app) {
        if (hits(exitApps_[size_t(app)], point)) {
            // Row 0 shows the first two apps, row 1 the last two.
            const std::string appId = exitRules_.appIds[size_t(iconRow_ * 2 + app)];
            // Row 1 with app 1, for example, gives index 3. The id is copied into the step, which
            // no longer depends on iconRow_.
            leaveExitDialog(nullptr, [this, appId] {
                exitOpen_ = false;
                openStorePage(appId);
            });
        }
    }
    if (hits(exitYes_, point)) {
        eng::Director::instance().end(0);
    }
}

// A button's own step has two possible places: `afterUnsqueeze` runs at once, within the touch,
// and `beforeWait` runs as the first action of the sequence. The rate button uses the first, the
// app icons the second. exitOpen_ is cleared before either, so further taps on the leaving dialog
// are ignored.
void mainAd::leaveExitDialog(std::function<void()> afterUnsqueeze,
                             std::function<void()> beforeWait) {
    exitOpen_ = false;
    undoBannerSqueeze(layer_);
    if (afterUnsqueeze) {
        afterUnsqueeze();
    }
    runAction(eng::Sequence::create(
        beforeWait ? eng::CallFunc::create(std::move(beforeWait)) : nullptr,
        eng::DelayTime::create(kPopupLeaveSeconds), eng::CallFunc::create([this] {
            enableSceneTouch();
            setMenuEnabled(true);
        })));
    playExitAnimation("exitOut");
}

// --- the exit dialog ----------------------------------------------------------------------------

eng::Node* mainAd::exitButton(const char* name) const {
    return exitText_ == nullptr ? nullptr : exitText_->childByName(name);
}

// Runs from init when there is no exit picture, or from a failed request. Clearing
// secondBackPending_ means that with the plain dialog only one back press can be spent on the
// privacy popup before the dialog opens.
void mainAd::loadDefault2() {
    secondBackPending_ = false;
    exitOpen_ = false;
    registerBackKey();
    buildExitLayout(kExitLayoutFile);
}

void mainAd::onHttpRequestCompleted2(eng::HttpClient*, const eng::HttpResponse& response) {
    if (response.status != 200 || !exitPictureReady_) {
        loadDefault2();
        return;
    }
    // Has to come first, as it sets exitText_, under which the rate button and the icons are then
    // looked up. It finds "yes" and "no" itself for either layout.
    buildExitLayout(kPromotionExitLayoutFile);
    exitRate_ = find(exitText_, "rateus", kPromotionExitLayoutFile);
    exitApps_[0] = findSprite(exitText_, "exitAd_0", kPromotionExitLayoutFile);
    exitApps_[1] = findSprite(exitText_, "exitAd_1", kPromotionExitLayoutFile);
    exitRules_.parse(exitRulesText_);
    exitOpen_ = false;
    registerBackKey();
    const std::string picture = settings::exitImagePath.read(settings::kNothingReceived);
    for (eng::Sprite* app : exitApps_) {
        if (app != nullptr) {
            app->setTexture(picture);
        }
    }
    chooseIconRow();
}

void mainAd::buildExitLayout(const char* file) {
    exitLayout_ = placeLayout(this, file, exitTimeline_);
    exitText_ = find(exitLayout_, "text", file);
    exitYes_ = find(exitText_, "yes", file);
    exitNo_ = find(exitText_, "no", file);
}

// The guard keeps it to one listener: a second would handle the same key release again and close
// the exit dialog that the first had just opened. The retain lasts until the destructor.
void mainAd::registerBackKey() {
    if (keyListener_ != nullptr) {
        return;
    }
    keyListener_ = eng::EventListenerKeyboard::create();
    keyListener_->retain();
    keyListener_->onKeyReleased = [this](int keyCode) { onKeyReleased(keyCode); };
    eng::Director::instance().eventDispatcher().addEventListenerWithFixedPriority(keyListener_,
                                                                                  kBackKeyPriority);
}

void mainAd::chooseIconRow() {
    if (exitApps_[0] == nullptr || exitApps_[1] == nullptr) {
        return;
    }
    // The row is 0 or 1, as lrand48 gives no negative numbers. Row 1 makes top 200, so the icons
    // are cut at (0, 200) and (200, 200), and touchExitButtons turns the same row into the ids.
    iconRow_ = int(lrand48() % 2);
    const float top = kExitIconSize * float(iconRow_);
    exitApps_[0]->setTextureRect({0, top, kExitIconSize, kExitIconSize});
    exitApps_[1]->setTextureRect({kExitIconSize, top, kExitIconSize, kExitIconSize});
}

void mainAd::onKeyReleased(int keyCode) {
    if (keyCode != eng::kKeyBack && keyCode != eng::kKeyBackAlternative) {
        return;
    }
    const bool pictureReady = adPictureReady_ || newAppsPictureReady_;
    const bool privacyButtonHidden = privacyButton_ != nullptr && !privacyButton_->isVisible();
    // The order decides what a press does: the ad popup comes first, then the privacy popup, then
    // the exit dialog. With no picture ready and the privacy button hidden throughout, the first
    // press goes to closePrivacyPopup. With the plain dialog the second press then opens it; with
    // the promotion dialog secondBackPending_ is still set, so the second press goes to
    // closePrivacyPopup as well and the third opens the dialog.
    if (isOpaque(adPicture_) && pictureReady) {
        closeAdPopup();
    } else if (privacyButtonHidden && !pictureReady && !firstBackUsed_) {
        firstBackUsed_ = true;
        closePrivacyPopup();
    } else if (privacyButtonHidden && !pictureReady && secondBackPending_) {
        secondBackPending_ = false;
        closePrivacyPopup();
    } else if (exitOpen_) {
        closeExitDialog();
    } else {
        openExitDialog();
    }
}

void mainAd::openExitDialog() {
    chooseIconRow();
    const bool privacyWasShown = privacyShown_;
    // While the privacy popup is up exitOpen_ stays false, so the next press can come here again
    // and open the dialog. When the dialog does open, the gate stays shut and the menu off until
    // one of the closing steps restores them.
    if (!privacyWasShown) {
        playExitAnimation("exitIn");
        exitOpen_ = true;
        undoBannerSqueeze(layer_);
    }
    showPrivacyButtonUnlessPolicyOnly();
    privacyShown_ = false;
    if (privacyWasShown) {
        playLayoutAnimation("policyOutGoing");
    }
    disableSceneTouch();
    setMenuEnabled(false);
    // A press while the privacy popup showed has only taken the popup out.
    if (privacyWasShown) {
        runAfter(kPopupLeaveSeconds, [this] {
            enableSceneTouch();
            setMenuEnabled(true);
        });
    }
}

// No "showAd" and no squeeze: the main menu shows no banner.
void mainAd::closeExitDialog() {
    exitOpen_ = false;
    // Read anew, as the overlay may have come or gone while the dialog was open; onMainMenu_ is
    // still the value that init read.
    overlayUp_ = settings::isOnLoading.read(false);
    if (onMainMenu_ || overlayUp_) {
        undoBannerSqueeze(layer_);
    }
    runAfter(kPopupLeaveSeconds, [this] {
        enableSceneTouch();
        setMenuEnabled(true);
    });
    playExitAnimation("exitOut");
}
