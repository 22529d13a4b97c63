// The banner squeeze and the interstitial overlay of the screen base chain, with the real Java
// side answering.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bridge/JavaSide.h"
#include "bridge/NDKHelper.h"
#include "bridge_fixture.h"
#include "eng/director.h"
#include "eng/menu.h"
#include "eng/progress_timer.h"
#include "eng/settings_store.h"
#include "eng/sprite.h"
#include "shell/ScreenFactory.h"
#include "shell/loadAd.h"

namespace {

// A screen with nothing of its own, and a look at the overlay's parts.
class AdScreen : public loadAd {
  public:
    static AdScreen* create() { return makeScreen<AdScreen>(); }

    eng::Sprite* overlay() const { return overlayRoot_; }
    eng::ProgressTimer* bar() const { return progressBar_; }
    eng::Vec2 barPosition() const { return barPosition_; }
    eng::Vec2 textPosition() const { return textPosition_; }
    eng::Vec2 pubPosition() const { return pubPosition_; }
    eng::Vec2 titlePosition() const { return titlePosition_; }
    eng::Sprite* textBackground() const { return textBackground_; }
    eng::Layer* bannerLayer() const { return bannerLayer_; }
};

class AdPlumbingTest : public BridgeTest {
  protected:
    void SetUp() override {
        BridgeTest::SetUp();
        screen_ = AdScreen::create();
        scene_->addChild(screen_);
        events_.clear();
    }

    // The Java side never closes the interstitial by itself unless a test asks it to.
    void javaNeverCloses() {
        JavaSideDef def = javaDef();
        def.interstitialCloseSeconds = -1.0;
        JavaSide::configure(def);
    }

    void setTiming(int useCase, int load, int show) {
        eng::SettingsStore& store = eng::SettingsStore::instance();
        store.setInt("useCase", useCase);
        store.setInt("load", load);
        store.setInt("show", show);
    }

    bool overlayUp() const {
        for (eng::Node* child : screen_->children()) {
            if (child->localZOrder() == 9) {
                return true;
            }
        }
        return false;
    }

    int sentCount(const std::string& name) const {
        const std::string encoded = EncodeBridgeMessage(name, eng::Value());
        const std::string prefix = encoded.substr(0, encoded.size() - 1);
        const std::vector<std::string> sent = bridgeTexts("out");
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](const std::string& t) {
            return t == encoded || t.rfind(prefix + ",", 0) == 0;
        }));
    }

    void step(int frames) { eng::Director::instance().stepFrames(frames); }

    AdScreen* screen_ = nullptr;
};

TEST_F(AdPlumbingTest, DefaultSchemeShowsAfterTwoSecondsAndClosesAfterSixPointTwo) {
    javaNeverCloses();
    setTiming(2, 5, 1);
    screen_->loadInterAd(screen_, nullptr);
    EXPECT_TRUE(overlayUp());
    EXPECT_TRUE(eng::SettingsStore::instance().getBool("isOnLoading", false));
    EXPECT_EQ(sentCount("hideAd"), 1);
    EXPECT_EQ(sentCount("requestAdMobInterstitial"), 1);
    step(59);
    EXPECT_EQ(sentCount("loadAdMobInterstitial"), 0);
    step(1);
    EXPECT_EQ(sentCount("loadAdMobInterstitial"), 1);
    EXPECT_TRUE(JavaSide::isInterstitialShowing());
    step(180 - 60 - 1);
    EXPECT_TRUE(eng::SettingsStore::instance().getBool("isOnLoading", false));
    step(1);
    EXPECT_FALSE(eng::SettingsStore::instance().getBool("isOnLoading", false)) << "bar full at 6 s";
    EXPECT_EQ(sentCount("showAd"), 1);
    EXPECT_TRUE(overlayUp());
    step(5);
    EXPECT_TRUE(overlayUp());
    step(1);
    EXPECT_FALSE(overlayUp()) << "closed 6.2 s after it appeared";
}

TEST_F(AdPlumbingTest, SchemeThreeIsGoneAfterPointFourSeconds) {
    setTiming(3, 5, 1);
    screen_->loadInterAd(screen_, nullptr);
    step(6);
    EXPECT_EQ(sentCount("loadAdMobInterstitial"), 1);
    EXPECT_TRUE(overlayUp());
    step(6);
    EXPECT_FALSE(overlayUp());
    EXPECT_FALSE(eng::SettingsStore::instance().getBool("isOnLoading", true));
    EXPECT_EQ(sentCount("showAd"), 1);
}

