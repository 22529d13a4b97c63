// Through the real JVM and the real Java class of java/.

#include "bridge/JavaSide.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "bridge/NDKHelper.h"
#include "bridge_fixture.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/jni_support.h"
#include "eng/settings_store.h"

namespace {

namespace fs = std::filesystem;

// The same object the screens pass with their banner and interstitial requests.
const eng::Value kLoadAdMob(eng::ValueMap{{"bundleid", eng::Value("loadADMob")}});

// Replaces a file that is already there. The stream closes on return, so the Java side finds the
// whole content when the next message is sent.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A file that cannot be opened reads as an empty string, so a missing photo shows up as a failed
// comparison and not as an exception.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Through the Java class's own native method, as the Java side calls it.
void callNativeHandler(const std::string& message) {
    JNIEnv* env = eng::JniHelper::env();
    jclass java = env->FindClass("net/tavvik/Quillmarr/AndroidNDKHelper");
    // An ASSERT in a helper returns from the helper only; the calling test carries on with its own
    // checks.
    ASSERT_NE(java, nullptr);
    jmethodID handler =
        env->GetStaticMethodID(java, "CPPNativeCallHandler", "(Ljava/lang/String;)V");
    ASSERT_NE(handler, nullptr);
    // NewStringUTF expects Java's modified UTF-8, in which characters outside the basic plane are
    // encoded differently, so the message goes through the engine's own conversion.
    jstring text = eng::JniHelper::utf8ToJstring(env, message);
    env->CallStaticVoidMethod(java, handler, text);
    EXPECT_FALSE(env->ExceptionCheck());
    // This thread never returns to a Java caller that would free its local references, so they are
    // deleted by hand.
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(java);
}

using JavaSideTest = BridgeTest;

TEST_F(JavaSideTest, TheJavaSideReceivesExactlyTheEncodedBytes) {
    SendMessageWithParams("hideAd");
    // Without parameters the message has no "calling_method_params" key at all, rather than an
    // empty one.
    EXPECT_EQ(JavaSide::lastMessageReceived(), R"({"calling_method_name":"hideAd"})");
    SendMessageWithParams("requestAdMobInterstitial", kLoadAdMob);
    const std::string expected = EncodeBridgeMessage("requestAdMobInterstitial", kLoadAdMob);
    EXPECT_EQ(JavaSide::lastMessageReceived(), expected);
    // The expected text comes from the encoder itself, so this literal pins down the nested form
    // independently of it.
    EXPECT_NE(expected.find(R"("calling_method_params":{"bundleid":"loadADMob"})"),
              std::string::npos);
    const eng::Value unicode(eng::ValueMap{{"t", eng::Value("\xF0\x9F\x98\x80")}});
    SendMessageWithParams("savePhoto", unicode);
    EXPECT_EQ(JavaSide::lastMessageReceived(), EncodeBridgeMessage("savePhoto", unicode));
    // The recorded events have to match in content and in order, one for each message sent.
    const std::vector<std::string> sent = {R"({"calling_method_name":"hideAd"})", expected,
                                           EncodeBridgeMessage("savePhoto", unicode)};
    EXPECT_EQ(bridgeTexts("out"), sent);
}

TEST_F(JavaSideTest, AnEmptyNameSendsNothing) {
    SendMessageWithParams("", kLoadAdMob);
    // The last message is still empty after the fixture's configure call, so an empty string here
    // means that nothing reached Java.
    EXPECT_EQ(JavaSide::lastMessageReceived(), "");
    EXPECT_TRUE(bridgeTexts("out").empty());
}

TEST_F(JavaSideTest, WithoutAJvmNothingIsSent) {
    JavaVM* vm = eng::JniHelper::javaVM();
    // The JVM is shared by the whole process, so its pointer is put back below, before the last
    // message is read and before any later test needs it. Both sending and pumping have to cope
    // with a null pointer in between.
    eng::JniHelper::setJavaVM(nullptr);
    SendMessageWithParams("hideAd");
    JavaSide::pump();
    EXPECT_FALSE(JavaSide::isAvailable());
    eng::JniHelper::setJavaVM(vm);
    EXPECT_TRUE(bridgeTexts("out").empty());
    EXPECT_EQ(JavaSide::lastMessageReceived(), "");
}

TEST_F(JavaSideTest, NoJavaSendsNothingAndSaysSoOnce) {
    JavaSideDef off = javaDef();
    off.enabled = false;
    // A disabled start returns false and writes the log line; the message sent after it must not
    // write a second one.
    EXPECT_FALSE(JavaSide::start(off));
    SendMessageWithParams("hideAd");
    EXPECT_FALSE(JavaSide::isAvailable());
    const std::vector<std::string> expected = {
        "java: running without the Java side (--no-java); bridge messages are not sent"};
    EXPECT_EQ(logLines(), expected);
    EXPECT_TRUE(bridgeTexts("out").empty());
    // Turned on again for the tests that follow, since the fixture only configures the Java side
    // and does not start it.
    ASSERT_TRUE(JavaSide::start(javaDef()));
    EXPECT_EQ(JavaSide::lastMessageReceived(), "");
}

TEST_F(JavaSideTest, AnAnswerThroughJniRunsOnTheNextFrame) {
    auto* listener = AnswerListener::create();
    scene_->addChild(listener);
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", kOnAnswer, listener);
    callNativeHandler(R"({"calling_method_name":"returnFromAD"})");
    // The native call only queues the answer and records the "in" event; the handler waits for
    // stepFrame, so it never runs inside the JNI call.
    EXPECT_EQ(listener->calls, 0);
    ASSERT_EQ(bridgeTexts("in").size(), 1u);
    eng::Director::instance().stepFrame();
    EXPECT_EQ(listener->calls, 1);
}

TEST_F(JavaSideTest, CharactersOutsideTheBasicPlaneSurviveTheJavaSide) {
    auto* listener = AnswerListener::create();
    scene_->addChild(listener);
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", kOnAnswer, listener);
    // Written in the encoder's compact form, without spaces, so that the recorded event can be
    // compared with it byte for byte.
    const std::string message =
        "{\"calling_method_name\":\"returnFromAD\",\"calling_method_params\":{\"bundle\":"
        "\"\xF0\x9F\x98\x80\"}}";
    ::testing::internal::CaptureStderr();
    callNativeHandler(message);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(bridgeTexts("in").size(), 1u);
    EXPECT_EQ(bridgeTexts("in")[0], message);
    eng::Director::instance().stepFrame();
    EXPECT_EQ(listener->calls, 1);
}

// The JVM leaves the thread it was started on about 1 MiB of stack below its guard pages, so
// a message nested a couple of thousand levels deep overflowed it while being converted.
TEST_F(JavaSideTest, ADeeplyNestedMessageThroughJniIsRefusedAndTheBridgeCarriesOn) {
    auto* listener = AnswerListener::create();
    scene_->addChild(listener);
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", kOnAnswer, listener);
    // 2040 opening and 2040 closing brackets are well-formed JSON, so the depth limit of 64 is the
    // only ground for refusing the message.
    const std::string deep = R"({"calling_method_name":"returnFromAD","calling_method_params":)" +
                             std::string(2040, '[') + std::string(2040, ']') + "}";
    ::testing::internal::CaptureStderr();
    callNativeHandler(deep);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "error: on line 1: nested deeper than 64 levels\n");
    // A plain answer after the refused one shows that the bridge still works. The handler runs
    // once, for this message, while both messages appear as "in" events.
    callNativeHandler(R"({"calling_method_name":"returnFromAD"})");
    eng::Director::instance().stepFrame();
    EXPECT_EQ(listener->calls, 1);
    EXPECT_EQ(bridgeTexts("in").size(), 2u);
}

