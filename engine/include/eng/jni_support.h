#pragma once
// JNI support: reaching static Java methods from native code and converting strings both ways.
// On the desktop the host starts an embedded JVM (JavaVm::start); without one every method
// lookup fails, so callers fall back to "nothing sent" without any check of their own.
//
// Strings cross through UTF-16 (NewString/GetStringChars), never through JNI's modified UTF-8,
// which writes characters outside the basic plane as surrogate pairs a JSON parser rejects.

#include <jni.h>

#include <string>
#include <string_view>
#include <vector>

namespace eng {

// What a successful lookup yields. `classId` is a local reference the caller deletes.
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classId = nullptr;
    jmethodID methodId = nullptr;
};

class JniHelper {
  public:
    // The JVM every lookup goes through; null means "no Java side".
    static void setJavaVM(JavaVM* vm);
    static JavaVM* javaVM();
    // The calling thread's environment, attaching the thread when it is not yet attached
    // (it is detached again when the thread ends). Null without a JVM.
    static JNIEnv* env();

    // Finds a static method; `className` uses slashes ("net/tavvik/Quillmarr/AndroidNDKHelper").
    // False, with nothing left pending in the JVM, when the JVM, class or method is missing.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className,
                                    const char* methodName, const char* signature);

    // Null `text` gives "". Unpaired surrogates become U+FFFD.
    static std::string jstringToUtf8(JNIEnv* env, jstring text);
    // A new local reference. Bytes that are not UTF-8 become U+FFFD.
    static jstring utf8ToJstring(JNIEnv* env, std::string_view text);

    // Describes and clears a pending Java exception, so the next JNI call is legal again.
    // True when there was one.
    static bool clearPendingException(JNIEnv* env);
};

// The conversions behind the string functions above, usable without a JVM.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// Options of the embedded JVM. Defaults keep it small and leave the process's signals (Ctrl-C)
// to the host.
struct JavaVmDef {
    std::string classPath;
    std::vector<std::string> extraOptions;
    std::string maxHeap = "64m";
};

// The embedded JVM of a desktop process. Only one JVM can ever be created in a process, so a
// second start hands back the outcome of the first (and makes a JVM set aside by runWithout the
// one lookups use again).
class JavaVm {
  public:
    // Creates the JVM and makes it the one JniHelper uses. On failure logs one line saying why
    // and leaves the process without a Java side.
    static bool start(const JavaVmDef& def);
    static bool start(const std::string& classPath);
    static bool isRunning();
    // The host chose to run without Java: one log line, and every lookup fails from now on,
    // even when a JVM was started before.
    static void runWithout(std::string_view reason);
};

}  // namespace eng
