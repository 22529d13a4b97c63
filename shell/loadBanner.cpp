#include "shell/loadBanner.h"

#include "bridge/BannerSqueeze.h"
#include "bridge/NDKHelper.h"
#include "settings/SettingsKeys.h"

const eng::Value& loadBanner::loadAdMobParams() {
    static const eng::Value params(eng::ValueMap{{"bundleid", eng::Value("loadADMob")}});
    return params;
}

void loadBanner::loadBannerAd(eng::Layer* layer) {
    if (!settings::scaleY.read(false)) {
        bannerLayer_ = layer;
        setScale();
    } else {
        setSceneScale(layer);
    }
}

void loadBanner::setSceneScale(eng::Layer* layer) {
    const bool heightKnown = settings::scaleY.read(false);
    const bool bannerAllowed = settings::bannerAllowed.read(false);
    if (heightKnown) {
        squeezeForBanner(layer);
    } else if (bannerAllowed) {
        bannerLayer_ = layer;
        setScale();
    }
}

void loadBanner::setScale() {
    SendMessageWithParams("loadAdMobBanner", loadAdMobParams());
    NDKHelper::RemoveSelectorsInGroup("bannerSel");
    // The handler is one of this class, so it is registered on the banner layer only when that
    // layer is one of this class too; any other layer would be called through a member of a
    // class it is not.
    auto* target = dynamic_cast<loadBanner*>(bannerLayer_);
    NDKHelper::AddSelector("bannerSel", "returnFromBanner",
                           bridgeSelector(&loadBanner::returnFromBanner),
                           target != nullptr ? target : this);
}

void loadBanner::returnFromBanner(eng::Node* /*sender*/, void* /*parameters*/) {}