TEST_F(JavaSideTest, BannerRequestIsAnsweredWithItsHeightAMomentLater) {
    auto* layer = AnswerListener::create();
    scene_->addChild(layer);
    NDKHelper::RemoveSelectorsInGroup("bannerSel");
    NDKHelper::AddSelector("bannerSel", "returnFromBanner", kOnAnswer, layer);
    SendMessageWithParams("loadAdMobBanner", kLoadAdMob);
    // 14 frames are about 0.47 seconds, just short of the half second a banner takes; two more
    // make 0.53, by which time the answer has been handled.
    eng::Director::instance().stepFrames(14);
    EXPECT_FALSE(eng::SettingsStore::instance().getBool("scaleY", false));
    eng::Director::instance().stepFrames(2);
    EXPECT_EQ(eng::SettingsStore::instance().getInt("adData", 0), 50);
    EXPECT_TRUE(eng::SettingsStore::instance().getBool("scaleY", false));
    const std::vector<std::string> in = {
        R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"50"}})"};
    EXPECT_EQ(bridgeTexts("in"), in);
    // Handling the banner's answer sends "hideAd" back to Java, so the banner is loaded but stays
    // hidden until "showAd".
    EXPECT_EQ(JavaSide::lastMessageReceived(), R"({"calling_method_name":"hideAd"})");
    // The handler registered above is not called, because the bridge consumes this answer itself
    // and stores the height and the flag.
    EXPECT_EQ(layer->calls, 0);
    EXPECT_FALSE(JavaSide::isBannerVisible());
    SendMessageWithParams("showAd");
    EXPECT_TRUE(JavaSide::isBannerVisible());
    EXPECT_EQ(JavaSide::bannerHeightPixels(), 50);
    SendMessageWithParams("hideAd");
    EXPECT_FALSE(JavaSide::isBannerVisible());
}

