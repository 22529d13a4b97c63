#include "game_entry.h"

#include "demo_scene.h"
#include "java_bridge.h"

namespace app {

// Until the game's first screen exists this is the engine's demonstration.
Application createApplication(const Options& options) {
    Application application;
    application.delegate = std::make_unique<DemoApplication>(options.autoplay, options.shotsDir);
    application.java = startJavaBridge(options);
    return application;
}

}  // namespace app
