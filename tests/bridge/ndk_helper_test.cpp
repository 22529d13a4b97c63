/*
 * Exercises the JSON message bridge between native code and Java in both directions: encoding
 * outgoing calls, turning incoming JSON into engine values, and dispatching replies to registered
 * handlers. Dispatch tests register a listener with AddSelector, deliver a text as Java would,
 * step the director so that queued answers can run, and then inspect the listener, the settings
 * store, the event log or stderr. The selector list, the settings store and the recorded events
 * outlive a single call, so tests count on an empty selector list at the start and clear the
 * events between cases. Registration has to come before delivery, because a message with no
 * matching name is dropped.
 */
#include "bridge/NDKHelper.h"

#include <gtest/gtest.h>
#include <jansson.h>

#include <algorithm>
#include <functional>
#include <string>

#include "bridge_fixture.h"
#include "eng/director.h"
#include "eng/jni_support.h"
#include "eng/settings_store.h"

namespace {

// JSON_DECODE_ANY admits bare scalars such as 42 or "text" as the root, which the conversion table
// needs. The caller owns the returned reference; malformed text gives null.
json_t* parse(const std::string& text) {
    json_error_t error;
    return json_loads(text.c_str(), JSON_DECODE_ANY, &error);
}

// Key order is not part of the wire format, so texts are compared as JSON values.
::testing::AssertionResult sameJson(const std::string& actual, const std::string& expected) {
    json_t* a = parse(actual);
    json_t* b = parse(expected);
    // Two texts that both fail to parse count as different, so a typo in an expected literal
    // cannot make a test pass. json_decref accepts null, so the releases below need no check.
    const bool same = a != nullptr && b != nullptr && json_equal(a, b);
    json_decref(a);
    json_decref(b);
    if (same) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}

// An empty list gives an empty dictionary, which is distinct from the null value that eng::Value()
// stands for.
eng::Value dictionary(eng::ValueMap entries) {
    return eng::Value(std::move(entries));
}

using NDKHelperTest = BridgeTest;

// Null parameters leave out the calling_method_params key altogether. With a single key left there
// is no order to vary, so the first check can compare exact text.
TEST_F(NDKHelperTest, EncodesCompactAndAsciiEscaped) {
    EXPECT_EQ(EncodeBridgeMessage("hideAd", eng::Value()), R"({"calling_method_name":"hideAd"})");
    const std::string withParams =
        EncodeBridgeMessage("loadAdMobBanner", dictionary({{"bundleid", eng::Value("loadADMob")}}));
    // Neither the keys nor the values here hold a space, so any space found would be formatting.
    EXPECT_EQ(withParams.find(' '), std::string::npos);
    EXPECT_TRUE(sameJson(withParams, R"({"calling_method_name":"loadAdMobBanner",
                                        "calling_method_params":{"bundleid":"loadADMob"}})"));
    const std::string escaped =
        EncodeBridgeMessage("n", dictionary({{"t", eng::Value("\xC3\xA9\xF0\x9F\x98\x80")}}));
    // Compared as raw text, since sameJson would decode the escapes and hide them. The bytes C3 A9
    // are U+00E9; F0 9F 98 80 is U+1F600, above the 16-bit range, so it becomes a surrogate pair:
    // 1F600 - 10000 = F600, whose upper ten bits 3D give D83D and lower ten bits 200 give DE00.
    EXPECT_NE(escaped.find(R"("t":"\u00E9\uD83D\uDE00")"), std::string::npos) << escaped;
}

// Numbers, booleans and nulls are skipped one by one while their container stays, so a dictionary
// of nothing but numbers is sent as {} rather than left out. A bare number as the parameters drops
// the key itself. Skipped array elements leave no gap: [2, "a", null] goes out as ["a"], so
// positions shift. A string that is not valid UTF-8 costs its own entry and not the whole message.
TEST_F(NDKHelperTest, LeavesOutWhatIsNotTextOrContainer) {
    struct Case {
        eng::Value params;
        const char* expected;
    };
    const Case cases[] = {
        {eng::Value(5), R"({"calling_method_name":"m"})"},
        {dictionary({{"n", eng::Value(1)}, {"r", eng::Value(0.5)}, {"b", eng::Value(true)}}),
         R"({"calling_method_name":"m","calling_method_params":{}})"},
        {dictionary({{"n", eng::Value(1)}, {"s", eng::Value("x")}}),
         R"({"calling_method_name":"m","calling_method_params":{"s":"x"}})"},
        {eng::Value(eng::ValueVector{eng::Value(2), eng::Value("a"), eng::Value()}),
         R"({"calling_method_name":"m","calling_method_params":["a"]})"},
        {dictionary({{"bad", eng::Value("\xFF")}, {"good", eng::Value("ok")}}),
         R"({"calling_method_name":"m","calling_method_params":{"good":"ok"}})"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(sameJson(EncodeBridgeMessage("m", c.params), c.expected));
    }
}

// Scalars arrive as text: true is "1", false is "0", and null stays a null value even inside an
// array. Integers keep all their digits; -9007199254740993 would lose its last digit if it passed
// through a double. Reals get six significant digits in the style of %g, so 100000.0 still prints
// plainly while 1234567.0 turns into 1.23457e+06.
TEST_F(NDKHelperTest, JsonToValueTable) {
    struct Case {
        const char* json;
        eng::Value expected;
    };
    const Case cases[] = {
        {R"("text")", eng::Value("text")},
        {"42", eng::Value("42")},
        {"-9007199254740993", eng::Value("-9007199254740993")},
        {"0.5", eng::Value("0.5")},
        {"3.14159265", eng::Value("3.14159")},
        {"1e20", eng::Value("1e+20")},
        {"100000.0", eng::Value("100000")},
        {"1234567.0", eng::Value("1.23457e+06")},
        {"true", eng::Value("1")},
        {"false", eng::Value("0")},
        {"null", eng::Value()},
        {R"({"a":{"b":[1,"x",null]}})",
         dictionary(
             {{"a", dictionary({{"b", eng::Value(eng::ValueVector{eng::Value("1"), eng::Value("x"),
                                                                  eng::Value()})}})}})},
        {"{}", dictionary({})},
    };
    for (const Case& c : cases) {
        json_t* json = parse(c.json);
        ASSERT_NE(json, nullptr) << c.json;
        EXPECT_TRUE(NDKHelper::GetObjectFromJson(json) == c.expected) << c.json;
        // The conversion leaves the reference with the caller, so the tree is released here, after
        // the comparison.
        json_decref(json);
    }
    EXPECT_TRUE(NDKHelper::GetObjectFromJson(nullptr).isNull());
}

TEST_F(NDKHelperTest, GroupsClearAndReplace) {
    auto* listener = AnswerListener::create();
    scene_->addChild(listener);
    // Clearing a group on an empty list has to be harmless, because callers clear before their
    // first registration.
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    EXPECT_TRUE(NDKHelper::selectorList.empty());
    NDKHelper::AddSelector("bannerSel", "returnFromBanner", kOnAnswer, listener);
    // Clearing before adding is what keeps a repeated registration from piling up: the list goes
    // from one entry to two, back to one in the second round, then to two again. The banner entry
    // belongs to another group and survives.
    for (int round = 0; round < 2; ++round) {
        NDKHelper::RemoveSelectorsInGroup("AdSelectors");
        NDKHelper::AddSelector("AdSelectors", "returnFromAD", kOnAnswer, listener);
    }
    NDKHelper::RemoveSelectorsInGroup("adselectors");  // byte-exact: another group
    ASSERT_EQ(NDKHelper::selectorList.size(), 2u);
    const auto inGroup =
        std::count_if(NDKHelper::selectorList.begin(), NDKHelper::selectorList.end(),
                      [](const NDKCallbackNode& node) { return node.getGroup() == "AdSelectors"; });
    EXPECT_EQ(inGroup, 1);
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    // The second removal finds nothing left in the group and must leave the banner entry alone.
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    ASSERT_EQ(NDKHelper::selectorList.size(), 1u);
    EXPECT_EQ(NDKHelper::selectorList[0].getName(), "returnFromBanner");
    EXPECT_EQ(NDKHelper::selectorList[0].getTarget(), listener);
}

// The last entry fills the gap instead of the others shifting down: a b c d without index 1
// becomes a d c. Index 7 is past the three that remain and is ignored. Code that removes while
// walking the list must look at the same index again, since a different entry now sits there.
TEST_F(NDKHelperTest, RemoveAtIndexMovesTheLastIntoThePlace) {
    auto* listener = AnswerListener::create();
    for (const char* name : {"a", "b", "c", "d"}) {
        NDKHelper::AddSelector(name, name, kOnAnswer, listener);
    }
    NDKHelper::RemoveAtIndex(1);
    NDKHelper::RemoveAtIndex(7);
    std::string order;
    for (const NDKCallbackNode& node : NDKHelper::selectorList) {
        order += node.getName();
    }
    EXPECT_EQ(order, "adc");
}

// The reply needs a registered name, yet it is consumed by the bridge itself. A height of 50 on a
// screen 1000 high leaves (1000 - 50) / 1000 = 0.95 as the scene scale; the height and the scaleY
// flag are stored, and hideAd goes back to Java.
TEST_F(NDKHelperTest, BannerHeightReplyStoresScalesAndHidesInsteadOfCallingTheHandler) {
    auto* listener = AnswerListener::create();
    scene_->addChild(listener);
    NDKHelper::AddSelector("bannerSel", "returnFromBanner", kOnAnswer, listener);
    JavaSide::deliverText(
        R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"50"}})");
    eng::SettingsStore& store = eng::SettingsStore::instance();
    EXPECT_EQ(store.getInt("adData", -1), 50);
    EXPECT_TRUE(store.getBool("scaleY", false));
    // Wording and order are both compared, so the log texts must match to the letter.
    const std::vector<std::string> expectedLog = {"ad size form java 50.000000",
                                                  "device scene height 1000",
                                                  "scale of scene 0.950000", "breaked here"};
    EXPECT_EQ(logLines(), expectedLog);
    ASSERT_EQ(bridgeTexts("out").size(), 1u);
    EXPECT_EQ(bridgeTexts("out")[0], R"({"calling_method_name":"hideAd"})");
    // Handlers run on a later frame, so a count of zero means something only after frames have
    // passed.
    eng::Director::instance().stepFrames(3);
    EXPECT_EQ(listener->calls, 0);
}

