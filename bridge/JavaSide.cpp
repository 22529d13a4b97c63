/*
 * Connects the program to a static Java class over JNI, in both directions. Starting brings up the
 * virtual machine, looks the class up once, registers the native entries Java calls back through
 * and then passes the settings over. Later calls go through the cached class and method IDs, and
 * do nothing or return an empty value while there is no Java side. Messages can also be delivered
 * from native code, which feeds them straight to the message handler without Java. The default
 * folders and class path are worked out here too, from the environment and the executable's place.
 */
#include "bridge/JavaSide.h"

#include <jansson.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>

#include "bridge/NDKHelper.h"
#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/jni_support.h"
#include "eng/log.h"

namespace {

constexpr const char* kJavaClass = "net/tavvik/Quillmarr/AndroidNDKHelper";

// The pictures folder that the XDG user-dirs file names (what a desktop's user-dirs tool writes
// into $XDG_CONFIG_HOME/user-dirs.dirs, a shell fragment): a line XDG_PICTURES_DIR="$HOME/..." or
// XDG_PICTURES_DIR="/...", the last one winning as in the shell. "" when there is none.
std::string userDirsPictures(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is ignored in favour of .config in the home folder.
    const std::string file =
        (config != nullptr && config[0] == '/' ? std::string(config) : home + "/.config") +
        "/user-dirs.dirs";
    std::ifstream in(file);
    std::string found;
    for (std::string line; std::getline(in, line);) {
        std::string_view rest = line;
        // A blank line makes the search return npos, and removing more than the view holds is
        // undefined, so the count is capped at the line's length.
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        constexpr std::string_view kName = "XDG_PICTURES_DIR=\"";
        if (!rest.starts_with(kName))
            continue;
        rest.remove_prefix(kName.size());
        std::string value;
        bool closed = false;
        for (size_t i = 0; i < rest.size() && !closed; ++i) {
            // A backslash makes the next character literal, so an escaped quote becomes part of
            // the value instead of ending it.
            if (rest[i] == '\\' && i + 1 < rest.size()) {
                value += rest[++i];
            } else if (rest[i] == '"') {
                closed = true;
            } else {
                value += rest[i];
            }
        }
        if (!closed)
            continue;
        // The name must end there or be followed by a slash, so "$HOMEWORK/x" does not match. With
        // home "/home/u", "$HOME/Pics" loses its first 5 characters and becomes "/home/u/Pics". A
        // relative value matches neither branch and leaves an earlier line's result standing.
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            found = home + value.substr(5);
        } else if (value.starts_with("/")) {
            found = value;
        }
    }
    // Trailing slashes go, but a lone "/" stays, since stripping it would turn the root folder
    // into "none found".
    while (found.size() > 1 && found.back() == '/')
        found.pop_back();
    return found;
}

// The class and the methods the host calls every frame, looked up once.
struct JavaClass {
    jclass classRef = nullptr;  // a global reference
    jmethodID configure = nullptr;
    jmethodID pump = nullptr;
    jmethodID isBannerVisible = nullptr;
    jmethodID bannerHeight = nullptr;
    jmethodID isInterstitialShowing = nullptr;
    jmethodID closeInterstitial = nullptr;
    jmethodID lastMessage = nullptr;
};
JavaClass g_java;

// The Java side's clock: the frame's simulated time, the same for everything sent during it.
jdouble JNICALL simulatedSeconds(JNIEnv*, jclass) {
    return static_cast<jdouble>(eng::Director::instance().simulatedTime());
}

// What the Java side reports goes where a run's log shows it, not to standard error alone.
void JNICALL javaLog(JNIEnv* env, jclass, jstring line) {
    if (line != nullptr)
        eng::log(eng::JniHelper::jstringToUtf8(env, line));
}

