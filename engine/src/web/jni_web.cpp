// The page's Java side: JNI served by JavaScript. The page registers its classes in
// Module.javaClasses (a class path with slashes → an object whose functions are the static
// methods); the JavaVM and JNIEnv here carry every call the bridge makes across to them, so the
// code above JNI is the same as on the desktop. Values cross as JSON: jint and jdouble as
// numbers (an infinite one as {"double": "Infinity"}), jboolean as true/false, java.lang.String as
// a string. A function that throws is a
// pending Java exception. Only the calls the bridge and JniHelper make are served; the other
// slots of the function table stay empty.

#include <emscripten.h>
#include <jansson.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "eng/jni_support.h"
#include "eng/log.h"

// jni.h leaves this type opaque. Here it carries the texts needed to find the function on the page
// and to read its variable arguments.
struct _jmethodID {
    std::string className;
    std::string name;
    std::string signature;
};

namespace eng {

namespace {

// Each string reference is a separate heap object holding UTF-16 units, the form JNI hands out, so
// no conversion is needed to read them.
struct WebString : _jstring {
    std::u16string units;
};

struct WebClass : _jclass {
    std::string name;
    // Native methods the page may call, by name: RegisterNatives.
    std::map<std::string, JNINativeMethod> natives;
    // Keyed by name followed by signature, so overloads get separate IDs. The unique_ptr keeps
    // each ID at a fixed address.
    std::map<std::string, std::unique_ptr<_jmethodID>> methods;
};

struct JsonDeleter {
    void operator()(json_t* value) const { json_decref(value); }
};
using JsonHandle = std::unique_ptr<json_t, JsonDeleter>;

// Entries are never removed, so a jclass stays valid once findClass has returned it.
std::map<std::string, std::unique_ptr<WebClass>> g_classes;
// A jobject does not say what it points to. This set tells classes from strings, and has to be
// consulted before an object is cast to WebString.
std::set<_jobject*> g_classObjects;
// Empty means that no exception is pending. There is room for one text, so a later failure
// replaces an earlier one.
std::string g_pendingException;
// Stands for whichever exception is pending. It carries no data; the text is in
// g_pendingException.
_jobject g_throwable;

bool g_started = false;
// Set once the page is found to have no classes, and never reset.
bool g_failed = false;

// clang-format off
EM_JS(int, qm_js_has_class, (const char* name), {
    const classes = Module.javaClasses || {};
    return Object.prototype.hasOwnProperty.call(classes, UTF8ToString(name)) ? 1 : 0;
});

// Only the name is checked, as JavaScript functions have no signature: two overloads in Java terms
// reach the same function.
EM_JS(int, qm_js_has_method, (const char* className, const char* method), {
    const target = (Module.javaClasses || {})[UTF8ToString(className)];
    return target && typeof target[UTF8ToString(method)] === "function" ? 1 : 0;
});

// Returns malloc'ed JSON: {"value": result} or {"exception": text}.
EM_JS(char*, qm_js_call, (const char* className, const char* method, const char* argsJson), {
    let answer;
    try {
        const target = Module.javaClasses[UTF8ToString(className)];
        // The reviver turns the wrapped form back into a number: {"double": "-Infinity"} becomes
        // -Infinity before the method sees it.
        const args = JSON.parse(UTF8ToString(argsJson), function(key, value) {
            return value !== null && typeof value === "object" && "double" in value
                ? Number(value.double) : value;
        });
        // The class object is passed as `this`, so its methods can reach each other. An undefined
        // result becomes null because JSON.stringify would drop the key altogether.
        const value = target[UTF8ToString(method)].apply(target, args);
        answer = JSON.stringify({value: value === undefined ? null : value});
    } catch (fault) {
        answer = JSON.stringify({exception: String(fault && fault.stack || fault)});
    }
    const size = lengthBytesUTF8(answer) + 1;
    const text = _malloc(size);
    stringToUTF8(answer, text, size);
    return text;
});
// clang-format on

WebString* newString(std::u16string units) {
    // The caller owns the result and frees it with deleteRef, or with a plain delete inside this
    // code.
    auto* text = new WebString;
    text->units = std::move(units);
    return text;
}

// For "(Ljava/lang/String;)V" this gives "V". Text without a closing parenthesis counts as
// returning void.
std::string signatureResult(const std::string& signature) {
    const size_t close = signature.find(')');
    return close == std::string::npos ? "V" : signature.substr(close + 1);
}

// The argument types of a signature, one letter each ('L' for any object).
std::vector<char> signatureArguments(const std::string& signature) {
    // Starts at 1 to skip the opening parenthesis. For "(ILjava/lang/String;D)V" the result is I,
    // L, D: after the L the inner loop runs to the semicolon, so the letters of the class name are
    // not taken for types.
    std::vector<char> types;
    for (size_t i = 1; i < signature.size() && signature[i] != ')'; ++i) {
        const char type = signature[i];
        types.push_back(type == '[' ? 'L' : type);
        if (type == 'L' || type == '[') {
            while (i < signature.size() && signature[i] != ';' && signature[i] != ')')
                ++i;
        }
    }
    return types;
}

// Calls the page; the result's JSON value (null for void), or null with the exception pending.
JsonHandle callPage(_jmethodID* method, va_list args) {
    // The arguments are read strictly in signature order, because a va_list has no types of its
    // own: a signature that differs from what the caller passed would misread this argument and
    // those after it.
    JsonHandle array(json_array());
    for (char type : signatureArguments(method->signature)) {
        switch (type) {
            case 'Z':
            case 'B':
            case 'C':
            case 'S':
            case 'I':
                // C++ promotes types narrower than int when they pass through variable arguments,
                // so these five are all read as int.
                json_array_append_new(array.get(), json_integer(va_arg(args, int)));
                break;
            case 'J':
                json_array_append_new(array.get(), json_integer(va_arg(args, long long)));
                break;
            case 'F':
            case 'D': {
                // JSON has no infinity ("never" for a delay): such a number crosses as text.
                const double number = va_arg(args, double);
                if (std::isfinite(number)) {
                    json_array_append_new(array.get(), json_real(number));
                } else {
                    json_array_append_new(
                        array.get(),
                        json_pack(
                            "{ss}", "double",
                            std::isnan(number) ? "NaN" : (number > 0 ? "Infinity" : "-Infinity")));
                }
                break;
            }
            default: {
                auto* object = va_arg(args, _jobject*);
                // Classes have no JSON form and cross as null, like a null reference. What remains
                // is treated as a string.
                if (object == nullptr || g_classObjects.count(object) != 0) {
                    json_array_append_new(array.get(), json_null());
                } else {
                    const std::string text = utf16ToUtf8(static_cast<WebString*>(object)->units);
                    json_array_append_new(array.get(), json_stringn(text.data(), text.size()));
                }
            }
        }
    }
    // json_dumps and qm_js_call both return malloc'ed text, so both are released with free.
    std::unique_ptr<char, decltype(&std::free)> argsText(json_dumps(array.get(), JSON_COMPACT),
                                                         &std::free);
    std::unique_ptr<char, decltype(&std::free)> answer(
        qm_js_call(method->className.c_str(), method->name.c_str(), argsText.get()), &std::free);
    json_error_t error;
    JsonHandle root(json_loads(answer.get(), 0, &error));
    // The exception is looked at first, and the early return leaves it pending for exceptionCheck.
    // The caller gets a null handle, which the jansson readers below treat as no value.
    if (json_t* exception = json_object_get(root.get(), "exception")) {
        g_pendingException = json_is_string(exception) ? json_string_value(exception) : "?";
        return nullptr;
    }
    json_t* value = json_object_get(root.get(), "value");
    // json_object_get only lends its result, which goes away with root. The extra reference lets
    // the value outlive this function.
    return JsonHandle(value != nullptr ? json_incref(value) : json_null());
}

jclass JNICALL findClass(JNIEnv*, const char* name) {
    // A class is asked for on the page once and then served from the map, so repeated lookups give
    // the same pointer. A failed lookup is not stored, so a class the page registers later can
    // still be found.
    auto found = g_classes.find(name);
    if (found != g_classes.end())
        return found->second.get();
    if (qm_js_has_class(name) == 0) {
        g_pendingException = std::string("java.lang.NoClassDefFoundError: ") + name;
        return nullptr;
    }
    auto webClass = std::make_unique<WebClass>();
    webClass->name = name;
    WebClass* result = webClass.get();
    g_classObjects.insert(result);
    g_classes.emplace(name, std::move(webClass));
    return result;
}

jmethodID JNICALL getStaticMethodID(JNIEnv*, jclass classId, const char* name,
                                    const char* signature) {
    // classId must come from findClass, since the cast is not checked.
    auto* webClass = static_cast<WebClass*>(classId);
    const std::string key = std::string(name) + signature;
    auto found = webClass->methods.find(key);
    if (found != webClass->methods.end())
        return found->second.get();
    if (qm_js_has_method(webClass->name.c_str(), name) == 0) {
        g_pendingException = std::string("java.lang.NoSuchMethodError: ") + name;
        return nullptr;
    }
    auto method = std::make_unique<_jmethodID>(_jmethodID{webClass->name, name, signature});
    jmethodID result = method.get();
    webClass->methods.emplace(key, std::move(method));
    return result;
}

// jni.h's C++ wrappers call the va_list forms; the ... forms serve C callers.
void JNICALL callStaticVoidMethodV(JNIEnv*, jclass, jmethodID method, va_list args) {
    // The result is dropped, but an exception thrown by the page stays pending.
    callPage(method, args);
}

jboolean JNICALL callStaticBooleanMethodV(JNIEnv*, jclass, jmethodID method, va_list args) {
    // Only JSON true counts: a number such as 1, null or a thrown exception gives JNI_FALSE.
    return json_is_true(callPage(method, args).get()) ? JNI_TRUE : JNI_FALSE;
}

jint JNICALL callStaticIntMethodV(JNIEnv*, jclass, jmethodID method, va_list args) {
    // Anything that is not a number, a thrown exception included, gives 0, and a fraction is cut
    // off: 2.9 becomes 2. Callers tell a real 0 from a failure through exceptionCheck.
    return static_cast<jint>(json_number_value(callPage(method, args).get()));
}

jobject JNICALL callStaticObjectMethodV(JNIEnv*, jclass, jmethodID method, va_list args) {
    JsonHandle value = callPage(method, args);
    // Strings are the only objects that can come back. Other results, and exceptions, give null.
    if (!json_is_string(value.get()))
        return nullptr;
    return newString(utf8ToUtf16(
        std::string_view(json_string_value(value.get()), json_string_length(value.get()))));
}

void JNICALL callStaticVoidMethod(JNIEnv* env, jclass classId, jmethodID method, ...) {
    va_list args;
    va_start(args, method);
    callStaticVoidMethodV(env, classId, method, args);
    va_end(args);
}

jboolean JNICALL callStaticBooleanMethod(JNIEnv* env, jclass classId, jmethodID method, ...) {
    va_list args;
    va_start(args, method);
    const jboolean result = callStaticBooleanMethodV(env, classId, method, args);
    va_end(args);
    return result;
}

jint JNICALL callStaticIntMethod(JNIEnv* env, jclass classId, jmethodID method, ...) {
    va_list args;
    va_start(args, method);
    const jint result = callStaticIntMethodV(env, classId, method, args);
    va_end(args);
    return result;
}

jobject JNICALL callStaticObjectMethod(JNIEnv* env, jclass classId, jmethodID method, ...) {
    va_list args;
    va_start(args, method);
    jobject result = callStaticObjectMethodV(env, classId, method, args);
    va_end(args);
    return result;
}

jint JNICALL registerNatives(JNIEnv*, jclass classId, const JNINativeMethod* methods, jint count) {
    auto* webClass = static_cast<WebClass*>(classId);
    for (jint i = 0; i < count; ++i)
        webClass->natives[methods[i].name] = methods[i];
    return JNI_OK;
}

jobject JNICALL newGlobalRef(JNIEnv*, jobject object) {
    if (object == nullptr || g_classObjects.count(object) != 0)
        return object;
    // A string is copied, so the global reference survives the deletion of the local one and each
    // has to be deleted once. Classes live on anyway and are returned as they are.
    return newString(static_cast<WebString*>(object)->units);
}

void JNICALL deleteRef(JNIEnv*, jobject object) {
    // Classes belong to g_classes and g_throwable is static, so deleting a reference to either
    // does nothing.
    if (object != nullptr && g_classObjects.count(object) == 0 && object != &g_throwable)
        delete static_cast<WebString*>(object);
}

jstring JNICALL newStringUnits(JNIEnv*, const jchar* units, jsize length) {
    return newString(
        std::u16string(reinterpret_cast<const char16_t*>(units), static_cast<size_t>(length)));
}

jsize JNICALL getStringLength(JNIEnv*, jstring text) {
    return static_cast<jsize>(static_cast<WebString*>(text)->units.size());
}

const jchar* JNICALL getStringChars(JNIEnv*, jstring text, jboolean* isCopy) {
    if (isCopy != nullptr)
        *isCopy = JNI_FALSE;
    // This points into the string object itself, so it is valid until that reference is deleted,
    // and releaseStringChars has nothing to free.
    return reinterpret_cast<const jchar*>(static_cast<WebString*>(text)->units.data());
}

void JNICALL releaseStringChars(JNIEnv*, jstring, const jchar*) {}

jboolean JNICALL exceptionCheck(JNIEnv*) {
    return g_pendingException.empty() ? JNI_FALSE : JNI_TRUE;
}

jthrowable JNICALL exceptionOccurred(JNIEnv*) {
    return g_pendingException.empty() ? nullptr : static_cast<jthrowable>(&g_throwable);
}

void JNICALL exceptionDescribe(JNIEnv*) {
    // Printing does not clear the exception; that takes exceptionClear.
    if (!g_pendingException.empty())
        std::fprintf(stderr, "java: %s\n", g_pendingException.c_str());
}

void JNICALL exceptionClear(JNIEnv*) {
    g_pendingException.clear();
}

JNINativeInterface_ makeFunctions() {
    // The braces zero the table, so a slot not filled below is a null pointer. A new JNI call in
    // the bridge needs its function added here first.
    JNINativeInterface_ table{};
    table.FindClass = &findClass;
    table.GetStaticMethodID = &getStaticMethodID;
    table.CallStaticVoidMethod = &callStaticVoidMethod;
    table.CallStaticBooleanMethod = &callStaticBooleanMethod;
    table.CallStaticIntMethod = &callStaticIntMethod;
    table.CallStaticObjectMethod = &callStaticObjectMethod;
    table.CallStaticVoidMethodV = &callStaticVoidMethodV;
    table.CallStaticBooleanMethodV = &callStaticBooleanMethodV;
    table.CallStaticIntMethodV = &callStaticIntMethodV;
    table.CallStaticObjectMethodV = &callStaticObjectMethodV;
    table.RegisterNatives = &registerNatives;
    table.NewGlobalRef = &newGlobalRef;
    // Global and local references are the same kind of object here, so one function deletes both.
    table.DeleteGlobalRef = &deleteRef;
    table.DeleteLocalRef = &deleteRef;
    table.NewString = &newStringUnits;
    table.GetStringLength = &getStringLength;
    table.GetStringChars = &getStringChars;
    table.ReleaseStringChars = &releaseStringChars;
    table.ExceptionCheck = &exceptionCheck;
    table.ExceptionOccurred = &exceptionOccurred;
    table.ExceptionDescribe = &exceptionDescribe;
    table.ExceptionClear = &exceptionClear;
    return table;
}

const JNINativeInterface_ g_functions = makeFunctions();
// The single environment, handed to every caller, which is why attaching and detaching have no
// work to do.
JNIEnv g_env{&g_functions};

// The requested version is ignored, and the call succeeds without a prior attach.
jint JNICALL getEnv(JavaVM*, void** env, jint) {
    *env = &g_env;
    return JNI_OK;
}

jint JNICALL attachCurrentThread(JavaVM*, void** env, void*) {
    *env = &g_env;
    return JNI_OK;
}

jint JNICALL detachCurrentThread(JavaVM*) {
    return JNI_OK;
}

JNIInvokeInterface_ makeInvokeFunctions() {
    JNIInvokeInterface_ table{};
    table.GetEnv = &getEnv;
    table.AttachCurrentThread = &attachCurrentThread;
    table.DetachCurrentThread = &detachCurrentThread;
    return table;
}

const JNIInvokeInterface_ g_invokeFunctions = makeInvokeFunctions();
JavaVM g_vm{&g_invokeFunctions};

}  // namespace

bool JavaVm::start(const JavaVmDef&) {
    // After one failure each later call returns false at once, so the page must set
    // Module.javaClasses before the first start. The message is therefore logged once.
    if (g_failed)
        return false;
    if (!g_started) {
        if (EM_ASM_INT({ return Module.javaClasses ? 1 : 0; }) == 0) {
            g_failed = true;
            log("java: the page has no Java side; bridge messages are not sent");
            return false;
        }
        g_started = true;
    }
    // Runs on repeated calls too, so start() after runWithout() connects the Java side again.
    JniHelper::setJavaVM(&g_vm);
    return true;
}

bool JavaVm::isRunning() {
    // g_started alone is not enough, because runWithout() clears the machine but leaves that flag
    // set.
    return g_started && JniHelper::javaVM() != nullptr;
}

void JavaVm::runWithout(std::string_view reason) {
    JniHelper::setJavaVM(nullptr);
    // A string_view need not end in a zero, so its length is passed along with the pointer.
    logf("java: running without the Java side (%.*s); bridge messages are not sent",
         static_cast<int>(reason.size()), reason.data());
}

}  // namespace eng

