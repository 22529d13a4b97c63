#pragma once
// The desktop Java side behind the bridge: started from the command line's Java options, and
// the sink through which the script's `java` and `raw` commands reach the bridge's receiving
// path, exactly as the Java side's own answers do.

#include <memory>

#include "java_message_sink.h"
#include "options.h"

namespace app {

// Starts the embedded JVM with the Java class (or, with --no-java, says once that it runs
// without) and hands back the sink. The bridge receives messages with or without a JVM.
std::unique_ptr<JavaMessageSink> startJavaBridge(const Options& options);

}  // namespace app
