/*
 * Builds the host's application from the command line: promo overrides are set first, then the
 * demo or game delegate is made, and the Java bridge starts last. GameApplication forwards the
 * host's hooks to the delegate that startNativeSide returns.
 */
#include "game_entry.h"

#include "demo_scene.h"
#include "java_bridge.h"
#include "promo/PrivacyPolicy.h"
#include "promo/PromotionServer.h"
#include "scenes/GamePlayScenes.h"
#include "screens/AppDelegate.h"

namespace app {
namespace {

// The host's hooks handed to the game's one application delegate.
class GameApplication final : public AppHooks {
  public:
    // The initialiser runs before the body, so startNativeSide has returned by the time the scenes
    // are registered.
    GameApplication() : delegate_(startNativeSide()) { registerGamePlayScenes(); }
    void initSurfaceAttributes() override { delegate_.initSurfaceAttributes(); }
    bool didFinishLaunching() override { return delegate_.applicationDidFinishLaunching(); }
    void didEnterBackground() override { delegate_.applicationDidEnterBackground(); }
    void willEnterForeground() override { delegate_.applicationWillEnterForeground(); }

  private:
    // Not owned: destroying this object leaves the delegate alive.
    AppDelegate& delegate_;
};

}  // namespace

Application createApplication(const Options& options) {
    Application application;
    // An empty option leaves the promo code's own setting untouched.
    if (!options.promoServer.empty())
        promo::setServer(options.promoServer);
    if (!options.privacyUrl.empty())
        promo::setPrivacyUrl(options.privacyUrl);
    if (options.demo)
        application.delegate =
            std::make_unique<DemoApplication>(options.autoplay, options.shotsDir);
    else
        application.delegate = std::make_unique<GameApplication>();
    application.java = startJavaBridge(options);
    return application;
}

}  // namespace app
