#pragma once
// The JSON bridge between native code and the Java side. Every message, either way, is one JSON
// object: {"calling_method_name": NAME, "calling_method_params": PARAMS (optional)}.
// Native code sends with SendMessageWithParams; the Java side answers through the JNI entry
// below, which hands each answer to the handler registered under its name, one step of the
// target's actions later (never inside the JNI call).
//
// Engine thread only: the registry, the settings store and the targets' actions are touched
// without locks, so the Java side enters only on the rendering thread.

#include <jni.h>

#include <string>
#include <string_view>
#include <vector>

#include "bridge/NDKCallbackNode.h"
#include "eng/value.h"

struct json_t;

class NDKHelper {
  public:
    NDKHelper() = delete;

    // Every registration of the process, in the order added (removals reorder it). Each group
    // is cleared before it is added to, so a message name has at most one registration.
    static std::vector<NDKCallbackNode> selectorList;

    // Appends a registration; no check for duplicates.
    static void AddSelector(std::string_view group, std::string_view name, SEL_CallFuncND selector,
                            eng::Node* target);
    // Removes every registration of `group` (byte-exact).
    static void RemoveSelectorsInGroup(std::string_view group);
    // Moves the last registration into `index` and drops the last; out of range does nothing.
    static void RemoveAtIndex(size_t index);

    // One incoming message: the values found under the two keys, either possibly null.
    static void HandleMessage(json_t* methodName, json_t* methodParams);
    // Arrays and objects nested deeper than this (the message object itself is the first
    // level) make a message that is refused like malformed text. Real messages nest two deep.
    static constexpr int kMaxNesting = 64;
    // A longer message is refused before it is copied, logged or parsed: parsing takes several
    // times the text's size in memory. Real messages are well under a kilobyte.
    static constexpr size_t kMaxMessageBytes = 1 << 20;

    // The receiving path of the JNI entry, from the message text on: reports it as a "bridge"
    // event, parses it and dispatches it. Malformed or too deeply nested text is dropped with
    // the error line "error: on line N: REASON" in the engine log (standard error and a "log"
    // event). Text longer than kMaxMessageBytes is dropped with the line "error: message of N
    // bytes is longer than the M accepted", and not reported as a "bridge" event.
    static void HandleMessageText(std::string_view text);

    // JSON to engine value: objects, arrays and strings as such; integers as their decimal
    // digits, reals as a default-formatted stream writes them, true/false as "1"/"0"; null
    // (and no value at all) as a null Value.
    static eng::Value GetObjectFromJson(json_t* value);
    // Engine value to JSON (a new reference): dictionaries, arrays and strings; any other value
    // converts to nothing (null) and is left out of its container.
    static json_t* GetJsonFromObject(const eng::Value& value);
};

// The message's text when it is sent (compact, every non-ASCII character escaped); "" when the
// name is empty or not UTF-8. Exposed so what goes over the wire can be checked without a JVM.
std::string EncodeBridgeMessage(std::string_view name, const eng::Value& params);

extern "C" {

// Sends one message to the Java side, which handles it before this returns. An empty name sends
// nothing; without a Java side (no JVM, class or method) nothing is sent and nothing reported.
void SendMessageWithParams(const std::string& name, const eng::Value& params = eng::Value());

// The Java class's static native CPPNativeCallHandler(String). Exported under this name for a
// JVM that loads the program as a library, and registered with RegisterNatives by JavaSide for
// the JVM the desktop host embeds, which does not look up the executable's own symbols.
JNIEXPORT void JNICALL Java_net_tavvik_Quillmarr_AndroidNDKHelper_CPPNativeCallHandler(
    JNIEnv* env, jclass caller, jstring text);
}