TEST_F(AdPlumbingTest, HostMenuIsDisabledWhileTheOverlayShows) {
    eng::Menu* menu = eng::Menu::create();
    screen_->addChild(menu);
    setTiming(3, 5, 1);
    screen_->loadInterAd(screen_, menu);
    EXPECT_FALSE(menu->isEnabled());
    step(11);
    EXPECT_FALSE(menu->isEnabled());
    step(1);
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(AdPlumbingTest, OtherSchemesNeverClose) {
    for (int useCase : {0, 4, -1}) {
        setTiming(useCase, 5, 1);
        screen_->loadInterAd(screen_, nullptr);
        step(30 * 30);
        EXPECT_TRUE(overlayUp()) << useCase;
        EXPECT_EQ(sentCount("loadAdMobInterstitial"), 0) << useCase;
        EXPECT_EQ(sentCount("requestAdMobInterstitial"), 1) << useCase;
        screen_->removeAllChildren();
        events_.clear();
    }
}

TEST_F(AdPlumbingTest, CloseDuringTheFillClosesAtOnceAndShowsTheBannerOnlyWhenItsHeightIsKnown) {
    for (const bool heightKnown : {false, true}) {
        SCOPED_TRACE(heightKnown);
        eng::SettingsStore::instance().setBool("scaleY", heightKnown);
        eng::SettingsStore::instance().setInt("adData", 100);
        JavaSide::configure(javaDef());  // closes 3 s after showing: 5 s, mid-fill
        setTiming(2, 5, 1);
        screen_->loadInterAd(screen_, nullptr);
        int frames = 0;
        while (bridgeTexts("in").size() < 2 && frames < 186) {
            step(1);
            ++frames;
        }
        ASSERT_EQ(bridgeTexts("in").back(), R"({"calling_method_name":"onCloseReturn"})");
        EXPECT_LT(frames, 180) << "the answer comes while the bar fills";
        EXPECT_TRUE(overlayUp());
        step(1);
        EXPECT_FALSE(overlayUp());
        EXPECT_FALSE(eng::SettingsStore::instance().getBool("isOnLoading", true));
        EXPECT_EQ(sentCount("showAd"), heightKnown ? 1 : 0);
        EXPECT_FLOAT_EQ(screen_->scaleY(), heightKnown ? 0.9f : 1.0f);
        step(90);
        EXPECT_EQ(sentCount("showAd"), heightKnown ? 1 : 0) << "the cancelled end step stays";
        screen_->setScaleY(1.0f);
        events_.clear();
    }
}

TEST_F(AdPlumbingTest, LateCloseAfterTheOverlayWentIsHarmless) {
    setTiming(3, 5, 1);
    screen_->loadInterAd(screen_, nullptr);
    step(20);
    ASSERT_FALSE(overlayUp());
    eng::SettingsStore::instance().setBool("isOnLoading", true);
    JavaSide::deliverText(R"({"calling_method_name":"onCloseReturn"})");
    step(2);
    EXPECT_FALSE(eng::SettingsStore::instance().getBool("isOnLoading", true));
    EXPECT_NE(std::find(logLines().begin(), logLines().end(), "i am called onCloseReturn"),
              logLines().end());
}

TEST_F(AdPlumbingTest, NothingHappensWithoutHeightOrPermission) {
    screen_->setScaleY(0.7f);
    screen_->setSceneScale(screen_);
    EXPECT_TRUE(bridgeTexts("out").empty());
    EXPECT_FLOAT_EQ(screen_->scaleY(), 0.7f);
    EXPECT_TRUE(NDKHelper::selectorList.empty());
}

TEST_F(AdPlumbingTest, BannerIsRequestedWhileItsHeightIsUnknownEvenWithoutPermission) {
    screen_->loadBannerAd(screen_);
    const std::vector<std::string> sent = {EncodeBridgeMessage(
        "loadAdMobBanner", eng::Value(eng::ValueMap{{"bundleid", eng::Value("loadADMob")}}))};
    EXPECT_EQ(bridgeTexts("out"), sent);
    ASSERT_EQ(NDKHelper::selectorList.size(), 1u);
    EXPECT_EQ(NDKHelper::selectorList[0].getGroup(), "bannerSel");
    EXPECT_EQ(NDKHelper::selectorList[0].getName(), "returnFromBanner");
    EXPECT_EQ(screen_->bannerLayer(), screen_);
}

TEST_F(AdPlumbingTest, BannerRoundTripSqueezesTheScreen) {
    screen_->loadBannerAd(screen_);
    step(20);
    EXPECT_TRUE(eng::SettingsStore::instance().getBool("scaleY", false));
    EXPECT_EQ(eng::SettingsStore::instance().getInt("adData", 0), 50);
    EXPECT_FALSE(JavaSide::isBannerVisible());
    screen_->loadBannerAd(screen_);
    EXPECT_TRUE(JavaSide::isBannerVisible());
    EXPECT_FLOAT_EQ(screen_->scaleY(), 0.95f);
    EXPECT_FLOAT_EQ(screen_->scaleX(), 1.0f);
    EXPECT_EQ(screen_->anchorPoint(), eng::Vec2(0.0f, 0.0f));
}

TEST_F(AdPlumbingTest, OverlayLayoutAndTheUndoneSqueeze) {
    screen_->setScaleY(0.9f);
    screen_->loadInterAd(screen_, nullptr);
    EXPECT_FLOAT_EQ(screen_->scaleY(), 1.0f);
    EXPECT_FLOAT_EQ(screen_->barPosition().x, 480.0f);
    EXPECT_FLOAT_EQ(screen_->barPosition().y, 102.4f);
    EXPECT_FLOAT_EQ(screen_->textPosition().y, 403.2f);
    ASSERT_NE(screen_->overlay(), nullptr);
    EXPECT_EQ(screen_->overlay()->pictureName(), "Adloading/bg.png");
    EXPECT_FLOAT_EQ(screen_->overlay()->children()[0]->rotation(), 0.0f);
    const eng::Size text = screen_->textBackground()->contentSize();
    EXPECT_EQ(screen_->pubPosition(),
              eng::Vec2(text.width * 0.5f,
                        static_cast<float>(text.height * 0.5f + text.height * 25.7 / 100.0)));
    EXPECT_EQ(screen_->titlePosition(),
              eng::Vec2(text.width * 0.5f,
                        static_cast<float>(text.height * 0.5f - text.height * 3.7 / 100.0)));
}

TEST_F(AdPlumbingTest, PortraitTurnsTheSecondPicture) {
    eng::Director::instance().view()->setDesignResolution({640, 960},
                                                          eng::ResolutionPolicy::ExactFit);
    screen_->loadInterAd(screen_, nullptr);
    ASSERT_NE(screen_->overlay(), nullptr);
    eng::Node* second = screen_->overlay()->children()[0];
    EXPECT_EQ(second->localZOrder(), 1);
    EXPECT_FLOAT_EQ(second->rotation(), 90.0f);
}

}  // namespace
