/*
 * Empties the texture cache and writes the launch defaults once the base layer initialises.
 */
#include "shell/Policy.h"

#include "eng/texture_cache.h"
#include "shell/SettingsKeys.h"

bool Policy::init() {
    if (!loadAd::init()) {
        return false;
    }
    eng::TextureCache::instance().removeAll();
    settings::writeLaunchDefaults();
    return true;
}
