#include "bridge/NDKHelper.h"

#include <jansson.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <locale>
#include <memory>
#include <sstream>

#include "bridge/BannerSqueeze.h"
#include "eng/action.h"
#include "eng/event_sink.h"
#include "eng/jni_support.h"
#include "eng/log.h"
#include "settings/SettingsKeys.h"

std::vector<NDKCallbackNode> NDKHelper::selectorList;

namespace {

constexpr const char* kJavaClass = "net/tavvik/Quillmarr/AndroidNDKHelper";
constexpr const char* kReceiveMethod = "RecieveCppMessage";
constexpr const char* kReceiveSignature = "(Ljava/lang/String;)V";

struct JsonDeleter {
    void operator()(json_t* value) const { json_decref(value); }
};
using JsonHandle = std::unique_ptr<json_t, JsonDeleter>;

struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};

// Leading digits as atoi reads them (blanks, an optional sign, digits), without atoi's undefined
// overflow: values past the int range stop at its ends.
int leadingInteger(const char* text) {
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// The event log needs valid UTF-8; text that is not is reported with U+FFFD in place of the
// bytes that do not decode.
std::string reportableText(std::string_view text) {
    std::string clean = eng::utf16ToUtf8(eng::utf8ToUtf16(text));
    return clean == text ? std::string(text) : clean;
}

// The line of the first array or object that opens deeper than the bridge accepts; 0 when
// none does. Brackets inside strings are text, not nesting.
int lineNestedTooDeep(std::string_view text) {
    int depth = 0;
    int line = 1;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (c == '\n') {
            ++line;
        }
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > NDKHelper::kMaxNesting) {
                return line;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return 0;
}

// True, with the diagnostic, when a message of `bytes` is too long to be taken in.
bool refusedAsTooLong(size_t bytes) {
    if (bytes <= NDKHelper::kMaxMessageBytes) {
        return false;
    }
    eng::logf("error: message of %zu bytes is longer than the %zu accepted", bytes,
              NDKHelper::kMaxMessageBytes);
    return true;
}

// The answer carries the banner's height: store it and let the next squeeze use it. A height
// that leaves no screen, or is below zero, would squeeze the scene away or stretch it; it is
// ignored.
void handleBannerHeight(json_t* bundleId) {
    // A value that is not a string reads like text without digits.
    const char* text = json_is_string(bundleId) ? json_string_value(bundleId) : "";
    const int height = leadingInteger(text);
    const int screenHeight = deviceScreenHeightPixels();
    if (height < 0 || height >= screenHeight) {
        eng::logf("banner height %d is outside 0 to %d on a screen %d pixels high; ignored", height,
                  screenHeight - 1, screenHeight);
        return;
    }
    settings::adData.write(height);
    settings::scaleY.write(true);
    logBannerSqueeze();
    SendMessageWithParams("hideAd");
    eng::log("breaked here");
}

}  // namespace

void NDKHelper::AddSelector(std::string_view group, std::string_view name, SEL_CallFuncND selector,
                            eng::Node* target) {
    selectorList.emplace_back(std::string(group), std::string(name), selector, target);
}

void NDKHelper::RemoveSelectorsInGroup(std::string_view group) {
    // Backwards, because each removal moves the last registration into the freed place.
    for (size_t i = selectorList.size(); i > 0; --i) {
        if (selectorList[i - 1].group() == group) {
            RemoveAtIndex(i - 1);
        }
    }
}

void NDKHelper::RemoveAtIndex(size_t index) {
    if (index >= selectorList.size()) {
        return;
    }
    if (index + 1 != selectorList.size()) {
        selectorList[index] = std::move(selectorList.back());
    }
    selectorList.pop_back();
}

void NDKHelper::HandleMessage(json_t* methodName, json_t* methodParams) {
    if (!json_is_string(methodName)) {
        return;
    }
    const std::string_view name(json_string_value(methodName), json_string_length(methodName));
    for (const NDKCallbackNode& registration : selectorList) {
        if (registration.name() != name) {
            continue;
        }
        if (json_t* bundleId = json_object_get(methodParams, "bundleid")) {
            handleBannerHeight(bundleId);
            return;
        }
        eng::Node* target = registration.getTarget();
        if (target == nullptr) {
            return;
        }
        // The parameters live as long as the call that may read them: the value is owned by
        // the action, so it is neither freed before the handler runs nor leaked when the
        // target goes away first.
        auto params = std::make_shared<const eng::Value>(GetObjectFromJson(methodParams));
        const SEL_CallFuncND selector = registration.getSelector();
        const eng::WeakRef<eng::Node> weakTarget(target);
        auto call = [weakTarget, selector, params] {
            eng::Node* node = weakTarget.get();
            if (node == nullptr) {
                return;
            }
            void* data = params->isNull() ? nullptr : const_cast<eng::Value*>(params.get());
            (static_cast<eng::Ref*>(node)->*selector)(node, data);
        };
        target->runAction(eng::Sequence::create(eng::CallFunc::create(call)));
        return;
    }
}

