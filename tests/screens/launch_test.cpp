// A normal start, from the launch sequence to the main menu: the start screen writes the launch
// defaults, the splash fades in, plays its logo, sound and burst, and hands over to the main
// menu on its own clock, whatever the promotion server does.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/http_client.h"
#include "eng/network_activity.h"
#include "promo/Promotion.h"
#include "promo/PromotionServer.h"
#include "promo_server.h"
#include "screens/AppDelegate.h"
#include "screens/MainMenu.h"
#include "screens/Splash.h"
#include "screens_fixture.h"
#include "settings/SettingsKeys.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 30.0;
// An event may land on the frame its time is reached or on the one after.
constexpr double kTolerance = kFrame + 1e-6;
const std::string kSample = QM_PROMO_SAMPLE_DIR;

enum class Server { Answers, Refuses, Stalls };

const char* serverName(Server server) {
    switch (server) {
        case Server::Answers:
            return "Answers";
        case Server::Refuses:
            return "Refuses";
        case Server::Stalls:
            return "Stalls";
    }
    return "";
}

std::string valueText(const eng::Event& event) {
    const eng::FieldValue* value = event.field("value");
    if (value == nullptr) {
        return "<none>";
    }
    if (const bool* b = std::get_if<bool>(value)) {
        return *b ? "true" : "false";
    }
    if (const int64_t* i = std::get_if<int64_t>(value)) {
        return std::to_string(*i);
    }
    if (const std::string* s = std::get_if<std::string>(value)) {
        return "\"" + *s + "\"";
    }
    return "<other>";
}

// What a start writes, in this order: the start screen's launch defaults...
const std::vector<std::string> kLaunchDefaults = {
    "scaleY=false",    "adData=0",         "totalCoins=20",   "currentLevel=0",
    "soundState=true", "effectState=true", "touchState=true", "bannerAllowed=false",
    "scene_0=true",    "scene_1=false",    "scene_2=false",   "scene_3=false",
    "scene_4=false",   "scene_5=false",    "scene_6=false",   "scene_7=false",
    "scene_8=false",   "scene_9=false",    "useCase=2",       "load=5",
    "show=1"};
// ...and the splash's promotion defaults.
const std::vector<std::string> kPromotionDefaults = {
    "rulesMetaResponce=\"NULL\"",      "rulesExitMetaResponce=\"NULL\"",
    "exitImagePath=\"NULL\"",          "adImagePath=\"NULL\"",
    "newImagePath=\"NULL\"",           "laodingImages=true",
    "downloadAdImageComplete=false",   "downloadExitImageComplete=false",
    "downloadThumbImageComplete=false"};

class LaunchTest : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // A launch writes its own defaults: the fixture's are not part of what is watched.
        events_.clear();
    }
    void TearDown() override {
        promo::setServer(promo::kDefaultServer);
        ScreensTest::TearDown();
    }

    void startServer(Server behaviour) {
        qmtools::PromoServerDef def;
        def.root = kSample;
        def.fault =
            behaviour == Server::Stalls ? qmtools::PromoFault::Stall : qmtools::PromoFault::None;
        server_ = std::make_unique<qmtools::PromoServer>(def);
        ASSERT_TRUE(server_->start());
        ASSERT_TRUE(promo::setServer(server_->address()));
        if (behaviour == Server::Refuses) {
            // Nothing listens on the port any more: every request is refused at once.
            server_.reset();
        }
    }

    void launch() {
        AppDelegate delegate;
        ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    }

    // Frames as a script run steps them: each begins only when no transfer is in flight, so a
    // server that answers does so at a reproducible frame. A stalling server is not waited for,
    // so its request is still pending when the splash shuts the client down.
    void stepSecondsAsTheGame(double seconds, bool waitForTransfers) {
        const int frames = int(seconds * 30.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            if (waitForTransfers) {
                EXPECT_TRUE(eng::NetworkActivity::waitUntilIdleFor(std::chrono::seconds(20)));
            }
            eng::Director::instance().stepFrame();
        }
    }

    // The first `count` settings writes after `event`, as "key=value".
    std::vector<std::string> writesAfter(const TimedEvent* event, size_t count) const {
        std::vector<std::string> written;
        for (size_t i = size_t(event - events_.data()) + 1;
             i < events_.size() && written.size() < count; ++i) {
            if (events_[i].event.name == "set") {
                written.push_back(events_[i].event.text("key") + "=" + valueText(events_[i].event));
            }
        }
        return written;
    }

    double timeOf(std::string_view name, std::string_view key, std::string_view value) const {
        const TimedEvent* found = find(name, key, value);
        EXPECT_NE(found, nullptr) << name << " " << key << "=" << value;
        return found == nullptr ? -1.0 : found->time;
    }

    std::unique_ptr<qmtools::PromoServer> server_;
};

