#pragma once
// Where messages "from the Java side" go: the bridge implements this and receives the message
// text exactly as the Java side hands it to the native entry point, on the engine thread. The
// script's `java` and `raw` commands, and the desktop Java side, deliver through it.

#include <string_view>

namespace app {

class JavaMessageSink {
  public:
    virtual ~JavaMessageSink() = default;
    virtual void deliverFromJava(std::string_view messageText) = 0;
};

// Delivers through `sink`, or logs that there is no bridge to deliver to when it is null.
void deliverJavaMessage(JavaMessageSink* sink, std::string_view messageText);

}  // namespace app
