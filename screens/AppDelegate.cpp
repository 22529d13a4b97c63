#include "screens/AppDelegate.h"

#include <memory>

#include "eng/file_utils.h"
#include "eng/log.h"
#include "screens/Policy.h"

namespace {

constexpr const char* kViewName = "thisGame";
constexpr eng::Size kDesignResolution{960, 640};
constexpr double kFrameInterval = 1.0 / 30.0;
// Appended after the engine's defaults, so a bare name such as "soundOn.png" is found in any.
constexpr const char* kSearchPaths[] = {"Armatures", "misc", "scenes", "sounds", "starsPop"};

}  // namespace

void AppDelegate::initSurfaceAttributes() {
    eng::View::SurfaceAttributes attributes;
    attributes.red = 8;
    attributes.green = 8;
    attributes.blue = 8;
    attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    eng::Director::instance().view()->setSurfaceAttributes(attributes);
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director& director = eng::Director::instance();
    // The host normally gives its window or headless screen; without one the game makes its own,
    // keeping the surface attributes already asked for.
    if (!director.hasView()) {
        auto view = std::make_unique<eng::View>(kViewName, kDesignResolution);
        view->setSurfaceAttributes(director.view()->surfaceAttributes());
        director.setView(std::move(view));
    }
    director.setDisplayStats(false);
    director.setAnimationInterval(kFrameInterval);
    director.view()->setDesignResolution(kDesignResolution, eng::ResolutionPolicy::ExactFit);
    for (const char* path : kSearchPaths) {
        eng::FileUtils::instance().addSearchPath(path);
    }
    director.runWithScene(Policy::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::instance().stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::instance().startAnimation();
}

AppDelegate& startNativeSide() {
    static AppDelegate delegate = [] {
        eng::logTagged("main", "native side started, creating the application delegate");
        return AppDelegate();
    }();
    return delegate;
}