void NDKHelper::HandleMessageText(std::string_view text) {
    if (refusedAsTooLong(text.size())) {
        return;
    }
    eng::EventSink::emit("bridge", {{"dir", "in"}, {"json", reportableText(text)}});
    // Parsing, converting and freeing all recurse once per level, on the thread the Java side
    // calls in on, which may have as little as 1 MiB of stack: deeper text is refused unread.
    if (const int line = lineNestedTooDeep(text)) {
        eng::logf("error: on line %d: nested deeper than %d levels", line, kMaxNesting);
        return;
    }
    json_error_t error;
    JsonHandle root(json_loadb(text.data(), text.size(), 0, &error));
    if (!root) {
        eng::logf("error: on line %d: %s", error.line, error.text);
        return;
    }
    HandleMessage(json_object_get(root.get(), "calling_method_name"),
                  json_object_get(root.get(), "calling_method_params"));
}

eng::Value NDKHelper::GetObjectFromJson(json_t* value) {
    if (value == nullptr) {
        return {};
    }
    switch (json_typeof(value)) {
        case JSON_OBJECT: {
            eng::ValueMap map;
            for (void* it = json_object_iter(value); it != nullptr;
                 it = json_object_iter_next(value, it)) {
                const std::string key(json_object_iter_key(it), json_object_iter_key_len(it));
                map.insert_or_assign(key, GetObjectFromJson(json_object_iter_value(it)));
            }
            return eng::Value(std::move(map));
        }
        case JSON_ARRAY: {
            eng::ValueVector vector;
            vector.reserve(json_array_size(value));
            for (size_t i = 0; i < json_array_size(value); ++i) {
                vector.push_back(GetObjectFromJson(json_array_get(value, i)));
            }
            return eng::Value(std::move(vector));
        }
        case JSON_STRING:
            return eng::Value(std::string(json_string_value(value), json_string_length(value)));
        case JSON_INTEGER:
            return eng::Value(std::to_string(static_cast<long long>(json_integer_value(value))));
        case JSON_REAL: {
            std::ostringstream out;
            out.imbue(std::locale::classic());
            out << json_real_value(value);
            return eng::Value(out.str());
        }
        case JSON_TRUE:
            return eng::Value("1");
        case JSON_FALSE:
            return eng::Value("0");
        case JSON_NULL:
            return {};
    }
    return {};
}

json_t* NDKHelper::GetJsonFromObject(const eng::Value& value) {
    switch (value.type()) {
        case eng::Value::Type::Map: {
            json_t* object = json_object();
            for (const auto& [key, entry] : value.asValueMap()) {
                if (json_t* converted = GetJsonFromObject(entry)) {
                    // Refuses (and frees the value of) a key that is not UTF-8.
                    json_object_setn_new(object, key.data(), key.size(), converted);
                }
            }
            return object;
        }
        case eng::Value::Type::Vector: {
            json_t* array = json_array();
            for (const eng::Value& element : value.asValueVector()) {
                if (json_t* converted = GetJsonFromObject(element)) {
                    json_array_append_new(array, converted);
                }
            }
            return array;
        }
        case eng::Value::Type::String:
            // Null (left out) when the text is not UTF-8.
            return json_stringn(value.asString().data(), value.asString().size());
        default:
            return nullptr;
    }
}

std::string EncodeBridgeMessage(std::string_view name, const eng::Value& params) {
    if (name.empty()) {
        return {};
    }
    json_t* nameValue = json_stringn(name.data(), name.size());
    if (nameValue == nullptr) {
        return {};
    }
    JsonHandle message(json_object());
    json_object_set_new(message.get(), "calling_method_name", nameValue);
    if (json_t* converted = NDKHelper::GetJsonFromObject(params)) {
        json_object_set_new(message.get(), "calling_method_params", converted);
    }
    std::unique_ptr<char, FreeDeleter> text(
        json_dumps(message.get(), JSON_COMPACT | JSON_ENSURE_ASCII));
    return text ? std::string(text.get()) : std::string();
}

extern "C" void SendMessageWithParams(const std::string& name, const eng::Value& params) {
    const std::string text = EncodeBridgeMessage(name, params);
    if (text.empty()) {
        return;
    }
    eng::JniMethodInfo method;
    if (!eng::JniHelper::getStaticMethodInfo(method, kJavaClass, kReceiveMethod,
                                             kReceiveSignature)) {
        return;
    }
    eng::EventSink::emit("bridge", {{"dir", "out"}, {"json", text}});
    jstring javaText = eng::JniHelper::utf8ToJstring(method.env, text);
    if (javaText != nullptr) {
        method.env->CallStaticVoidMethod(method.classId, method.methodId, javaText);
        eng::JniHelper::clearPendingException(method.env);
        method.env->DeleteLocalRef(javaText);
    }
    method.env->DeleteLocalRef(method.classId);
}

extern "C" JNIEXPORT void JNICALL Java_net_tavvik_Quillmarr_AndroidNDKHelper_CPPNativeCallHandler(
    JNIEnv* env, jclass /*caller*/, jstring text) {
    if (text == nullptr) {
        return;
    }
    // Every UTF-16 unit takes at least one byte of UTF-8: a text this long is refused before
    // a copy of it is made.
    if (static_cast<size_t>(env->GetStringLength(text)) > NDKHelper::kMaxMessageBytes) {
        refusedAsTooLong(static_cast<size_t>(env->GetStringUTFLength(text)));
        return;
    }
    NDKHelper::HandleMessageText(eng::JniHelper::jstringToUtf8(env, text));
}
