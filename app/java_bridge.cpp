/*
 * Copies the command line's Java options into a JavaSideDef, starts JavaSide with it and returns a
 * stateless sink that forwards text there.
 */
#include "java_bridge.h"

#include "bridge/JavaSide.h"

namespace app {

namespace {

class BridgeSink : public JavaMessageSink {
  public:
    void deliverFromJava(std::string_view messageText) override {
        JavaSide::deliverText(messageText);
    }
};

}  // namespace

std::unique_ptr<JavaMessageSink> startJavaBridge(const Options& options) {
    JavaSideDef def;
    // With noJava set, start is still called and a sink still returned.
    def.enabled = !options.noJava;
    def.placeholderAds = options.placeholderAds;
    // Tests presence, not value: a given 0 is passed on, while an unset option keeps JavaSideDef's
    // default.
    if (options.bannerHeight) {
        def.bannerHeightPixels = *options.bannerHeight;
    }
    if (options.interstitialCloseSeconds) {
        def.interstitialCloseSeconds = *options.interstitialCloseSeconds;
    }
    def.galleryFolder = options.galleryDir;
    JavaSide::start(def);
    return std::make_unique<BridgeSink>();
}

}  // namespace app