TEST_F(JavaSideTest, ShowAdBeforeAnyBannerShowsNothing) {
    SendMessageWithParams("showAd");
    // The fixture's fresh configuration has no banner loaded, so there is nothing for "showAd" to
    // reveal.
    EXPECT_FALSE(JavaSide::isBannerVisible());
}

TEST_F(JavaSideTest, InterstitialLoadsShowsAndClosesInSimulatedTime) {
    auto* screen = AnswerListener::create();
    scene_->addChild(screen);
    NDKHelper::AddSelector("AdSelectors", "onCloseReturn", kOnAnswer, screen);
    // This message shows a card that is already loaded. Before any request it has no effect, and
    // it does not make the card appear later either.
    SendMessageWithParams("loadAdMobInterstitial", kLoadAdMob);
    EXPECT_FALSE(JavaSide::isInterstitialShowing()) << "none is loaded yet";
    SendMessageWithParams("requestAdMobInterstitial", kLoadAdMob);
    // Loading takes one second, so 1.1 seconds is just past it. The answer is recorded although no
    // handler is registered under its name.
    eng::Director::instance().stepSeconds(1.1);
    EXPECT_EQ(bridgeTexts("in"),
              std::vector<std::string>{R"({"calling_method_name":"returnFromAD"})"});
    SendMessageWithParams("loadAdMobInterstitial", kLoadAdMob);
    EXPECT_TRUE(JavaSide::isInterstitialShowing());
    // 2.9 and then 0.2 seconds bracket the configured closing time of 3 seconds: no call before
    // it, exactly one after it.
    eng::Director::instance().stepSeconds(2.9);
    EXPECT_EQ(screen->calls, 0);
    eng::Director::instance().stepSeconds(0.2);
    EXPECT_FALSE(JavaSide::isInterstitialShowing());
    EXPECT_EQ(screen->calls, 1);
    EXPECT_FALSE(screen->hadParams) << "the close answer carries no bundleid";
}

