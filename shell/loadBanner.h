#pragma once
// The first class of every screen: an engine layer that knows about the banner. It asks the
// Java side for a banner and squeezes a screen's layer vertically to leave the banner's strip
// free at the top. The banner plumbing fills in the operations; the screen base chain only
// needs the class and its field.

#include "eng/scene.h"
#include "eng/value.h"

class loadBanner : public eng::Layer {
  public:
    loadBanner() = default;
    ~loadBanner() override = default;

    void loadBannerAd(eng::Layer* layer);
    void setSceneScale(eng::Layer* layer);
    // The banner request. The node's own scale setters stay reachable beside it.
    void setScale();
    using eng::Layer::setScale;
    // The registered answer to a banner request; the bridge consumes the answer itself.
    void returnFromBanner(eng::Node* sender, void* parameters);

  protected:
    // The parameter object of the banner and interstitial requests: {"bundleid": "loadADMob"}.
    static const eng::Value& loadAdMobParams();

    // The layer that last asked for the banner; not retained.
    eng::Layer* bannerLayer_ = nullptr;
};
