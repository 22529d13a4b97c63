#pragma once
// The engine as a launch of the game leaves it, for tests of screens on the generated asset
// tree: a fresh director with a 960 x 640 view at 30 frames per second, headless audio, the
// game's five search paths, and a settings store in the given folder holding a fresh launch's
// values (music and effects on, the gate open).

#include <memory>
#include <string>

#include "eng/audio.h"
#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/settings_store.h"
#include "eng/texture_cache.h"
#include "settings/SettingsKeys.h"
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

}  // namespace testing_support