// Leading blanks are skipped and reading stops at the first character that is no digit: " 7" is 7,
// "12px" is 12, and text without leading digits is 0. The unquoted 90 also reads as 0, because the
// value has to be a JSON string. Zero is a valid height and is stored, as is 999, the largest one
// accepted.
TEST_F(NDKHelperTest, BundleIdIsReadLikeAtoi) {
    auto* listener = AnswerListener::create();
    scene_->addChild(listener);
    NDKHelper::AddSelector("bannerSel", "returnFromBanner", kOnAnswer, listener);
    struct Case {
        const char* bundleId;
        int stored;
    };
    // On this screen 1000 pixels high, heights below 0 or of 1000 and more are ignored: the
    // height stored before stays.
    constexpr int kIgnored = 4242;
    const Case cases[] = {{R"("abc")", 0},
                          {R"("")", 0},
                          {R"("12px")", 12},
                          {R"(" 7")", 7},
                          {R"("-3")", kIgnored},
                          {R"("99999999999")", kIgnored},
                          {"90", 0},
                          {R"("loadADMob")", 0},
                          {R"("999")", 999},
                          {R"("1000")", kIgnored},
                          {R"("-0")", 0}};
    for (const Case& c : cases) {
        // Reset for each case so that an earlier height cannot pass for an ignored one. The marker
        // 4242 lies outside the accepted range, so no accepted reply could store it.
        eng::SettingsStore::instance().setInt("adData", kIgnored);
        // Each bundleId carries its own JSON quotes, which is how one case can send a bare number.
        JavaSide::deliverText(std::string(R"({"calling_method_name":"returnFromBanner",)") +
                              R"("calling_method_params":{"bundleid":)" + c.bundleId + "}}");
        EXPECT_EQ(eng::SettingsStore::instance().getInt("adData", -1), c.stored) << c.bundleId;
    }
}