TEST_F(JavaSideTest, AnInterstitialThatNeverClosesWaitsForTheCloseButton) {
    JavaSideDef def = javaDef();
    // A negative time means the card does not close by itself; even the 60 simulated seconds below
    // leave it showing.
    def.interstitialCloseSeconds = -1.0;
    JavaSide::configure(def);
    auto* screen = AnswerListener::create();
    scene_->addChild(screen);
    NDKHelper::AddSelector("AdSelectors", "onCloseReturn", kOnAnswer, screen);
    SendMessageWithParams("requestAdMobInterstitial", kLoadAdMob);
    eng::Director::instance().stepSeconds(1.5);
    SendMessageWithParams("loadAdMobInterstitial", kLoadAdMob);
    eng::Director::instance().stepSeconds(60);
    EXPECT_TRUE(JavaSide::isInterstitialShowing());
    EXPECT_EQ(screen->calls, 0);
    JavaSide::closeInterstitial();
    // The close answer also waits for a frame, so a few are stepped before the handler's count is
    // checked.
    eng::Director::instance().stepFrames(3);
    EXPECT_FALSE(JavaSide::isInterstitialShowing());
    EXPECT_EQ(screen->calls, 1);
}

// A network with nothing to show (the program's default): the banner reports 0 pixels, no card
// ever shows and no press closes one, and each answer comes in the frame a filled one takes.
TEST_F(JavaSideTest, WithoutFillEveryAnswerKeepsItsFrameAndNothingShows) {
    auto* screen = AnswerListener::create();
    scene_->addChild(screen);
    NDKHelper::AddSelector("AdSelectors", "onCloseReturn", kOnAnswer, screen);
    // Runs the same script with and without fill on one listener, and returns each answer with the
    // index of the frame in which it was recorded. Configuring again and resetting the counters
    // keeps the first run out of the second.
    auto run = [&](bool placeholders) {
        JavaSideDef def = javaDef();
        def.placeholderAds = placeholders;
        JavaSide::configure(def);
        events_.clear();
        screen->calls = 0;
        eng::Director& director = eng::Director::instance();
        std::vector<std::pair<uint64_t, std::string>> answers;
        auto note = [&] {
            for (const std::string& text : bridgeTexts("in")) {
                answers.emplace_back(director.frameIndex(), text);
            }
            // Cleared after every frame, so that an answer is noted once, under the frame it
            // arrived in.
            events_.clear();
        };
        SendMessageWithParams("loadAdMobBanner", kLoadAdMob);
        SendMessageWithParams("requestAdMobInterstitial", kLoadAdMob);
        // 40 frames are 1.33 seconds, enough for the banner's 0.5 and the interstitial's 1.
        for (int frame = 0; frame < 40; ++frame) {
            director.stepFrame();
            note();
        }
        SendMessageWithParams("showAd");
        EXPECT_EQ(JavaSide::isBannerVisible(), placeholders);
        SendMessageWithParams("loadAdMobInterstitial", kLoadAdMob);
        EXPECT_EQ(JavaSide::isInterstitialShowing(), placeholders);
        if (!placeholders) {
            JavaSide::closeInterstitial();  // no card, so no close button to press
        }
        // 100 frames cover the 3 seconds, or 90 frames, until the card closes.
        for (int frame = 0; frame < 100; ++frame) {
            director.stepFrame();
            note();
        }
        EXPECT_FALSE(JavaSide::isInterstitialShowing());
        // Exactly one close answer in both runs: without fill it still comes, and the
        // closeInterstitial call above must not add another.
        EXPECT_EQ(screen->calls, 1);
        return answers;
    };
    const auto filled = run(true);
    const auto empty = run(false);
    // The sizes are asserted first, because the checks below index both lists.
    ASSERT_EQ(empty.size(), 3u);
    ASSERT_EQ(filled.size(), empty.size());
    for (size_t i = 0; i < empty.size(); ++i) {
        // The runs start at different frame indexes, so each answer is measured from the first
        // answer of its own run.
        EXPECT_EQ(empty[i].first - empty.front().first, filled[i].first - filled.front().first)
            << empty[i].second;
    }
    EXPECT_EQ(
        filled[0].second,
        R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"50"}})");
    EXPECT_EQ(
        empty[0].second,
        R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"0"}})");
    EXPECT_EQ(empty[1].second, filled[1].second);
    EXPECT_EQ(empty[2].second, R"({"calling_method_name":"onCloseReturn"})");
    EXPECT_EQ(empty[2].second, filled[2].second);
}

