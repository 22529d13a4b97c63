/*
 * Turns the stored banner height into a vertical scale for a layer, and sends the messages that
 * show and hide the banner. The arithmetic starts from the current view each time it runs and
 * leaves the height it used in a file-level variable, which stays as it was until the next run.
 */
#include "bridge/BannerSqueeze.h"

#include "bridge/NDKHelper.h"
#include "eng/director.h"
#include "eng/log.h"
#include "settings/SettingsKeys.h"

int deviceScreenHeightPixels() {
    eng::Director& director = eng::Director::instance();
    const eng::View* view = director.view();
    if (view == nullptr) {
        return 0;
    }
    const float designHeightPixels = director.winSize().height * director.contentScaleFactor();
    return static_cast<int>(view->scaleY() * designHeightPixels);
}

namespace {
int g_lastSqueezedHeight = 0;
}  // namespace

int lastSqueezedScreenHeightPixels() {
    return g_lastSqueezedHeight;
}

BannerSqueeze logBannerSqueeze() {
    BannerSqueeze squeeze;
    squeeze.screenHeightPixels = deviceScreenHeightPixels();
    g_lastSqueezedHeight = squeeze.screenHeightPixels;
    const float bannerHeight = static_cast<float>(settings::adData.read());
    // A stored height of 96 on a screen of 640 gives 1 - 96 / 640 = 0.85.
    squeeze.scale = 1.0f - bannerHeight / static_cast<float>(squeeze.screenHeightPixels);
    eng::logf("ad size form java %f", bannerHeight);
    eng::logf("device scene height %d", squeeze.screenHeightPixels);
    eng::logf("scale of scene %f", squeeze.scale);
    return squeeze;
}

void squeezeForBanner(eng::Node* layer) {
    SendMessageWithParams("showAd");
    const BannerSqueeze squeeze = logBannerSqueeze();
    // Without a view the height is 0 and the division above has no finite result, so the scale
    // must not reach the layer.
    if (layer == nullptr || squeeze.screenHeightPixels <= 0) {
        return;
    }
    layer->setAnchorPoint({0.0f, 0.0f});
    layer->setScaleY(squeeze.scale);
}

void undoBannerSqueeze(eng::Node* layer) {
    SendMessageWithParams("hideAd");
    unsqueezeKeepingBanner(layer);
}

void unsqueezeKeepingBanner(eng::Node* layer) {
    if (layer != nullptr) {
        layer->setScaleY(1.0f);
    }
}
