#include "screens/Splash.h"

#include "eng/action.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/http_client.h"
#include "eng/layout.h"
#include "eng/log.h"
#include "eng/particle_system.h"
#include "eng/texture_cache.h"
#include "eng/timeline.h"
#include "promo/Promotion.h"
#include "screens/MainMenu.h"
#include "settings/SettingsKeys.h"

namespace {

constexpr const char* kLogoFile = "splashLandTAVVIK.csb";
constexpr const char* kLogoAnimation = "timeLineSN";
constexpr const char* kPodiumFile = "particles/onPodium.plist";
constexpr const char* kLogoSound = "allPubSounds/tavvik.mp3";
constexpr eng::Vec2 kPodiumPosition{480, 270};
constexpr int kPodiumZOrder = 6;
constexpr float kHandOverSeconds = 5.0f;
constexpr float kBurstDelaySeconds = 1.0f;
constexpr float kAfterBurstSeconds = 1.66f;
constexpr float kMenuDelaySeconds = 1.0f;

}  // namespace

bool Splash::init() {
    if (!loadAd::init()) {
        return false;
    }
    eng::TextureCache::instance().startScreen();
    settings::writePromotionDefaults();

    podiumEmitter_ = eng::ParticleSystem::create(kPodiumFile);
    podiumEmitter_->setPosition(kPodiumPosition);
    addChild(podiumEmitter_, kPodiumZOrder);
    podiumEmitter_->stopSystem();

    logoLayout_ = eng::Layout::createNode(kLogoFile);
    if (logoLayout_ == nullptr) {
        // The loader has said what is missing. The hand-over timer runs on the logo, so an empty
        // node takes its place and the game still moves on.
        logoLayout_ = eng::Node::create();
    }
    logoTimeline_ = eng::Timeline::create(kLogoFile);
    logoTimeline_->gotoFrameAndPause(0);
    logoLayout_->setPosition(480, 320);
    logoLayout_->setAnchorPoint({0.5f, 0.5f});
    addChild(logoLayout_, 0);
    logoLayout_->runAction(logoTimeline_);

    // In the background; no screen waits for the rules or the pictures.
    Promotion::instance()->callForLinks();

    // Off stage the timer waits: it starts when the fade into the splash begins.
    logoLayout_->runAction(eng::Sequence::create(eng::DelayTime::create(kHandOverSeconds),
                                                 eng::CallFunc::create([this] { handOver(); })));
    return true;
}

void Splash::prefetchPictures() {
    eng::Layout::prefetchNextScreen({kLogoFile});
}

void Splash::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    MainMenu::prefetchPictures();
    runAction(eng::Sequence::create(
        eng::CallFunc::create([this] { logoTimeline_->play(kLogoAnimation, false); }),
        eng::DelayTime::create(kBurstDelaySeconds), eng::CallFunc::create([this] {
            podiumEmitter_->resetSystem();
            playEffect(kLogoSound, false);
        }),
        eng::DelayTime::create(kAfterBurstSeconds)));
}

void Splash::handOver() {
    if (leaving_) {
        return;
    }
    // Promotion requests still pending are abandoned: the main menu reads what has arrived.
    eng::HttpClient::destroyInstance();
    loadNextScene();
}

void Splash::loadNextScene() {
    if (leaving_) {
        return;
    }
    eng::log("load next scene crash");
    leaving_ = true;
    runAction(eng::Sequence::create(
        eng::DelayTime::create(kMenuDelaySeconds), eng::CallFunc::create([this] {
            eng::Director::instance().eventDispatcher().removeAllEventListeners();
            runScene(MainMenu::createScene());
        })));
}