// Fills a local JavaClass and copies it to g_java only after every step has succeeded. A non-null
// g_java.classRef therefore means that all the method IDs are usable, which is the one thing the
// callers test.
bool lookUpClass(JNIEnv* env) {
    jclass local = env->FindClass(kJavaClass);
    if (local == nullptr) {
        env->ExceptionClear();
        return false;
    }
    JavaClass java;
    java.configure =
        env->GetStaticMethodID(local, "configure", "(ZIDLjava/lang/String;Ljava/lang/String;)V");
    java.pump = env->GetStaticMethodID(local, "pump", "()V");
    java.isBannerVisible = env->GetStaticMethodID(local, "isBannerVisible", "()Z");
    java.bannerHeight = env->GetStaticMethodID(local, "bannerHeight", "()I");
    java.isInterstitialShowing = env->GetStaticMethodID(local, "isInterstitialShowing", "()Z");
    java.closeInterstitial = env->GetStaticMethodID(local, "closeInterstitial", "()V");
    java.lastMessage = env->GetStaticMethodID(local, "lastMessage", "()Ljava/lang/String;");
    if (java.configure == nullptr || java.pump == nullptr || java.isBannerVisible == nullptr ||
        java.bannerHeight == nullptr || java.isInterstitialShowing == nullptr ||
        java.closeInterstitial == nullptr || java.lastMessage == nullptr) {
        // A failed lookup leaves a Java exception pending, which has to be cleared before ordinary
        // JNI calls can go on.
        env->ExceptionClear();
        env->DeleteLocalRef(local);
        return false;
    }
    // The JVM embedded by this executable does not search the executable's own symbols for
    // native methods, so the entries are handed over explicitly.
    const JNINativeMethod entries[] = {
        {const_cast<char*>("CPPNativeCallHandler"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_net_tavvik_Quillmarr_AndroidNDKHelper_CPPNativeCallHandler)},
        {const_cast<char*>("CPPSimulatedSeconds"), const_cast<char*>("()D"),
         reinterpret_cast<void*>(&simulatedSeconds)},
        {const_cast<char*>("CPPLog"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&javaLog)}};
    if (env->RegisterNatives(local, entries, std::size(entries)) != JNI_OK) {
        eng::JniHelper::clearPendingException(env);
        env->DeleteLocalRef(local);
        return false;
    }
    // A local reference does not outlive its native frame. The global one keeps the class loaded,
    // and the cached method IDs stay valid only as long as it is.
    java.classRef = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    g_java = java;
    return true;
}

// The environment to call the class with, or null without a Java side.
JNIEnv* javaEnv() {
    return g_java.classRef == nullptr ? nullptr : eng::JniHelper::env();
}

// Once a frame, at the director's pickup point: the answers that have come due reach native
// code on the rendering thread, and the handlers they are dispatched to run on the next frame.
void installPump() {
    eng::Director::instance().setAnswerPump([] { JavaSide::pump(); });
}

struct JsonDeleter {
    void operator()(json_t* value) const { json_decref(value); }
};

}  // namespace

bool JavaSide::start(const JavaSideDef& def) {
    if (!def.enabled) {
        eng::JavaVm::runWithout("--no-java");
        return false;
    }
    const std::string classPath = def.classPath.empty() ? defaultClassPath() : def.classPath;
    if (!eng::JavaVm::start(classPath)) {
        return false;
    }
    JNIEnv* env = eng::JniHelper::env();
    // A repeated start finds the class already cached, skips the lookup and only passes the new
    // settings on.
    if (g_java.classRef == nullptr && (env == nullptr || !lookUpClass(env))) {
        eng::logf("java: %s is not on the class path %s; bridge messages are not sent", kJavaClass,
                  classPath.c_str());
        return false;
    }
    configure(def);
    return true;
}

bool JavaSide::isAvailable() {
    return javaEnv() != nullptr;
}

void JavaSide::configure(const JavaSideDef& def) {
    JNIEnv* env = javaEnv();
    if (env == nullptr) {
        return;
    }
    // Empty folder fields in the definition stand for the defaults.
    const std::string gallery =
        def.galleryFolder.empty() ? defaultGalleryFolder() : def.galleryFolder;
    const std::string writable =
        def.writableFolder.empty() ? eng::FileUtils::instance().writablePath() : def.writableFolder;
    jstring galleryText = eng::JniHelper::utf8ToJstring(env, gallery);
    jstring writableText = eng::JniHelper::utf8ToJstring(env, writable);
    installPump();
    // The arguments travel as C varargs, so the compiler does not check them against the signature
    // given in lookUpClass. The casts and their order have to match its Z, I, D and two strings.
    env->CallStaticVoidMethod(
        g_java.classRef, g_java.configure, static_cast<jboolean>(def.placeholderAds),
        static_cast<jint>(def.bannerHeightPixels),
        static_cast<jdouble>(def.interstitialCloseSeconds), galleryText, writableText);
    eng::JniHelper::clearPendingException(env);
    // Native code that does not return to Java gets no automatic release of local references, so
    // they are dropped by hand.
    env->DeleteLocalRef(galleryText);
    env->DeleteLocalRef(writableText);
}

