/*
 * Writes the launch settings while it is being built and, once on stage, prefetches the splash's
 * pictures during the pause before running it.
 */
#include "screens/Policy.h"

#include "eng/action.h"
#include "eng/texture_cache.h"
#include "screens/Splash.h"
#include "settings/SettingsKeys.h"

namespace {

constexpr float kPauseSeconds = 0.4f;

}  // namespace

bool Policy::init() {
    if (!loadAd::init()) {
        return false;
    }
    eng::TextureCache::instance().startScreen();
    settings::writeLaunchDefaults();
    return true;
}

void Policy::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    Splash::prefetchPictures();
    // The splash is built only when the pause ends, so its promotion defaults are written after
    // the launch defaults.
    runAction(
        eng::Sequence::create(eng::DelayTime::create(kPauseSeconds),
                              eng::CallFunc::create([this] { runScene(Splash::createScene()); })));
}