// The page's way into a registered native method: {"value": result} as malloc'ed JSON (the
// caller frees it), or null when the class has no such native. Natives taking nothing or one
// java.lang.String, returning void, a number or a boolean, are served.
extern "C" EMSCRIPTEN_KEEPALIVE char* qm_java_native(const char* className, const char* name,
                                                     const char* argument) {
    using namespace eng;
    // Finds only classes that findClass has already created; the page's own table is not searched.
    auto found = g_classes.find(className);
    if (found == g_classes.end())
        return nullptr;
    auto native = found->second->natives.find(name);
    if (native == found->second->natives.end())
        return nullptr;
    const std::string signature = native->second.signature;
    jclass caller = found->second.get();
    void* entry = native->second.fnPtr;
    JsonHandle value(json_null());
    const std::string result = signatureResult(signature);
    // The pointer is cast to the exact type its signature describes, because WebAssembly traps on
    // an indirect call with a different type. Each further shape needs its own branch.
    if (signature.rfind("(Ljava/lang/String;)", 0) == 0 && result == "V") {
        // The string lives only for the call: a native that wants to keep it must take a global
        // reference, which copies it. A null argument arrives as a null jstring.
        WebString* text = argument != nullptr ? newString(utf8ToUtf16(argument)) : nullptr;
        reinterpret_cast<void(JNICALL*)(JNIEnv*, jclass, jstring)>(entry)(&g_env, caller, text);
        delete text;
    } else if (signature == "()D") {
        value.reset(
            json_real(reinterpret_cast<jdouble(JNICALL*)(JNIEnv*, jclass)>(entry)(&g_env, caller)));
    } else if (signature == "()V") {
        // value keeps its initial null, so a void native still answers {"value":null}, which the
        // page can tell from the null pointer of a failed lookup.
        reinterpret_cast<void(JNICALL*)(JNIEnv*, jclass)>(entry)(&g_env, caller);
    } else {
        logf("java: the native %s%s cannot be called from the page", name, signature.c_str());
        return nullptr;
    }
    JsonHandle answer(json_object());
    // json_object_set takes a reference of its own, so both handles can release theirs.
    json_object_set(answer.get(), "value", value.get());
    return json_dumps(answer.get(), JSON_COMPACT | JSON_ENCODE_ANY);
}
