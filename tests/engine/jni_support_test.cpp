/*
 * Checks the UTF-8 and UTF-16 conversions on their own, then method lookup, string passing,
 * per-thread environments and exception handling against a real JVM. The JVM is started once for
 * the JniSupportTest suite and is shared state, so the tests that take it away bring it back
 * before they end. Lookups fill a JniMethodInfo, whose environment, class and method are then used
 * for the call.
 */
#include "eng/jni_support.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Only one JVM can ever exist in a process; the first test that needs it starts it and every
// later one shares it. The JDK's own classes are enough here.
class JniSupportTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(eng::JavaVm::start(std::string())); }
    JNIEnv* env() { return eng::JniHelper::env(); }
};

struct Utf8Case {
    std::string utf8;
    std::u16string utf16;
};

TEST(Utf16Conversion, CarriesEveryPlaneBothWays) {
    // The cases cover sequences of one to four bytes; U+1F600 needs four bytes in UTF-8 and a
    // surrogate pair in UTF-16. The literal is split before "e" because a hex escape takes in
    // every hex digit that follows it. The last case passes its length so that the embedded zero
    // is kept.
    const Utf8Case cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         u"Gr\u00FC\u00DFe"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(eng::utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(eng::utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(Utf16Conversion, ReplacesWhatDoesNotDecode) {
    const std::u16string replacement = u"\uFFFD";
    // One replacement character stands for each byte that does not decode, so the two overlong
    // bytes give two and the three bytes of an encoded surrogate give three.
    EXPECT_EQ(eng::utf8ToUtf16("\xFF"), replacement);
    EXPECT_EQ(eng::utf8ToUtf16("\xC3"), replacement);                    // cut short
    EXPECT_EQ(eng::utf8ToUtf16("\xC0\xAF"), replacement + replacement);  // overlong
    EXPECT_EQ(eng::utf8ToUtf16("\xED\xA0\x80"), replacement + replacement + replacement);
    EXPECT_EQ(eng::utf16ToUtf8(std::u16string(1, char16_t(0xD83D))), "\xEF\xBF\xBD");
    // A low surrogate with no high one before it is replaced alone; the "x" after it survives.
    EXPECT_EQ(eng::utf16ToUtf8(std::u16string(1, char16_t(0xDE00)) + u"x"), "\xEF\xBF\xBDx");
}

TEST_F(JniSupportTest, FindsAStaticMethodAndCallsIt) {
    eng::JniMethodInfo info;
    // valueOf is overloaded, so the signature picks the version that takes an int.
    ASSERT_TRUE(eng::JniHelper::getStaticMethodInfo(info, "java/lang/String", "valueOf",
                                                    "(I)Ljava/lang/String;"));
    EXPECT_EQ(info.env, env());
    // The argument goes through a variadic call with no conversion to the parameter's type, so it
    // is made a jint here.
    auto text = static_cast<jstring>(
        info.env->CallStaticObjectMethod(info.classId, info.methodId, jint{-42}));
    EXPECT_EQ(eng::JniHelper::jstringToUtf8(info.env, text), "-42");
    // Local references are freed automatically only on return to Java, which this thread never
    // does, so they are deleted by hand.
    info.env->DeleteLocalRef(text);
    info.env->DeleteLocalRef(info.classId);
}

TEST_F(JniSupportTest, MissingClassOrMethodFailsWithNothingPending) {
    eng::JniMethodInfo info;
    EXPECT_FALSE(eng::JniHelper::getStaticMethodInfo(info, "no/such/Class", "m", "()V"));
    // The class exists this time, so it is the method lookup that fails.
    EXPECT_FALSE(eng::JniHelper::getStaticMethodInfo(info, "java/lang/String", "valueOf",
                                                     "(Lno/such/Type;)V"));
    EXPECT_EQ(info.env, nullptr);
    // An exception left pending would make most further JNI calls on this thread invalid.
    EXPECT_FALSE(env()->ExceptionCheck());
}

TEST_F(JniSupportTest, StringsCrossAsUtf16) {
    // U+1F600 is one character but two Java chars; modified UTF-8 would have written it as two
    // three-byte surrogates.
    const std::string text =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xF0\x9F\x98\x80";
    jstring java = eng::JniHelper::utf8ToJstring(env(), text);
    ASSERT_NE(java, nullptr);
    // Six characters up to and including the space, plus two chars for the surrogate pair, make 8.
    EXPECT_EQ(env()->GetStringLength(java), 8);
    EXPECT_EQ(eng::JniHelper::jstringToUtf8(env(), java), text);
    env()->DeleteLocalRef(java);
    EXPECT_EQ(eng::JniHelper::jstringToUtf8(env(), nullptr), "");
}

TEST_F(JniSupportTest, AnotherThreadGetsItsOwnEnvironment) {
    JNIEnv* mine = env();
    JNIEnv* theirs = nullptr;
    bool found = false;
    std::thread worker([&] {
        // A JNIEnv belongs to one thread, so the worker asks for its own and makes its calls and
        // deletes its references there. The results are checked only after the join.
        theirs = eng::JniHelper::env();
        eng::JniMethodInfo info;
        found = eng::JniHelper::getStaticMethodInfo(info, "java/lang/Math", "abs", "(I)I");
        if (found) {
            found = info.env->CallStaticIntMethod(info.classId, info.methodId, jint{-3}) == 3;
            info.env->DeleteLocalRef(info.classId);
        }
    });
    worker.join();
    EXPECT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_TRUE(found);
}

TEST_F(JniSupportTest, WithoutAJvmEveryLookupFails) {
    // Kept so that it can be put back below; the later tests in the suite share this JVM.
    JavaVM* vm = eng::JniHelper::javaVM();
    eng::JniHelper::setJavaVM(nullptr);
    eng::JniMethodInfo info;
    EXPECT_EQ(eng::JniHelper::env(), nullptr);
    EXPECT_FALSE(eng::JniHelper::getStaticMethodInfo(info, "java/lang/String", "valueOf",
                                                     "(I)Ljava/lang/String;"));
    eng::JniHelper::setJavaVM(vm);
    EXPECT_TRUE(eng::JavaVm::start(std::string())) << "a second start keeps the first JVM";
}

TEST_F(JniSupportTest, RunningWithoutJavaSetsTheJvmAsideUntilTheNextStart) {
    eng::JavaVm::runWithout("testing");
    EXPECT_EQ(eng::JniHelper::env(), nullptr);
    EXPECT_FALSE(eng::JavaVm::isRunning());
    // Starting again makes env() usable once more, for this check and for the tests that follow.
    ASSERT_TRUE(eng::JavaVm::start(std::string()));
    EXPECT_NE(eng::JniHelper::env(), nullptr);
}

TEST_F(JniSupportTest, PendingExceptionIsClearedAndReported) {
    jclass missing = env()->FindClass("no/such/Class");
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(eng::JniHelper::clearPendingException(env()));
    EXPECT_FALSE(env()->ExceptionCheck());
    // The first call cleared the exception, so a second finds nothing and returns false.
    EXPECT_FALSE(eng::JniHelper::clearPendingException(env()));
}

}  // namespace