// A height that would squeeze the scene to nothing, or stretch it, changes nothing but the log.
TEST_F(NDKHelperTest, ABannerHeightOutsideTheScreenIsIgnoredWithALogLine) {
    auto* listener = AnswerListener::create();
    scene_->addChild(listener);
    NDKHelper::AddSelector("bannerSel", "returnFromBanner", kOnAnswer, listener);
    // By the same formula these heights would give scales of 0, -1.5 and 1.05.
    for (const char* height : {"1000", "2500", "-50"}) {
        SCOPED_TRACE(height);
        events_.clear();
        JavaSide::deliverText(std::string(R"({"calling_method_name":"returnFromBanner",)") +
                              R"("calling_method_params":{"bundleid":")" + height + "\"}}");
        EXPECT_FALSE(eng::SettingsStore::instance().has("adData"));
        EXPECT_FALSE(eng::SettingsStore::instance().getBool("scaleY", false));
        EXPECT_TRUE(bridgeTexts("out").empty()) << "no hideAd either";
        const std::vector<std::string> expected = {
            std::string("banner height ") + height +
            " is outside 0 to 999 on a screen 1000 pixels high; ignored"};
        EXPECT_EQ(logLines(), expected);
    }
}

// A bundleid has no effect by itself: the name must be registered first. Names are matched with
// case, so ReturnFromAD does not find returnFromAD.
TEST_F(NDKHelperTest, UnregisteredMessagesAreDroppedEvenWithABundleId) {
    auto* listener = AnswerListener::create();
    scene_->addChild(listener);
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", kOnAnswer, listener);
    JavaSide::deliverText(
        R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"50"}})");
    JavaSide::deliverText(R"({"calling_method_name":"ReturnFromAD"})");
    eng::Director::instance().stepFrames(2);
    EXPECT_FALSE(eng::SettingsStore::instance().has("adData"));
    EXPECT_TRUE(bridgeTexts("out").empty());
    EXPECT_EQ(listener->calls, 0);
}

