/*
 * Covers a host layer with a picture overlay while an interstitial is requested and shown, then
 * takes it down again. Control enters at loadInterAd; showImage builds the sprites and blocks the
 * host's menu, and startTiming schedules the remaining steps as engine actions. Answers from the
 * Java side come through the "AdSelectors" group, where returnFromAD is registered first and
 * showStep swaps in onCloseReturn. Either the timers or onCloseReturn can close the overlay, so
 * overlayRoot_ doubles as the mark that it is still up.
 */
#include "shell/loadAd.h"

#include "bridge/BannerSqueeze.h"
#include "bridge/NDKHelper.h"
#include "eng/action.h"
#include "eng/director.h"
#include "eng/log.h"
#include "eng/menu.h"
#include "eng/particle_system.h"
#include "eng/progress_timer.h"
#include "eng/sprite.h"
#include "eng/texture_cache.h"
#include "settings/SettingsKeys.h"

namespace {

constexpr const char* kBackgroundPicture = "Adloading/bg.png";
constexpr const char* kTextBackgroundPicture = "Adloading/textBg.png";
constexpr const char* kPublisherPicture = "Adloading/pub.png";
constexpr const char* kTitlePicture = "Adloading/title.png";
constexpr const char* kStripPicture = "Adloading/strip.png";
constexpr const char* kBarPicture = "Adloading/bar.png";

// The interstitial answers are handlers of this class, so they are registered on the host layer
// only when it is one of this class; any other layer would be called through a member of a
// class it is not.
loadAd* answerTarget(eng::Layer* hostLayer, loadAd* self) {
    // A null host also ends up at `self`, because dynamic_cast of a null pointer gives null.
    auto* host = dynamic_cast<loadAd*>(hostLayer);
    return host != nullptr ? host : self;
}

}  // namespace

// Both pointers are kept unretained and used again when the overlay closes, so layer and menu have
// to outlive it. The menu may be null; a null layer makes showImage return before it builds
// anything.
void loadAd::loadInterAd(eng::Layer* layer, eng::Menu* menu) {
    hostLayer_ = layer;
    hostMenu_ = menu;
    showImage();
}

const std::vector<std::string>& loadAd::overlayPictures() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A picture added to the overlay belongs in this list too, or it is not preloaded with
    // the others.
    static const std::vector<std::string> pictures{kBackgroundPicture, kTextBackgroundPicture,
                                                   kPublisherPicture,  kTitlePicture,
                                                   kStripPicture,      kBarPicture};
    return pictures;
}

void loadAd::showImage() {
    if (hostLayer_ == nullptr) {
        return;
    }
    // Decoded together rather than one sprite after another (or taken as decoded ahead).
    eng::TextureCache::instance().preload(overlayPictures());
    const eng::Size visible = eng::Director::instance().visibleSize();

    // The root is anchored at its lower left corner and placed at the origin, so its children can
    // use positions computed from the visible size. Removing this one sprite removes the whole
    // overlay.
    overlayRoot_ = eng::Sprite::create(kBackgroundPicture);
    overlayRoot_->setPosition(0.0f, 0.0f);
    overlayRoot_->setAnchorPoint({0.0f, 0.0f});
    hostLayer_->addChild(overlayRoot_, 9);
    if (hostMenu_ != nullptr) {
        hostMenu_->setEnabled(false);
    }

    // The bar sits 34% of the height below the centre and the text 13% above it: on a 960 x 1000
    // screen that is (480, 160) and (480, 630).
    barPosition_ = {visible.width * 0.5f, visible.height * 0.5f - visible.height * 34.0f / 100.0f};
    textPosition_ = {visible.width * 0.5f, visible.height * 0.5f + visible.height * 13.0f / 100.0f};

    settings::isOnLoading.write(true);
    // The squeeze is undone while the overlay covers the screen.
    undoBannerSqueeze(hostLayer_);

    // The same picture again, this time centred; on a screen taller than wide it is turned by a
    // quarter so that its long side runs upwards.
    eng::Sprite* background = eng::Sprite::create(kBackgroundPicture);
    background->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    overlayRoot_->addChild(background, 1);
    if (visible.width < visible.height) {
        background->setRotation(90.0f);
    }

    textBackground_ = eng::Sprite::create(kTextBackgroundPicture);
    textBackground_->setPosition(textPosition_);
    overlayRoot_->addChild(textBackground_, 2);
    const eng::Size text = textBackground_->contentSize();
    // These positions are in the text background's own space, since both pictures become its
    // children. With a height of 200 the publisher picture lands at 151.4 and the title at 92.6.
    pubPosition_ = {text.width * 0.5f,
                    static_cast<float>(text.height * 0.5f + text.height * 25.7 / 100.0)};
    titlePosition_ = {text.width * 0.5f,
                      static_cast<float>(text.height * 0.5f - text.height * 3.7 / 100.0)};

    pubPicture_ = eng::Sprite::create(kPublisherPicture);
    pubPicture_->setPosition(pubPosition_);
    textBackground_->addChild(pubPicture_, 2);
    title_ = eng::Sprite::create(kTitlePicture);
    title_->setPosition(titlePosition_);
    textBackground_->addChild(title_, 2);

    strip_ = eng::Sprite::create(kStripPicture);
    strip_->setPosition(barPosition_);
    overlayRoot_->addChild(strip_, 3);

    progressBar_ = eng::ProgressTimer::create(eng::Sprite::create(kBarPicture));
    progressBar_->setType(eng::ProgressType::Bar);
    // Change along x only, with the midpoint on the left edge, makes the bar grow from left to
    // right.
    progressBar_->setBarChangeRate({1.0f, 0.0f});
    progressBar_->setMidpoint({0.0f, 0.5f});
    progressBar_->setPosition(barPosition_);
    progressBar_->setPercentage(0.0f);
    overlayRoot_->addChild(progressBar_, 2);

    particleEffect_ = eng::ParticleSystem::create("Adloading/title.plist");
    particleEffect_->setPosition(textBackground_->position());
    overlayRoot_->addChild(particleEffect_, 2);
    particleEffect_->resetSystem();

    // Two independent loops, one of 2 seconds up and down and one of 4.2 seconds sideways. Each
    // ends where it began, so the title sways without drifting away.
    title_->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(1.0f, {0.0f, 10.0f}), eng::MoveBy::create(1.0f, {0.0f, -10.0f}))));
    title_->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(2.1f, {5.0f, 0.0f}), eng::MoveBy::create(2.1f, {-5.0f, 0.0f}))));

    // The group is emptied first, so that a handler left from an earlier overlay cannot receive
    // this request's answer.
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", bridgeSelector(&loadAd::returnFromAD),
                           answerTarget(hostLayer_, this));
    SendMessageWithParams("requestAdMobInterstitial", loadAdMobParams());

    const int useCase = settings::useCase.read(2);
    const int loadSeconds = settings::load.read(5);
    const int showSeconds = settings::show.read(1);
    startTiming(useCase, loadSeconds, showSeconds);
}

