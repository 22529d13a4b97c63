#include "game_entry.h"

#include "demo_scene.h"

namespace app {

// Until the game's first screen exists this is the engine's demonstration.
Application createApplication(const Options& options) {
    Application application;
    application.delegate = std::make_unique<DemoApplication>(options.autoplay);
    return application;
}

}  // namespace app
