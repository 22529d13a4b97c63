#include <dlfcn.h>

#include "eng/jni_support.h"
#include "eng/log.h"

// The desktop's JVM: libjvm of a JDK, embedded in the process.

namespace eng {

namespace {

enum class StartOutcome { NotTried, Running, Failed };
StartOutcome g_startOutcome = StartOutcome::NotTried;
JavaVM* g_createdVm = nullptr;

}  // namespace

namespace {

using CreateJavaVmEntry = jint (*)(JavaVM**, void**, void*);

// libjvm is opened when the JVM starts rather than linked, so the program carries no run path into
// a JDK and runs without one where no JVM is installed. The JDK the build used comes first, then
// the distribution's default one.
CreateJavaVmEntry openJvmLibrary() {
    const char* const candidates[] = {QM_JVM_LIBRARY,
                                      "/usr/lib/jvm/default-java/lib/server/libjvm.so"};
    std::string tried;
    for (const char* path : candidates) {
        if (void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
            if (void* entry = dlsym(library, "JNI_CreateJavaVM"))
                return reinterpret_cast<CreateJavaVmEntry>(entry);
            logf("java: %s has no JNI_CreateJavaVM", path);
            continue;
        }
        tried += tried.empty() ? "" : ", ";
        tried += path;
    }
    logf("java: no JVM library could be opened (tried %s); bridge messages are not sent",
         tried.c_str());
    return nullptr;
}

}  // namespace

bool JavaVm::start(const JavaVmDef& def) {
    if (g_startOutcome == StartOutcome::Running) {
        JniHelper::setJavaVM(g_createdVm);
        return true;
    }
    if (g_startOutcome == StartOutcome::Failed) {
        return false;
    }
    g_startOutcome = StartOutcome::Failed;
    CreateJavaVmEntry createJavaVm = openJvmLibrary();
    if (createJavaVm == nullptr)
        return false;

    std::vector<std::string> texts = {
        "-Djava.class.path=" + def.classPath,
        "-Xmx" + def.maxHeap,
        "-Xrs",  // leaves SIGINT/SIGTERM/SIGQUIT to the host
        "-Djava.awt.headless=true",
        "-XX:+UseSerialGC",
        "-XX:TieredStopAtLevel=1",
        // A small young generation: every allocation walks through it until it is full, so
        // its size is what the Java side's garbage adds to the resident set; sized by default,
        // it grew the process by 19 MB over 20 plays of the game.
        "-Xmn2m",
        // The JDK's class archive is mapped at a random address and relocated there, which
        // writes nearly all of its 12 MB into private pages; the thousand classes the Java side
        // loads from the runtime image take some 3.5 MB less, for about 20 ms more at start.
        "-Xshare:off",
    };
    texts.insert(texts.end(), def.extraOptions.begin(), def.extraOptions.end());
    std::vector<JavaVMOption> options(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        options[i].optionString = texts[i].data();
        options[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint status = createJavaVm(&vm, reinterpret_cast<void**>(&env), &args);
    if (status != JNI_OK) {
        logf("java: the JVM did not start (JNI error %d); bridge messages are not sent",
             static_cast<int>(status));
        return false;
    }
    g_startOutcome = StartOutcome::Running;
    g_createdVm = vm;
    JniHelper::setJavaVM(vm);
    return true;
}

bool JavaVm::isRunning() {
    return g_startOutcome == StartOutcome::Running && JniHelper::javaVM() != nullptr;
}

void JavaVm::runWithout(std::string_view reason) {
    JniHelper::setJavaVM(nullptr);
    logf("java: running without the Java side (%.*s); bridge messages are not sent",
         static_cast<int>(reason.size()), reason.data());
}

}  // namespace eng
