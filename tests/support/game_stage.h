#pragma once
// The stage every test of screens and scenes plays on. stageFreshLaunch sets the engine up as a
// launch of the game leaves it, on the generated asset tree: a fresh director with a 960 x 640
// view at 30 frames per second, headless audio, the game's five search paths, and a settings
// store in the given folder holding a fresh launch's values (music and effects on, the gate
// open). leaveStage is the one place that puts back every process-wide service a test may have
// touched, so that the next test starts from nothing.

#include <memory>
#include <string>

#include "eng/audio.h"
#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/http_client.h"
#include "eng/layout.h"
#include "eng/ref.h"
#include "eng/settings_store.h"
#include "eng/texture_cache.h"
#include "promo/Promotion.h"
#include "promo/PromotionServer.h"
#include "settings/SettingsKeys.h"
#include "shell/GameSceneRegistry.h"
#include "support/generated_assets.h"

namespace testing_support {

inline void stageFreshLaunch(const std::string& writableFolder) {
    eng::Director::reset();
    eng::AudioEngine::reset();
    eng::FileUtils::reset();
    eng::TextureCache::instance().removeAll();
    eng::Director& director = eng::Director::instance();
    director.setView(std::make_unique<eng::View>("test", eng::Size(960, 640)));
    director.setAnimationInterval(1.0 / 30.0);
    useGeneratedAssets();
    eng::FileUtils::instance().setWritablePath(writableFolder);
    eng::SettingsStore::instance().reloadFromDisk();
    settings::writeLaunchDefaults();
}

// The promotion and the HTTP client first: their transfers call back into nodes the director
// is about to drop.
inline void leaveStage() {
    Promotion::destroyInstance();
    eng::HttpClient::destroyInstance();
    eng::Director::reset();
    eng::AutoreleasePool::drain();
    eng::TextureCache::instance().removeAll();
    eng::Layout::purgeCache();
    GameSceneRegistry::clear();
    promo::setServer(promo::kDefaultServer);
}

}  // namespace testing_support