TEST_F(JavaSideTest, SavePhotoCopiesUnderANewNameAndNeverOverwrites) {
    const fs::path gallery = folder_ / "gallery";
    fs::create_directories(gallery);
    // With number 0001 taken, the two saves must pick 0002 and 0003.
    writeFile(gallery / "Quillmarr_0001.png", "older photo");
    writeFile(folder_ / "GalleryImageName.png", "first capture");
    SendMessageWithParams("savePhoto");
    // The capture is overwritten between the saves, so 0002 can only hold the first text if it was
    // really copied when the message was sent.
    writeFile(folder_ / "GalleryImageName.png", "second capture");
    SendMessageWithParams("savePhoto");
    EXPECT_EQ(readFile(gallery / "Quillmarr_0001.png"), "older photo");
    EXPECT_EQ(readFile(gallery / "Quillmarr_0002.png"), "first capture");
    EXPECT_EQ(readFile(gallery / "Quillmarr_0003.png"), "second capture");
    EXPECT_EQ(readFile(folder_ / "GalleryImageName.png"), "second capture");
}

TEST_F(JavaSideTest, SavePhotoRefusesALinkAndMissingPictures) {
    const fs::path gallery = folder_ / "gallery";
    ::testing::internal::CaptureStderr();
    // Two refusals share one capture of standard error: first no picture exists, then the
    // picture's name is a symbolic link to another file. Neither may leave a photo in the gallery.
    SendMessageWithParams("savePhoto");
    writeFile(folder_ / "secret.txt", "not a photo");
    fs::create_symlink(folder_ / "secret.txt", folder_ / "GalleryImageName.png");
    SendMessageWithParams("savePhoto");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("gallery: no picture to save"), std::string::npos) << printed;
    EXPECT_FALSE(fs::exists(gallery / "Quillmarr_0001.png"));
}