TEST_F(NDKHelperTest, AnswerRunsOnTheNextFrameWithItsParameters) {
    auto* listener = AnswerListener::create();
    scene_->addChild(listener);
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", kOnAnswer, listener);
    JavaSide::deliverText(
        R"({"calling_method_name":"returnFromAD","calling_method_params":{"k":[1,2.5,true]}})");
    EXPECT_EQ(listener->calls, 0) << "never inside the delivery";
    eng::Director::instance().stepFrame();
    EXPECT_EQ(listener->calls, 1);
    // The handler receives its own target as the sender.
    EXPECT_EQ(listener->sender, listener);
    EXPECT_TRUE(listener->hadParams);
    JavaSide::deliverText(R"({"calling_method_name":"returnFromAD"})");
    // Two frames are stepped for one delivery, so an answer that ran again on the second frame
    // would raise the count to 3.
    eng::Director::instance().stepFrames(2);
    EXPECT_EQ(listener->calls, 2);
    EXPECT_FALSE(listener->hadParams) << "no parameters reach the handler as null";
}

TEST_F(NDKHelperTest, DestroyedTargetDropsTheAnswer) {
    auto* early = AnswerListener::create();
    scene_->addChild(early);
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", kOnAnswer, early);
    auto* late = AnswerListener::create();
    scene_->addChild(late);
    NDKHelper::AddSelector("bannerSel", "onCloseReturn", kOnAnswer, late);

    // Gone before the answer arrives.
    scene_->removeChild(early);
    eng::Director::instance().stepFrame();
    // The entry stays in the list with a null target instead of being removed, so code that walks
    // the list must expect null.
    EXPECT_EQ(NDKHelper::selectorList[0].getTarget(), nullptr);
    JavaSide::deliverText(R"({"calling_method_name":"returnFromAD"})");
    // Gone after it arrived, before its frame.
    JavaSide::deliverText(R"({"calling_method_name":"onCloseReturn"})");
    // The message was accepted while its target still existed, so the target has to be checked
    // again when the queued answer runs.
    scene_->removeChild(late);
    eng::Director::instance().stepFrames(3);
    // Both listeners are gone by now and their own counters must not be read; the static count
    // outlives them.
    EXPECT_EQ(AnswerListener::callsEverywhere, 0);
}