class LaunchTimelineTest : public LaunchTest, public ::testing::WithParamInterface<Server> {};

TEST_P(LaunchTimelineTest, OfANormalStart) {
    startServer(GetParam());
    launch();
    const bool waitForTransfers = GetParam() != Server::Stalls;
    stepSecondsAsTheGame(5.6, waitForTransfers);
    // The hand-over shut the client down; the main menu has not come yet.
    EXPECT_FALSE(eng::HttpClient::hasInstance());
    EXPECT_EQ(runningScreen<MainMenu>(), nullptr);
    stepSecondsAsTheGame(1.4, waitForTransfers);

    EXPECT_EQ(screensBuilt(), (std::vector<std::string>{"Policy", "Splash", "MainMenu", "mainAd"}));
    ASSERT_NE(runningScreen<MainMenu>(), nullptr);

    // The start screen runs at once and writes the launch defaults, in order; the splash its
    // promotion defaults.
    const TimedEvent* policy = find("screen", "name", "Policy");
    ASSERT_NE(policy, nullptr);
    EXPECT_EQ(policy->time, 0.0);
    EXPECT_EQ(writesAfter(policy, kLaunchDefaults.size()), kLaunchDefaults);
    const TimedEvent* splash = find("screen", "name", "Splash");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(writesAfter(splash, kPromotionDefaults.size()), kPromotionDefaults);

    // 0.4 s later the splash is built and fades in for 0.5 s.
    const std::vector<TimedEvent> scenes = timed("scene");
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[0].event.text("op"), "run");
    EXPECT_EQ(scenes[1].event.text("op"), "replace");
    const double fadeBegan = scenes[1].time;
    EXPECT_NEAR(fadeBegan, 0.4, kTolerance);
    EXPECT_NEAR(timeOf("screen", "name", "Splash"), fadeBegan, 1e-9);
    EXPECT_EQ(std::get<double>(*scenes[1].event.field("fade")), 0.5);

    // The logo plays when the fade has ended, its sound and burst 1 s later.
    const double fadeEnded = fadeBegan + 0.5;
    EXPECT_NEAR(timeOf("anim", "name", "timeLineSN"), fadeEnded, kTolerance);
    EXPECT_NEAR(timeOf("effect", "path", "allPubSounds/tavvik.mp3"), fadeEnded + 1.0, kTolerance);

    // The hand-over at the 5 s mark of the splash's own clock, the main menu 1 s after.
    EXPECT_NEAR(timeOf("log", "text", "load next scene crash"), fadeBegan + 5.0, kTolerance);
    EXPECT_EQ(scenes[2].event.text("op"), "replace");
    EXPECT_NEAR(scenes[2].time, fadeBegan + 6.0, kTolerance);
    EXPECT_NEAR(timeOf("screen", "name", "MainMenu"), fadeBegan + 6.0, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(PromotionServer, LaunchTimelineTest,
                         ::testing::Values(Server::Answers, Server::Refuses, Server::Stalls),
                         [](const ::testing::TestParamInfo<Server>& info) {
                             return serverName(info.param);
                         });

TEST_F(LaunchTest, WithoutAnyAssetTheStartStillReachesTheMainMenu) {
    startServer(Server::Refuses);
    const fs::path empty = fs::path(dataDir_) / "no-assets";
    fs::create_directories(empty);
    eng::FileUtils::instance().setAssetRoot(empty.string());
    launch();
    stepSecondsAsTheGame(7.0, true);
    EXPECT_FALSE(timed("missing").empty());
    EXPECT_NEAR(timeOf("log", "text", "load next scene crash"), 5.4, kTolerance);
    EXPECT_EQ(screensBuilt(), (std::vector<std::string>{"Policy", "Splash", "MainMenu", "mainAd"}));
    EXPECT_NE(runningScreen<MainMenu>(), nullptr);
}

TEST_F(LaunchTest, TheSplashStoresTheRulesOfAServerThatAnswers) {
    startServer(Server::Answers);
    launch();
    stepSecondsAsTheGame(2.0, true);
    EXPECT_NE(settings::rulesMetaResponce.read(), "NULL");
    EXPECT_NE(settings::rulesExitMetaResponce.read(), "NULL");
}

TEST_F(LaunchTest, TheHandOverAbandonsAServerThatStalls) {
    startServer(Server::Stalls);
    launch();
    stepSecondsAsTheGame(7.0, false);
    // No completion ever came: the keys keep the values the splash wrote.
    EXPECT_TRUE(timed("http").empty());
    EXPECT_EQ(settings::rulesMetaResponce.read(), "NULL");
    EXPECT_EQ(settings::rulesExitMetaResponce.read(), "NULL");
    EXPECT_NE(runningScreen<MainMenu>(), nullptr);
}

}  // namespace