void JavaSide::pump() {
    JNIEnv* env = javaEnv();
    if (env == nullptr) {
        return;
    }
    env->CallStaticVoidMethod(g_java.classRef, g_java.pump);
    eng::JniHelper::clearPendingException(env);
}

void JavaSide::deliverText(std::string_view text) {
    NDKHelper::HandleMessageText(text);
}

// Builds the JSON text of a message and sends it down the same path as deliverText. The name "a"
// with params "90" gives {"calling_method_name":"a","calling_method_params":90}. True means that
// the text was handed over, not that a handler acted on it.
bool JavaSide::deliverMessage(std::string_view name, std::string_view paramsJson) {
    std::unique_ptr<json_t, JsonDeleter> message(json_object());
    json_t* nameValue = json_stringn(name.data(), name.size());
    // Jansson refuses a name that is not valid UTF-8 and returns null.
    if (nameValue == nullptr) {
        return false;
    }
    // The call takes over the reference to the value, so only the message itself needs releasing,
    // on the early returns as well.
    json_object_set_new(message.get(), "calling_method_name", nameValue);
    if (!paramsJson.empty()) {
        json_error_t error;
        // JSON_DECODE_ANY lets a bare number, string or boolean through; without it only an object
        // or array would parse.
        json_t* params = json_loadb(paramsJson.data(), paramsJson.size(), JSON_DECODE_ANY, &error);
        if (params == nullptr) {
            return false;
        }
        json_object_set_new(message.get(), "calling_method_params", params);
    }
    char* text = json_dumps(message.get(), JSON_COMPACT);
    if (text == nullptr) {
        return false;
    }
    // The copy lets the buffer from json_dumps be freed before delivery, so nothing the handler
    // does can leak it.
    const std::string encoded(text);
    std::free(text);
    deliverText(encoded);
    return true;
}

bool JavaSide::isBannerVisible() {
    JNIEnv* env = javaEnv();
    if (env == nullptr) {
        return false;
    }
    const bool visible = env->CallStaticBooleanMethod(g_java.classRef, g_java.isBannerVisible);
    eng::JniHelper::clearPendingException(env);
    return visible;
}

int JavaSide::bannerHeightPixels() {
    JNIEnv* env = javaEnv();
    if (env == nullptr) {
        return 0;
    }
    const int height = env->CallStaticIntMethod(g_java.classRef, g_java.bannerHeight);
    eng::JniHelper::clearPendingException(env);
    return height;
}

bool JavaSide::isInterstitialShowing() {
    JNIEnv* env = javaEnv();
    if (env == nullptr) {
        return false;
    }
    const bool showing =
        env->CallStaticBooleanMethod(g_java.classRef, g_java.isInterstitialShowing);
    eng::JniHelper::clearPendingException(env);
    return showing;
}

void JavaSide::closeInterstitial() {
    JNIEnv* env = javaEnv();
    if (env == nullptr) {
        return;
    }
    env->CallStaticVoidMethod(g_java.classRef, g_java.closeInterstitial);
    eng::JniHelper::clearPendingException(env);
}

std::string JavaSide::lastMessageReceived() {
    JNIEnv* env = javaEnv();
    if (env == nullptr) {
        return {};
    }
    auto text =
        static_cast<jstring>(env->CallStaticObjectMethod(g_java.classRef, g_java.lastMessage));
    eng::JniHelper::clearPendingException(env);
    std::string utf8 = eng::JniHelper::jstringToUtf8(env, text);
    env->DeleteLocalRef(text);
    return utf8;
}

std::string JavaSide::defaultClassPath() {
    // An empty answer means falling back to the jar path fixed at build time.
    std::string installed = eng::besideExecutable(QM_INSTALLED_JAVA_JAR);
    return installed.empty() ? QM_JAVA_JAR : installed;
}

// The environment variable wins, then the user-dirs file, then "Pictures" in the home folder. The
// first two are used as found, with no check that the folder exists.
std::string JavaSide::defaultGalleryFolder() {
    if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && *pictures) {
        return pictures;
    }
    const char* homeVariable = std::getenv("HOME");
    // Without HOME the current directory stands in, so the last fallback becomes "./Pictures".
    const std::string home = homeVariable && *homeVariable ? homeVariable : ".";
    if (std::string configured = userDirsPictures(home); !configured.empty()) {
        return configured;
    }
    return home + "/Pictures";
}