// Two kinds of bad input are told apart. Text that cannot be loaded prints an error line, and so
// does a bare string as the root. Valid JSON that is not a usable message, such as an array, a
// missing name or a numeric name, is dropped without output.
TEST_F(NDKHelperTest, FaultyTextsPrintTheErrorLineOrAreDropped) {
    auto* listener = AnswerListener::create();
    scene_->addChild(listener);
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", kOnAnswer, listener);
    struct Case {
        std::string text;
        bool parseError;
    };
    // The explicit length 40 keeps the zero byte and the x behind the 38 characters of a valid
    // message; a reader that stopped at the zero byte would accept it.
    const Case cases[] = {
        {"{\"calling_method_name\":", true},
        {"\n\n{oops}", true},
        {"", true},
        {R"("returnFromAD")", true},
        {"[1,2]", false},
        {std::string(100000, '[') + std::string(100000, ']'), true},
        {"{\"calling_method_name\":\"return\xFF\"}", true},
        {std::string("{\"calling_method_name\":\"returnFromAD\"}\0x", 40), true},
        {R"({"calling_method_name":5})", false},
        {R"({"calling_method_params":{}})", false},
        {R"({"calling_method_name":"returnFromAD\u0000"})", true},
    };
    for (const Case& c : cases) {
        events_.clear();
        ::testing::internal::CaptureStderr();
        JavaSide::deliverText(c.text);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        if (c.parseError) {
            // rfind with position 0 tests for a prefix.
            EXPECT_EQ(printed.rfind("error: on line ", 0), 0u) << c.text.substr(0, 40);
            EXPECT_EQ(printed.back(), '\n');
            // The same line reaches the event log, where a script run looks.
            const std::vector<std::string> logged = {printed.substr(0, printed.size() - 1)};
            EXPECT_EQ(logLines(), logged);
        } else {
            EXPECT_EQ(printed, "") << c.text.substr(0, 40);
            EXPECT_TRUE(logLines().empty());
        }
    }
    events_.clear();
    ::testing::internal::CaptureStderr();
    JavaSide::deliverText("\n\n{oops}");
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("error: on line 3: ", 0), 0u);
    eng::Director::instance().stepFrames(2);
    EXPECT_EQ(listener->calls, 0);
    // A text that fails to parse is still recorded as incoming, unlike one refused for its length.
    EXPECT_EQ(bridgeTexts("in").size(), 1u);
}

// Text nested deeper than the bridge accepts is refused before it is parsed, at the line where
// it goes too deep; nesting up to the bound is dispatched as usual.
TEST_F(NDKHelperTest, NestingIsBoundedAtTheLineWhereItGoesTooDeep) {
    auto* listener = AnswerListener::create();
    scene_->addChild(listener);
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", kOnAnswer, listener);
    // The message object is the first level, its parameters the second; the innermost value
    // is a string holding brackets, which are no nesting.
    auto nested = [](int levels, bool arrays) {
        std::string open;
        std::string close;
        for (int i = 2; i < levels; ++i) {
            open += arrays ? "[" : R"({"k":)";
            close += arrays ? "]" : "}";
        }
        return R"({"calling_method_name":"returnFromAD","calling_method_params":{"a":)" + open +
               R"("[{\"")" + close + "}}";
    };
    struct Case {
        std::string text;
        int refusedOnLine;  // 0: dispatched
    };
    const Case cases[] = {
        {nested(NDKHelper::kMaxNesting, true), 0},
        {nested(NDKHelper::kMaxNesting, false), 0},
        {nested(NDKHelper::kMaxNesting + 1, true), 1},
        {nested(NDKHelper::kMaxNesting + 1, false), 1},
        {"\n" + nested(2040, true), 2},
    };
    // Running total of accepted cases. Refused cases compare against it unchanged, after a frame
    // has been stepped, so a call queued by mistake would show.
    int dispatched = 0;
    for (const Case& c : cases) {
        events_.clear();
        ::testing::internal::CaptureStderr();
        JavaSide::deliverText(c.text);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        eng::Director::instance().stepFrame();
        if (c.refusedOnLine == 0) {
            EXPECT_EQ(printed, "");
            EXPECT_EQ(listener->calls, ++dispatched);
            continue;
        }
        // The bound is spelled out as 64 here while the cases use kMaxNesting, so changing the
        // constant means changing this text too.
        const std::string line =
            "error: on line " + std::to_string(c.refusedOnLine) + ": nested deeper than 64 levels";
        EXPECT_EQ(printed, line + "\n");
        EXPECT_EQ(logLines(), std::vector<std::string>{line});
        EXPECT_EQ(listener->calls, dispatched);
    }
}