// The default gallery follows the desktop's user-dirs file, as "Bilder" on a German desktop.
TEST_F(JavaSideTest, TheDefaultGalleryIsThePicturesFolderOfTheUserDirsFile) {
    struct Case {
        const char* file;  // nullptr: no file
        std::string expected;
    };
    const std::string home = (folder_ / "home").string();
    // In order: no file gives the fallback under the home folder; $HOME is expanded; leading
    // blanks are accepted and a trailing slash is dropped; escaped quotes are unescaped; a
    // commented line is ignored and the last of several entries wins; a relative path and an
    // unclosed quote are both ignored, which leads back to the fallback.
    const Case cases[] = {
        {nullptr, home + "/Pictures"},
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         home + "/Bilder"},
        {"# written by xdg-user-dirs-update\n  XDG_PICTURES_DIR=\"/srv/photos/\"\n", "/srv/photos"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Photos\\\"\"\n", home + "/My \"Photos\""},
        {"#XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/"
         "B\"\n",
         home + "/B"},
        {"XDG_PICTURES_DIR=\"relative/path\"\nXDG_PICTURES_DIR=\"$HOME/unclosed\n",
         home + "/Pictures"},
    };
    // The values are copied before the environment changes, since setenv may invalidate what
    // getenv returned. An empty optional stands for a variable that was not set, which is
    // different from one set to an empty string.
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"}) {
        const char* value = std::getenv(name);
        saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_PICTURES_DIR");
    fs::create_directories(folder_ / "home" / ".config");
    for (const Case& c : cases) {
        // Each case starts without the file; removing one that is not there is no error.
        fs::remove(folder_ / "home" / ".config" / "user-dirs.dirs");
        if (c.file != nullptr)
            writeFile(folder_ / "home" / ".config" / "user-dirs.dirs", c.file);
        // Asked once per case in the same process, so the folder has to be worked out anew on each
        // call and not remembered.
        EXPECT_EQ(JavaSide::defaultGalleryFolder(), c.expected) << (c.file ? c.file : "none");
    }
    // $XDG_CONFIG_HOME moves the file; the variable XDG_PICTURES_DIR still wins over it.
    fs::create_directories(folder_ / "config");
    writeFile(folder_ / "config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    // The file under .config still holds the last case, which gives the fallback, so "Fotos" can
    // only come from the moved file.
    EXPECT_EQ(JavaSide::defaultGalleryFolder(), home + "/Fotos");
    ::setenv("XDG_PICTURES_DIR", "/elsewhere", 1);
    EXPECT_EQ(JavaSide::defaultGalleryFolder(), "/elsewhere");
    // The environment belongs to the whole process, so later tests would otherwise see this test's
    // home folder. The checks above are all EXPECTs, which do not return early, so this loop is
    // reached even when one fails.
    for (const auto& [name, value] : saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

// A gallery that cannot be made says why, once, after its name.
TEST_F(JavaSideTest, AGalleryThatCannotBeMadeGivesTheReason) {
    // A plain file in the middle of the path makes it impossible to create a folder below it.
    writeFile(folder_ / "in-the-way", "a file");
    // A capture has to exist, or the save would stop at the missing picture and never get to the
    // gallery.
    writeFile(folder_ / "GalleryImageName.png", "capture");
    JavaSideDef def = javaDef();
    def.galleryFolder = (folder_ / "in-the-way" / "photos").string();
    JavaSide::configure(def);
    ::testing::internal::CaptureStderr();
    SendMessageWithParams("savePhoto");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    const std::string said = "gallery: cannot create " + def.galleryFolder + ": ";
    // Asserted, because the substr below relies on the output beginning with exactly this text.
    ASSERT_EQ(printed.find(said), 0u) << printed;
    const std::string reason = printed.substr(said.size());
    // The reason must not repeat the path, which the message has already given, and it must be
    // more than a line break.
    EXPECT_EQ(reason.find(folder_.string()), std::string::npos) << printed;
    EXPECT_GT(reason.size(), 4u) << printed;
}

// What goes wrong on the Java side is a line of the engine's log, so a run's event log shows it
// and not standard error alone.
TEST_F(JavaSideTest, GalleryFaultsAndJavaExceptionsAreLinesOfTheLog) {
    writeFile(folder_ / "GalleryImageName.png", "capture");
    const fs::path gallery = folder_ / "gallery";
    writeFile(gallery, "a file where the gallery folder should be");
    events_.clear();
    ::testing::internal::CaptureStderr();
    SendMessageWithParams("savePhoto");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // One fault gives exactly one log line; the assertion also guards the index below.
    ASSERT_EQ(logLines().size(), 1u) << printed;
    // rfind with position 0 tests the beginning only, as the system's reason after it can vary.
    EXPECT_EQ(logLines()[0].rfind("gallery: cannot create " + gallery.string() + ": ", 0), 0u)
        << logLines()[0];

    events_.clear();
    JNIEnv* env = eng::JniHelper::env();
    jclass integer = env->FindClass("java/lang/Integer");
    jmethodID parse = env->GetStaticMethodID(integer, "parseInt", "(Ljava/lang/String;)I");
    jstring text = env->NewStringUTF("x");
    ::testing::internal::CaptureStderr();
    // parseInt throws for "x" and leaves the exception pending. The returned number means nothing
    // then, so it is ignored.
    env->CallStaticIntMethod(integer, parse, text);
    // Returns true because an exception was pending; it is logged and cleared, and the check after
    // it confirms that JNI is usable again.
    EXPECT_TRUE(eng::JniHelper::clearPendingException(env));
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(logLines(), std::vector<std::string>{
                              R"(java: java.lang.NumberFormatException: For input string: "x")"});
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(integer);
}

TEST_F(JavaSideTest, ScriptMessagesAreDeliveredAsTheJavaSideDeliversThem) {
    auto* listener = AnswerListener::create();
    scene_->addChild(listener);
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", kOnAnswer, listener);
    // The parameters are parsed and encoded again, so the space after the colon is gone from the
    // recorded message. Empty text means no parameters, and text that is not JSON is refused
    // without an event.
    EXPECT_TRUE(JavaSide::deliverMessage("returnFromAD", R"({"bundle": "x"})"));
    EXPECT_TRUE(JavaSide::deliverMessage("returnFromAD", ""));
    EXPECT_FALSE(JavaSide::deliverMessage("returnFromAD", "{not json"));
    const std::vector<std::string> in = {
        R"({"calling_method_name":"returnFromAD","calling_method_params":{"bundle":"x"}})",
        R"({"calling_method_name":"returnFromAD"})"};
    EXPECT_EQ(bridgeTexts("in"), in);
    eng::Director::instance().stepFrame();
    // Both accepted messages are delivered in the same frame.
    EXPECT_EQ(listener->calls, 2);
}

// What the Java side answers to a message sent from a touch handler, and how many frames after
// the touch's frame the answer arrives: exactly ceil(30 D) for a delay of D seconds.
struct TimedAnswer {
    // Becomes the end of the test's name, so it must be unique and consist of letters, digits or
    // underscores.
    const char* name;
    const char* message;  // sent from the touch
    double interstitialCloseSeconds;
    // Set for "loadAdMobInterstitial", which shows nothing unless a card was loaded beforehand.
    bool loadInterstitialFirst;
    // Looked for as a part of the recorded message, so the method name is enough.
    const char* answer;
    int frames;
};

class JavaSideTimingTest : public BridgeTest, public ::testing::WithParamInterface<TimedAnswer> {};

TEST_P(JavaSideTimingTest, AnAnswerComesExactlyItsDelayAfterTheFrameThatAskedForIt) {
    const TimedAnswer& c = GetParam();
    JavaSideDef def = javaDef();
    def.interstitialCloseSeconds = c.interstitialCloseSeconds;
    JavaSide::configure(def);
    eng::Director& director = eng::Director::instance();
    if (c.loadInterstitialFirst) {
        // 1.5 seconds is more than the one second loading takes. The answer to this request is
        // dropped by the clear below, so it is not mistaken for the timed one.
        SendMessageWithParams("requestAdMobInterstitial", kLoadAdMob);
        director.stepSeconds(1.5);
    }
    director.stepFrames(3);
    events_.clear();
    int64_t sentIn = -1;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](eng::Touch*) {
        // Sending from the touch handler happens inside a frame, which gives a definite frame
        // index to count from.
        sentIn = static_cast<int64_t>(director.frameIndex());
        SendMessageWithParams(c.message, kLoadAdMob);
        return true;
    };
    director.eventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene_);
    // The touch is only queued here; the first stepFrame of the loop delivers it, at the centre of
    // the 960 x 1000 view.
    director.eventDispatcher().queueTouch(eng::TouchPhase::Began, 1, {480, 500});
    int64_t answeredIn = -1;
    // The limit of 400 frames, over 13 seconds, ends the loop if no answer comes; the longest case
    // needs 90.
    for (int i = 0; i < 400 && answeredIn < 0; ++i) {
        director.stepFrame();
        if (!bridgeTexts("in").empty()) {
            answeredIn = static_cast<int64_t>(director.frameIndex());
        }
    }
    // Fails if the touch never reached the handler, in which case the difference below would mean
    // nothing.
    ASSERT_GE(sentIn, 0);
    ASSERT_EQ(bridgeTexts("in").size(), 1u);
    EXPECT_NE(bridgeTexts("in")[0].find(c.answer), std::string::npos) << bridgeTexts("in")[0];
    EXPECT_EQ(answeredIn - sentIn, c.frames);
}

const TimedAnswer kTimedAnswers[] = {
    {"BannerHalfASecond", "loadAdMobBanner", 3.0, false, "returnFromBanner", 15},
    {"InterstitialLoadsInOneSecond", "requestAdMobInterstitial", 3.0, false, "returnFromAD", 30},
    {"InterstitialClosesAfterThreeSeconds", "loadAdMobInterstitial", 3.0, true, "onCloseReturn",
     90},
    {"InterstitialClosesAfterAQuarterSecond", "loadAdMobInterstitial", 0.25, true, "onCloseReturn",
     8},
};

INSTANTIATE_TEST_SUITE_P(FromATouch, JavaSideTimingTest, ::testing::ValuesIn(kTimedAnswers),
                         [](const ::testing::TestParamInfo<TimedAnswer>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
