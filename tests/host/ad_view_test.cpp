// The window's drawing of the Java side's ads, through the real JVM and Java class, drawn
// off-screen.

#include "ad_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "bridge/BannerSqueeze.h"
#include "bridge/JavaSide.h"
#include "bridge/NDKHelper.h"
#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/gl_context.h"
#include "eng/renderer.h"
#include "eng/settings_store.h"

namespace {

const eng::Value kLoadAdMob(eng::ValueMap{{"bundleid", eng::Value("loadADMob")}});

class AdViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        context_ = eng::HeadlessGLContext::create(960, 640);
        if (!context_ || !context_->makeCurrent()) {
            GTEST_SKIP() << "no EGL on this machine";
        }
        folder_ = std::filesystem::temp_directory_path() / "quillmarr-ad-view-test";
        eng::Director::reset();
        eng::FileUtils::reset();
        eng::FileUtils::instance().setAssetRoot(QM_ASSET_DIR);
        eng::FileUtils::instance().addSearchPath("misc");
        eng::FileUtils::instance().setWritablePath(folder_.string());
        eng::Director::instance().setView(std::make_unique<eng::View>("test", eng::Size(960, 640)));
        JavaSideDef def;
        def.placeholderAds = true;  // what is drawn of them
        def.galleryFolder = (folder_ / "gallery").string();
        ASSERT_TRUE(JavaSide::start(def));
        renderer_.setFrameTarget(context_->framebuffer(), 960, 640);
        renderer_.setClearColor({0, 0, 0, 1});
    }
    void TearDown() override {
        eng::Director::reset();
        std::filesystem::remove_all(folder_);
    }

    // The frame as the window shows it: an empty black scene with the ads over it.
    std::vector<uint8_t> drawFrame() {
        // With no scene this only clears to black. It has to come before the ads, which are drawn
        // onto the same frame.
        renderer_.renderFrame(nullptr, 0.0f);
        app::AdView::drawOver(renderer_);
        return renderer_.readFrame();
    }
    static eng::Color4B pixel(const std::vector<uint8_t>& frame, int x, int yFromTop) {
        // Rows run from the top, four bytes a pixel: (20, 48) starts at byte (48 * 960 + 20) * 4 =
        // 184400.
        const size_t at = (static_cast<size_t>(yFromTop) * 960 + x) * 4;
        return {frame[at], frame[at + 1], frame[at + 2], frame[at + 3]};
    }

    // Declared before the renderer so that it is destroyed after it: members go in reverse order.
    std::unique_ptr<eng::HeadlessGLContext> context_;
    eng::Renderer renderer_;
    std::filesystem::path folder_;
};

TEST_F(AdViewTest, VisibleBannerIsAStripAlongTheTopEdge) {
    // The baseline: without an ad the top edge is black, so the blue found later can only come
    // from the banner.
    EXPECT_EQ(pixel(drawFrame(), 480, 10), (eng::Color4B{0, 0, 0, 255}));
    SendMessageWithParams("loadAdMobBanner", kLoadAdMob);
    // Lets engine time pass between the request and showing the ad.
    eng::Director::instance().stepSeconds(1.0);
    SendMessageWithParams("showAd");
    const std::vector<uint8_t> frame = drawFrame();
    const eng::Color4B strip = pixel(frame, 20, 10);
    EXPECT_GT(strip.b, 200) << "the banner's blue";
    // Rows 48 and 52 lie on either side of the strip's lower edge at 50, which pins its height
    // without testing the edge row itself.
    EXPECT_EQ(pixel(frame, 20, 48), strip) << "50 pixels high";
    EXPECT_EQ(pixel(frame, 20, 52), (eng::Color4B{0, 0, 0, 255}));
    SendMessageWithParams("hideAd");
    EXPECT_EQ(pixel(drawFrame(), 20, 10), (eng::Color4B{0, 0, 0, 255}));
}

// The screens were squeezed for a 50-pixel banner on a 640-pixel screen, then the window grew
// to 1280 x 800: the design area, and with it the room kept at the top, stretched by 800 / 640,
// so the strip must too (62.5 window pixels, 50 of the 640 drawn here) to leave no band.
TEST_F(AdViewTest, AfterAResizeTheBannerCoversTheRoomTheSqueezeLeft) {
    SendMessageWithParams("loadAdMobBanner", kLoadAdMob);
    eng::Director::instance().stepSeconds(1.0);
    eng::SettingsStore::instance().setInt("adData", 50);
    // Has to run while the window is still 640 pixels high. The expected rows below rest on that
    // height, so a different one ends the test.
    ASSERT_EQ(logBannerSqueeze().screenHeightPixels, 640) << "the squeeze of a screen";
    SendMessageWithParams("showAd");
    // Only the view learns the new size. The renderer still draws into 960 x 640, so the 62.5
    // window pixels come out as 62.5 * 640 / 800 = 50 rows.
    eng::Director::instance().view()->setFrameSize({1280, 800});
    const std::vector<uint8_t> frame = drawFrame();
    const eng::Color4B strip = pixel(frame, 20, 10);
    EXPECT_GT(strip.b, 200) << "the banner's blue";
    EXPECT_EQ(pixel(frame, 20, 48), strip) << "50 of 640 design units, as the squeeze left";
    EXPECT_EQ(pixel(frame, 20, 52), (eng::Color4B{0, 0, 0, 255}));
}

TEST_F(AdViewTest, ShownInterstitialCoversTheFrameAndClosesOnlyByItsButton) {
    // The result tells the caller whether the ad took the press; false leaves it for the game.
    EXPECT_FALSE(app::AdView::takePress({480, 320})) << "nothing shows: the game gets it";
    SendMessageWithParams("requestAdMobInterstitial", kLoadAdMob);
    eng::Director::instance().stepSeconds(1.5);
    SendMessageWithParams("loadAdMobInterstitial", kLoadAdMob);
    ASSERT_TRUE(JavaSide::isInterstitialShowing());
    EXPECT_GT(pixel(drawFrame(), 10, 630).r, 200) << "the card covers the bottom corner too";
    // A press in the middle is swallowed, so it does not reach the game, yet the ad stays open.
    EXPECT_TRUE(app::AdView::takePress({480, 320}));
    EXPECT_TRUE(JavaSide::isInterstitialShowing());
    // The close button is hit at (912, 48), 48 pixels in from the right edge. This press counts as
    // taken too, although it ends the ad.
    EXPECT_TRUE(app::AdView::takePress({960 - 48, 48}));
    EXPECT_FALSE(JavaSide::isInterstitialShowing());
}

// A network with nothing to show: the same messages come and go, and the frame stays the game's.
TEST_F(AdViewTest, WithoutFillNeitherBannerNorCardIsDrawn) {
    JavaSideDef def;
    def.galleryFolder = (folder_ / "gallery").string();
    JavaSide::configure(def);
    SendMessageWithParams("loadAdMobBanner", kLoadAdMob);
    SendMessageWithParams("requestAdMobInterstitial", kLoadAdMob);
    eng::Director::instance().stepSeconds(1.5);
    SendMessageWithParams("showAd");
    SendMessageWithParams("loadAdMobInterstitial", kLoadAdMob);
    const std::vector<uint8_t> frame = drawFrame();
    for (auto [x, y] : {std::pair{20, 10}, {480, 320}, {10, 630}, {960 - 48, 48}}) {
        EXPECT_EQ(pixel(frame, x, y), (eng::Color4B{0, 0, 0, 255})) << x << "," << y;
    }
    EXPECT_FALSE(app::AdView::takePress({960 - 48, 48})) << "the game gets every press";
}

}  // namespace
