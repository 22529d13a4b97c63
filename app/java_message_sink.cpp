/*
 * Lets callers deliver without checking for a bridge: with a null sink the message text ends up in
 * the log.
 */
#include "java_message_sink.h"

#include <string>

#include "eng/log.h"

namespace app {

void deliverJavaMessage(JavaMessageSink* sink, std::string_view messageText) {
    if (sink == nullptr) {
        eng::log("no bridge to the Java side: message dropped: " + std::string(messageText));
        return;
    }
    sink->deliverFromJava(messageText);
}

}  // namespace app
