#pragma once
// The one place the host learns which game it runs. The host creates the application once, after
// the view exists and before the drawing surface does, and keeps it for the whole run.

#include <memory>

#include "app_hooks.h"
#include "java_message_sink.h"
#include "options.h"

namespace app {

struct Application {
    std::unique_ptr<AppHooks> delegate;
    // Where the Java side's messages go; null while there is no bridge.
    std::unique_ptr<JavaMessageSink> java;
};

Application createApplication(const Options& options);

}  // namespace app
