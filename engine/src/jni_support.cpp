/*
 * Connects native code to a JVM: it holds the process's JavaVM pointer, gives each calling thread
 * its JNIEnv, looks up static Java methods and converts strings. Strings cross as UTF-16 and are
 * transcoded here, with malformed input replaced by U+FFFD. With no JVM set, the environment is
 * null and method lookup returns false, so callers can run without Java. Failed JNI calls leave an
 * exception pending in the thread, and the helpers clear it before they return.
 */
#include "eng/jni_support.h"

#include <atomic>

#include "eng/log.h"

namespace eng {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Atomic because any thread may ask for its environment while another sets or clears the pointer.
std::atomic<JavaVM*> g_vm{nullptr};

// Detaches a thread that env() attached, when that thread ends; a JVM refuses to shut down
// while threads it does not know are gone stay attached.
struct ThreadAttachment {
    // Stays null on threads that were already attached when env() was called, so those are not
    // detached here.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm != nullptr) {
            vm->DetachCurrentThread();
        }
    }
};
thread_local ThreadAttachment t_attachment;

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Code points from U+10000 up become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose top
// ten bits 0x3D give 0xD83D and low ten bits 0x200 give 0xDE00.
void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Decodes one UTF-8 sequence at `pos`, advancing it; a malformed, overlong or surrogate
// sequence yields U+FFFD and skips exactly one byte, so decoding always makes progress.
char32_t decodeUtf8(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    size_t length = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length. It exposes overlong forms: C0 80 decodes to
    // 0, below the 0x80 a two-byte sequence must reach.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    }
    // Length is still 0 for a stray continuation byte or a lead of F8 and above. The size check
    // keeps the loop below from reading past a sequence cut off at the end.
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return kReplacement;
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC.
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return cp;
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: one to three bytes give one unit, four bytes give two, and a bad byte
    // gives one.
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        appendUtf16(out, decodeUtf8(text, pos));
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A high surrogate counts only with a low one right after it; the pair is joined and the
        // extra increment skips its second half. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. A surrogate without its partner becomes U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            const char32_t cp =
                0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            appendUtf8(out, cp);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

// Null is a valid argument and switches the Java side off: env() then returns null although a JVM
// may still be running.
void JniHelper::setJavaVM(JavaVM* vm) {
    g_vm.store(vm);
}

JavaVM* JniHelper::javaVM() {
    return g_vm.load();
}

JNIEnv* JniHelper::env() {
    JavaVM* vm = g_vm.load();
    if (vm == nullptr) {
        return nullptr;
    }
    JNIEnv* env = nullptr;
    const jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (status == JNI_OK) {
        return env;
    }
    // Only a detached thread can be helped by attaching it; other failures, such as an unsupported
    // JNI version, are final.
    if (status != JNI_EDETACHED) {
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        return nullptr;
    }
    // Writing this also creates the thread's attachment object, whose destructor detaches the
    // thread when it ends.
    t_attachment.vm = vm;
    return env;
}

// On success the class in `info` is a local reference that the caller has to delete, and the
// environment is valid on this thread only. On failure `info` stays empty and no exception is left
// pending.
bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className,
                                    const char* methodName, const char* signature) {
    info = {};
    JNIEnv* env = JniHelper::env();
    if (env == nullptr) {
        return false;
    }
    jclass classId = env->FindClass(className);
    if (classId == nullptr) {
        env->ExceptionClear();
        return false;
    }
    jmethodID methodId = env->GetStaticMethodID(classId, methodName, signature);
    if (methodId == nullptr) {
        env->ExceptionClear();
        env->DeleteLocalRef(classId);
        return false;
    }
    info.env = env;
    info.classId = classId;
    info.methodId = methodId;
    return true;
}

std::string JniHelper::jstringToUtf8(JNIEnv* env, jstring text) {
    if (env == nullptr || text == nullptr) {
        return {};
    }
    const jsize length = env->GetStringLength(text);
    const jchar* units = env->GetStringChars(text, nullptr);
    if (units == nullptr) {
        clearPendingException(env);
        return {};
    }
    // The length is passed along because the characters need not end in a zero, and the text may
    // contain zeros of its own.
    std::string utf8 =
        utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(units), length));
    env->ReleaseStringChars(text, units);
    return utf8;
}

jstring JniHelper::utf8ToJstring(JNIEnv* env, std::string_view text) {
    if (env == nullptr) {
        return nullptr;
    }
    // NewString takes plain UTF-16. NewStringUTF would expect Java's modified UTF-8, which encodes
    // zero and code points above U+FFFF differently.
    const std::u16string units = utf8ToUtf16(text);
    jstring result = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                    static_cast<jsize>(units.size()));
    if (result == nullptr) {
        clearPendingException(env);
    }
    return result;
}

// Returns true if an exception was pending.
bool JniHelper::clearPendingException(JNIEnv* env) {
    if (env == nullptr || !env->ExceptionCheck()) {
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The page's Java side keeps its exceptions as text, and describes them itself.
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
#else
    jthrowable fault = env->ExceptionOccurred();
    // Cleared before it is described, since the lookups and the toString call below may not run
    // with an exception pending. The local reference keeps the object alive.
    env->ExceptionClear();
    // One line in the engine's log (standard error and the event log): the exception's class
    // and message, as Throwable.toString gives them.
    std::string what = "an exception that cannot be described";
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID toString = throwable == nullptr
                             ? nullptr
                             : env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
    auto text = toString == nullptr ? nullptr
                                    : static_cast<jstring>(env->CallObjectMethod(fault, toString));
    // The lookup or toString itself may have thrown; the fallback text is logged then.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else if (text != nullptr) {
        const jsize length = env->GetStringLength(text);
        const jchar* units = env->GetStringChars(text, nullptr);
        if (units != nullptr) {
            what = utf16ToUtf8(
                std::u16string_view(reinterpret_cast<const char16_t*>(units), size_t(length)));
            env->ReleaseStringChars(text, units);
        }
    }
    // Covers GetStringChars, which can leave an out-of-memory exception when it returns null.
    env->ExceptionClear();
    for (jobject local : {static_cast<jobject>(text), static_cast<jobject>(throwable),
                          static_cast<jobject>(fault)}) {
        if (local != nullptr)
            env->DeleteLocalRef(local);
    }
    log("java: " + what);
    return true;
#endif
}

bool JavaVm::start(const std::string& classPath) {
    JavaVmDef def;
    def.classPath = classPath;
    return start(def);
}

}  // namespace eng
