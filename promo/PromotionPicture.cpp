/*
 * Tells whether a promotion picture can be shown by loading it through the texture cache.
 */
#include "promo/PromotionPicture.h"

#include "eng/log.h"
#include "eng/texture_cache.h"
#include "settings/SettingsKeys.h"

namespace promo {

bool isShowablePicture(const std::string& path) {
    if (path == settings::kNothingReceived) {
        return false;
    }
    if (eng::TextureCache::instance().add(path) == nullptr) {
        eng::logf("promotion picture not shown: %s cannot be read", path.c_str());
        return false;
    }
    return true;
}

bool exitPictureArrived() {
    // The flag is tested first, so an unfinished download causes no load and no log line.
    return settings::downloadExitImageComplete.read(false) &&
           isShowablePicture(settings::exitImagePath.read(settings::kNothingReceived));
}

}  // namespace promo
