#pragma once
// The main menu and its promotion layer on the generated asset tree, with a settings store in a
// folder of its own holding the values of a fresh launch, and, where a test needs answers, the
// local promotion server serving a folder the test fills. Frames are stepped as a script run
// steps them: each begins only when no transfer is in flight.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "eng/audio.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/http_client.h"
#include "eng/layout.h"
#include "eng/network_activity.h"
#include "eng/platform.h"
#include "eng/ref.h"
#include "eng/settings_store.h"
#include "eng/texture_cache.h"
#include "engine/temp_folder.h"
#include "engine/test_pictures.h"
#include "promo/PromotionServer.h"
#include "promo_server.h"
#include "settings/SettingsKeys.h"
#include "support/game_stage.h"

namespace menu_testing {

inline constexpr const char* kMainRulesPath =
    "tavvik_extra/universal/start_universal_landscape.txt";
inline constexpr const char* kExitRulesPath = "tavvik_extra/universal/back_exit.xml";

// Main rules with the two switches given and everything else fixed: new apps a.one .. a.four,
// the ad promoting "net.tavvik.AdGame".
inline std::string mainRules(const char* first, const char* second) {
    return std::string("privacy=") + first + "|policy=" + second +
           "|useCase=3|load=6|show=2|apps=a.one,a.two,a.three,a.four|thumb=http://x/new.png"
           "|adapp=net.tavvik.AdGame|ad=http://x/ad.png";
}
inline constexpr const char* kExitRules =
    "<ids>e.one,e.two,e.three,e.four</ids><img>http://x/exit.png</img>";

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::stageFreshLaunch(data.path());
        settings::writePromotionDefaults();
        promo::setServer(promo::kDefaultServer);
        eng::clearOpenedURLs();
        eng::seedRandom(7);
        recorder = std::make_unique<eng::EventRecorder>();
    }

    void TearDown() override {
        recorder.reset();
        testing_support::leaveStage();
        server.reset();
        eng::FileUtils::reset();
    }

    // Serves the two rules files; the layer only asks whether the server answers.
    void startServer(const std::string& main = mainRules("off", "off"),
                     const std::string& exit = kExitRules) {
        served.write(kMainRulesPath, main);
        served.write(kExitRulesPath, exit);
        server = std::make_unique<qmtools::PromoServer>(served.path());
        ASSERT_TRUE(server->start());
        ASSERT_TRUE(promo::setServer(server->address()));
    }

    // What the promotion downloads leave in the store once the rules and pictures are in.
    void storeRules(const std::string& main = mainRules("off", "off"),
                    const std::string& exit = kExitRules) {
        settings::rulesMetaResponce.write(main);
        settings::rulesExitMetaResponce.write(exit);
    }
    void storeAdPicture() {
        ASSERT_TRUE(testing_support::writeSolidPng(data / "adImage.png", 560, 360));
        settings::adImagePath.write(data / "adImage.png");
        settings::downloadAdImageComplete.write(true);
    }
    void storeNewAppsPicture() {
        ASSERT_TRUE(testing_support::writeSolidPng(data / "newImage.png", 300, 300));
        settings::newImagePath.write(data / "newImage.png");
        settings::downloadThumbImageComplete.write(true);
    }
    void storeExitPicture() {
        ASSERT_TRUE(testing_support::writeSolidPng(data / "exitImage.png", 400, 400));
        settings::exitImagePath.write(data / "exitImage.png");
        settings::downloadExitImageComplete.write(true);
    }

    eng::Director& director() { return eng::Director::instance(); }

    void stepFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(eng::NetworkActivity::waitUntilIdleFor(std::chrono::seconds(20)));
            director().stepFrame();
        }
    }
    void stepSeconds(double seconds) { stepFrames(int(std::ceil(seconds * 30.0 - 1e-6))); }
    // Frames until the answers of the requests in flight have been delivered.
    void settle() {
        do {
            stepFrames(1);
        } while (eng::NetworkActivity::undelivered() > 0);
    }

    void touch(eng::TouchPhase phase, eng::Vec2 at) {
        director().eventDispatcher().dispatchTouch(phase, 1, at);
    }
    void tap(eng::Vec2 at) {
        touch(eng::TouchPhase::Began, at);
        touch(eng::TouchPhase::Ended, at);
    }
    void back() {
        director().eventDispatcher().dispatchKey(eng::kKeyBack, true);
        director().eventDispatcher().dispatchKey(eng::kKeyBack, false);
    }
    static eng::Vec2 worldCentre(eng::Node* node) {
        return node->parent()->convertToWorldSpace(node->boundingBox().center());
    }

    // Animations played (not the stops at a frame), in order, as "node:name".
    std::vector<std::string> played() const {
        std::vector<std::string> names;
        for (const eng::Event& event : recorder->named("anim")) {
            if (!event.text("name").empty()) {
                names.push_back(event.text("node") + ":" + event.text("name"));
            }
        }
        return names;
    }
    bool gateOpen() { return settings::touchState.read(true); }

    testing_support::TempFolder data;
    testing_support::TempFolder served;
    std::unique_ptr<qmtools::PromoServer> server;
    std::unique_ptr<eng::EventRecorder> recorder;
};

}  // namespace menu_testing