// A message longer than the bridge takes is dropped unread, from a script's "raw" as from the
// Java side over JNI, where it is refused before it is copied out of the Java string.
TEST_F(NDKHelperTest, MessagesLongerThanTheLimitAreRefusedBeforeParsing) {
    auto* listener = AnswerListener::create();
    scene_->addChild(listener);
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", kOnAnswer, listener);
    // Pads the message to exactly the given size. The size must be at least that of head and tail
    // together, or the unsigned subtraction wraps. The padding is ASCII, so the Java string has as
    // many characters as the text has bytes.
    auto messageOf = [](size_t bytes) {
        const std::string head =
            R"({"calling_method_name":"returnFromAD","calling_method_params":{"pad":")";
        const std::string tail = R"("}})";
        return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
    };
    const std::string refusal =
        "error: message of " + std::to_string(NDKHelper::kMaxMessageBytes + 1) +
        " bytes is longer than the " + std::to_string(NDKHelper::kMaxMessageBytes) + " accepted";

    JNIEnv* env = eng::JniHelper::env();
    ASSERT_NE(env, nullptr);
    jclass helper = env->FindClass("net/tavvik/Quillmarr/AndroidNDKHelper");
    ASSERT_NE(helper, nullptr);
    jmethodID entry =
        env->GetStaticMethodID(helper, "CPPNativeCallHandler", "(Ljava/lang/String;)V");
    ASSERT_NE(entry, nullptr);
    const auto overJni = [&](const std::string& text) {
        jstring javaText = eng::JniHelper::utf8ToJstring(env, text);
        env->CallStaticVoidMethod(helper, entry, javaText);
        // Releases the large Java string right away instead of holding it until the local frame
        // ends.
        env->DeleteLocalRef(javaText);
    };
    const auto fromScript = [](const std::string& text) { JavaSide::deliverText(text); };

    // Two lambdas have different types; wrapping both in std::function lets one loop run the same
    // checks over both routes.
    for (const auto& deliver : {std::function<void(const std::string&)>(fromScript),
                                std::function<void(const std::string&)>(overJni)}) {
        // The listener is shared by both routes, so calls are counted from where the previous
        // route left off.
        const int before = listener->calls;
        events_.clear();
        ::testing::internal::CaptureStderr();
        deliver(messageOf(NDKHelper::kMaxMessageBytes + 1));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), refusal + "\n");
        EXPECT_EQ(logLines(), std::vector<std::string>{refusal});
        EXPECT_TRUE(bridgeTexts("in").empty()) << "the text is not copied into the event log";
        eng::Director::instance().stepFrame();
        EXPECT_EQ(listener->calls, before);

        events_.clear();
        deliver(messageOf(NDKHelper::kMaxMessageBytes));
        eng::Director::instance().stepFrame();
        EXPECT_EQ(listener->calls, before + 1) << "a message of the limit itself is taken";
        EXPECT_TRUE(logLines().empty());
    }
    env->DeleteLocalRef(helper);
}

}  // namespace
