/*
 * Prepares a run from Options in separate steps: get the script, open the event log, launch the
 * game. The first two print the reason and return false on failure; when nothing was asked for
 * they return true and leave the output as it was, so callers must also test whether it is set.
 */
#include "run_start.h"

#include <cstdio>

#include "autoplay.h"
#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/platform.h"

namespace app {

bool loadRunScript(const Options& options, std::optional<Script>& script) {
    ScriptError error;
    // A script file comes first and would win over autoplay.
    if (!options.scriptPath.empty()) {
        script = Script::load(options.scriptPath, &error);
        if (!script)
            std::fprintf(stderr, "quillmarr: %s\n",
                         Script::describe(options.scriptPath, error).c_str());
        return script.has_value();
    }
    if (options.autoplay && !options.demo) {
        // The demo's script is generated text, parsed like any other, with "autoplay" standing in
        // for a file name in messages.
        script = Script::parse(autoplayScript(options.shotsDir, options.plays), "autoplay", &error);
        if (!script)
            std::fprintf(stderr, "quillmarr: %s\n", Script::describe("autoplay", error).c_str());
        return script.has_value();
    }
    return true;
}

bool openRunEventLog(const Options& options, std::unique_ptr<EventLogWriter>& eventLog) {
    if (options.eventsPath.empty())
        return true;
    std::string error;
    eventLog = EventLogWriter::open(options.eventsPath, &error);
    if (!eventLog)
        std::fprintf(stderr, "quillmarr: %s\n", error.c_str());
    return eventLog != nullptr;
}

Application launchGame(const Options& options, const std::string& assetRoot) {
    eng::FileUtils::instance().setAssetRoot(assetRoot);
    // Seed and view are in place before createApplication, so whatever it runs can already use
    // them.
    if (options.seed)
        eng::seedRandom(*options.seed);
    eng::Director::instance().setView(std::make_unique<eng::View>(
        "quillmarr", eng::Size(static_cast<float>(options.screenWidth),
                               static_cast<float>(options.screenHeight))));
    Application application = createApplication(options);
    application.delegate->initSurfaceAttributes();
    return application;
}

}  // namespace app