void loadAd::startTiming(int useCase, int loadSeconds, int showSeconds) {
    if (useCase < 1 || useCase > 3) {
        eng::logf("loading overlay: useCase %d is not 1, 2 or 3; it runs as 2", useCase);
        useCase = 2;
    }
    if (useCase == 1 || useCase == 2) {
        // With loadSeconds 5 and showSeconds 1 the bar fills from second 1 to second 6 and the
        // overlay closes at about 6.2, while the show step runs at second 2. The steps that end
        // the overlay hang on the bar, so onCloseReturn can cancel them by stopping the bar's
        // actions; the show step runs on the screen and is not cancelled that way.
        progressBar_->runAction(eng::Sequence::create(
            eng::DelayTime::create(1.0f),
            eng::ProgressTo::create(static_cast<float>(loadSeconds), 100.0f),
            eng::CallFunc::create([this] { endStep(); }),
            eng::CallFunc::create([this] { squeezeStep("i am back form hell"); }),
            eng::DelayTime::create(0.2f), eng::CallFunc::create([this] { closeStep(); })));
        // In floating point: the show delay comes from the promotion server, and its largest
        // value plus one would overflow an int.
        runAction(
            eng::Sequence::create(eng::DelayTime::create(static_cast<float>(showSeconds) + 1.0f),
                                  eng::CallFunc::create([this] { showStep(); })));
    } else if (useCase == 3) {
        // The show step comes at 0.2 seconds and the closing steps at 0.4. These run on the
        // screen, so an early onCloseReturn does not stop them; closeStep then finds no root and
        // only enables the menu again.
        runAction(eng::Sequence::create(
            eng::DelayTime::create(0.2f), eng::CallFunc::create([this] { showStep(); }),
            eng::DelayTime::create(0.2f), eng::CallFunc::create([this] { endStep(); }),
            eng::CallFunc::create([this] { squeezeStep("i am back form another hell"); }),
            eng::CallFunc::create([this] { closeStep(); })));
    }
}

void loadAd::showStep() {
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    NDKHelper::AddSelector("AdSelectors", "onCloseReturn", bridgeSelector(&loadAd::onCloseReturn),
                           answerTarget(hostLayer_, this));
    SendMessageWithParams("loadAdMobInterstitial", loadAdMobParams());
}

void loadAd::endStep() {
    settings::isOnLoading.write(false);
    SendMessageWithParams("showAd");
}

void loadAd::squeezeStep(const char* line) {
    // Restores what showImage undid: the layer is squeezed if the banner's height is known,
    // otherwise a banner is requested if one is allowed.
    setSceneScale(hostLayer_);
    eng::log(line);
}

void loadAd::closeStep() {
    if (overlayRoot_ != nullptr) {
        eng::Sprite* root = overlayRoot_;
        // Forget the parts first: once the root is gone nothing may touch them again, also not
        // a late "onCloseReturn".
        overlayRoot_ = nullptr;
        strip_ = nullptr;
        textBackground_ = nullptr;
        pubPicture_ = nullptr;
        title_ = nullptr;
        particleEffect_ = nullptr;
        progressBar_ = nullptr;
        // The close step may run inside an action of the bar it removes: the root lives to the
        // end of the frame.
        root->retain();
        root->autorelease();
        root->removeFromParent(true);
    }
    // Outside the check on the root, so a repeated close still leaves the menu enabled.
    if (hostMenu_ != nullptr) {
        hostMenu_->setEnabled(true);
    }
}

void loadAd::onExit() {
    // A closed overlay has a null root, and then the setting is left as it is.
    if (overlayRoot_ != nullptr) {
        settings::isOnLoading.write(false);
    }
    Animations::onExit();
}

void loadAd::returnFromAD(eng::Node* /*sender*/, void* /*parameters*/) {
    // Nothing waits for this answer: the show step is started by its timer alone.
    eng::log("i am called returnFromAD");
}

void loadAd::onCloseReturn(eng::Node* /*sender*/, void* /*parameters*/) {
    eng::log("i am called onCloseReturn");
    // The bar is null once the overlay has closed. While it is up, its pending end, squeeze and
    // close steps are stopped, because the lines below do the closing now.
    if (progressBar_ != nullptr) {
        progressBar_->stopAllActions();
    }
    setSceneScale(hostLayer_);
    settings::isOnLoading.write(false);
    closeStep();
}
