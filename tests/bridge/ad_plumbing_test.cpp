// The banner squeeze and the interstitial overlay of the screen base chain, with the real Java
// side answering.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "bridge/JavaSide.h"
#include "bridge/NDKHelper.h"
#include "bridge_fixture.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/menu.h"
#include "eng/particle_system.h"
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

    // These accessors read the protected fields of loadAd and loadBanner at the moment of the
    // call. Once the overlay has closed, overlay() and bar() return null, so a test that needs a
    // part across the close has to take its own weak reference first.
    eng::Sprite* overlay() const { return overlayRoot_; }
    eng::ProgressTimer* bar() const { return progressBar_; }
    eng::Vec2 barPosition() const { return barPosition_; }
    eng::Vec2 textPosition() const { return textPosition_; }
    eng::Vec2 pubPosition() const { return pubPosition_; }
    eng::Vec2 titlePosition() const { return titlePosition_; }
    eng::Sprite* textBackground() const { return textBackground_; }
    eng::Sprite* strip() const { return strip_; }
    eng::Sprite* pub() const { return pubPicture_; }
    eng::Sprite* title() const { return title_; }
    eng::ParticleSystem* particles() const { return particleEffect_; }
    eng::Layer* bannerLayer() const { return bannerLayer_; }
};

// Time is counted in frames of 1/30 s, the interval the base fixture sets, so step(30) is one
// second, 2 s is 60 frames and 6.2 s is 186. Most timing checks step to the frame just before an
// event, check that nothing has happened yet, and then step one more.
class AdPlumbingTest : public BridgeTest {
  protected:
    // The base SetUp has to run first because it creates scene_. The events are cleared last, so
    // whatever making and adding the screen recorded is not counted by a test.
    void SetUp() override {
        BridgeTest::SetUp();
        screen_ = AdScreen::create();
        scene_->addChild(screen_);
        events_.clear();
    }

    // The Java side never closes the interstitial by itself unless a test asks it to.
    void javaNeverCloses() {
        // Starting from javaDef() keeps the fixture's banner height and folders, so only the
        // closing time differs.
        JavaSideDef def = javaDef();
        def.interstitialCloseSeconds = -1.0;
        JavaSide::configure(def);
    }

    // Writes the settings the overlay takes its timing from, so it has to come before loadInterAd.
    // "load" and "show" are whole seconds.
    void setTiming(int useCase, int load, int show) {
        eng::SettingsStore& store = eng::SettingsStore::instance();
        store.setInt("useCase", useCase);
        store.setInt("load", load);
        store.setInt("show", show);
    }

    // Looks for the overlay by its z-order of 9 among the screen's direct children rather than
    // through overlayRoot_, so it also notices a node that stayed behind after the field was
    // cleared. A test must not add another child with z-order 9.
    bool overlayUp() const {
        for (eng::Node* child : screen_->children()) {
            if (child->localZOrder() == 9) {
                return true;
            }
        }
        return false;
    }

    // Counts the messages of this name sent since events_ was last cleared, with or without
    // parameters.
    int sentCount(const std::string& name) const {
        const std::string encoded = EncodeBridgeMessage(name, eng::Value());
        // Dropping the closing brace turns {"calling_method_name":"showAd"} into a prefix that
        // still ends in the quote after the name. A message with parameters goes on with a comma
        // there, while a longer name that merely starts with showAd does not match.
        const std::string prefix = encoded.substr(0, encoded.size() - 1);
        const std::vector<std::string> sent = bridgeTexts("out");
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](const std::string& t) {
            return t == encoded || t.rfind(prefix + ",", 0) == 0;
        }));
    }

    void step(int frames) { eng::Director::instance().stepFrames(frames); }

    // Starts the overlay between frames, or from a touch handler (the frame that delivers the
    // touch is stepped here): either way its delays count from the frame after.
    void startOverlay(bool fromTouch) {
        if (!fromTouch) {
            screen_->loadInterAd(screen_, nullptr);
            return;
        }
        eng::EventDispatcher& events = eng::Director::instance().eventDispatcher();
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](eng::Touch*) {
            screen_->loadInterAd(screen_, nullptr);
            return true;
        };
        // The listener takes its priority from the screen's place in the scene graph, so the
        // screen must already be in the running scene.
        events.addEventListenerWithSceneGraphPriority(listener, screen_);
        events.queueTouch(eng::TouchPhase::Began, 1, {480, 500});
        step(1);
        // The listener would start another overlay at each later touch, so it goes as soon as its
        // one touch has been delivered.
        events.removeEventListener(listener);
    }

    AdScreen* screen_ = nullptr;
};

TEST_F(AdPlumbingTest, DefaultSchemeShowsAfterTwoSecondsAndClosesAfterSixPointTwo) {
    javaNeverCloses();
    // All three runs must give the same frame counts: the plain scheme, scheme 1 as its equal, and
    // a start from inside a touch handler, where the frame that delivers the touch must not count
    // towards the delays.
    for (auto [useCase, fromTouch] : {std::pair{2, false}, {1, false}, {2, true}}) {
        SCOPED_TRACE(std::to_string(useCase) + (fromTouch ? " from a touch" : " between frames"));
        setTiming(useCase, 5, 1);  // 1 behaves as 2
        startOverlay(fromTouch);
        EXPECT_TRUE(overlayUp());
        EXPECT_TRUE(eng::SettingsStore::instance().getBool("isOnLoading", false));
        EXPECT_EQ(sentCount("hideAd"), 1);
        EXPECT_EQ(sentCount("requestAdMobInterstitial"), 1);
        // Frame 59 is one short of 2 s, so a show step that came a frame early would fail here.
        step(59);
        EXPECT_EQ(sentCount("loadAdMobInterstitial"), 0);
        step(1);
        EXPECT_EQ(sentCount("loadAdMobInterstitial"), 1);
        EXPECT_TRUE(JavaSide::isInterstitialShowing());
        // 60 frames have passed, and 119 more lead to frame 179, the last one before the bar is
        // full at 180.
        step(180 - 60 - 1);
        EXPECT_TRUE(eng::SettingsStore::instance().getBool("isOnLoading", false));
        step(1);
        EXPECT_FALSE(eng::SettingsStore::instance().getBool("isOnLoading", false))
            << "bar full at 6 s";
        EXPECT_EQ(sentCount("showAd"), 1);
        EXPECT_TRUE(overlayUp());
        // This reaches frame 185, and the next step is frame 186, or 6.2 s. The loading state
        // therefore ends 0.2 s before the overlay itself goes.
        step(5);
        EXPECT_TRUE(overlayUp());
        step(1);
        EXPECT_FALSE(overlayUp()) << "closed 6.2 s after it appeared";
        JavaSide::configure(javaDef());
        javaNeverCloses();
        // sentCount adds up everything since the last clear, so without this the next round would
        // find two "hideAd" messages instead of one.
        events_.clear();
    }
}

// Adding even one second to INT32_MAX in 32-bit arithmetic overflows, and a delay that came out
// negative would be over at once. The 300 frames are 10 s, well past the 186 at which the bar's
// own sequence closes the overlay.
TEST_F(AdPlumbingTest, TheLargestShowDelayWaitsInsteadOfWrappingAround) {
    javaNeverCloses();
    setTiming(2, 5, INT32_MAX);
    screen_->loadInterAd(screen_, nullptr);
    step(300);
    EXPECT_EQ(sentCount("loadAdMobInterstitial"), 0);
    EXPECT_FALSE(overlayUp()) << "the bar's own timing still closes the overlay";
}

// The short scheme shows at frame 6 (0.2 s) and closes at frame 12 (0.4 s). The Java side keeps
// its default here, because its own close would come only 3 s after the show.
TEST_F(AdPlumbingTest, SchemeThreeIsGoneAfterPointFourSeconds) {
    setTiming(3, 5, 1);
    screen_->loadInterAd(screen_, nullptr);
    step(6);
    EXPECT_EQ(sentCount("loadAdMobInterstitial"), 1);
    EXPECT_TRUE(overlayUp());
    step(6);
    EXPECT_FALSE(overlayUp());
    // The fallback is true, so this passes only if false was really stored; a missing key would
    // fail.
    EXPECT_FALSE(eng::SettingsStore::instance().getBool("isOnLoading", true));
    EXPECT_EQ(sentCount("showAd"), 1);
}

TEST_F(AdPlumbingTest, HostMenuIsDisabledWhileTheOverlayShows) {
    eng::Menu* menu = eng::Menu::create();
    screen_->addChild(menu);
    setTiming(3, 5, 1);
    // The other tests pass a null menu, which the overlay has to accept as well. The menu is
    // disabled within this call, before a frame has run.
    screen_->loadInterAd(screen_, menu);
    EXPECT_FALSE(menu->isEnabled());
    // Frame 11 is the last one before scheme 3 closes at frame 12, so the menu must come back with
    // the close and not earlier.
    step(11);
    EXPECT_FALSE(menu->isEnabled());
    step(1);
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(AdPlumbingTest, OtherSchemesRunAsTheDefaultOne) {
    javaNeverCloses();
    // The values lie just below, above and well outside the range 1 to 3, and each must name
    // itself in the log line.
    for (int useCase : {0, 4, -1}) {
        SCOPED_TRACE(useCase);
        setTiming(useCase, 5, 1);
        screen_->loadInterAd(screen_, nullptr);
        const std::vector<std::string> said = logLines();
        EXPECT_NE(std::find(said.begin(), said.end(),
                            "loading overlay: useCase " + std::to_string(useCase) +
                                " is not 1, 2 or 3; it runs as 2"),
                  said.end());
        step(59);
        EXPECT_EQ(sentCount("loadAdMobInterstitial"), 0);
        step(1);
        EXPECT_EQ(sentCount("loadAdMobInterstitial"), 1);
        // 60 frames have passed, and 125 more make 185, one short of the close at 186.
        step(125);
        EXPECT_TRUE(overlayUp());
        step(1);
        EXPECT_FALSE(overlayUp()) << "closed 6.2 s after it appeared";
        EXPECT_FALSE(eng::SettingsStore::instance().getBool("isOnLoading", true));
        JavaSide::configure(javaDef());
        javaNeverCloses();
        events_.clear();
    }
}

TEST_F(AdPlumbingTest, LeavingTheScreenWhileTheOverlayIsUpEndsItsLoadingState) {
    javaNeverCloses();
    setTiming(2, 5, 1);
    screen_->loadInterAd(screen_, nullptr);
    // One second in, the overlay is up and its show step at 2 s has not run yet.
    step(30);
    ASSERT_TRUE(eng::SettingsStore::instance().getBool("isOnLoading", false));
    // No frame is stepped before the check, so the flag has to fall inside replaceScene itself,
    // through the screen's onExit, and not at the end of the half-second transition.
    eng::Director::instance().replaceScene(eng::Scene::create(), 0.5f);
    EXPECT_FALSE(eng::SettingsStore::instance().getBool("isOnLoading", true));
}

TEST_F(AdPlumbingTest, CloseDuringTheFillClosesAtOnceAndShowsTheBannerOnlyWhenItsHeightIsKnown) {
    for (const bool heightKnown : {false, true}) {
        SCOPED_TRACE(heightKnown);
        // Despite its name, the "scaleY" setting is a flag that says whether the banner's height
        // is known. The height in pixels is kept in "adData".
        eng::SettingsStore::instance().setBool("scaleY", heightKnown);
        eng::SettingsStore::instance().setInt("adData", 100);
        JavaSide::configure(javaDef());  // closes 3 s after showing: 5 s, mid-fill
        setTiming(2, 5, 1);
        screen_->loadInterAd(screen_, nullptr);
        int frames = 0;
        // Waits for the second text from the Java side, which the next check expects to be the
        // close. The limit of 186 frames ends the loop at the moment the overlay would have closed
        // by itself.
        while (bridgeTexts("in").size() < 2 && frames < 186) {
            step(1);
            ++frames;
        }
        ASSERT_EQ(bridgeTexts("in").back(), R"({"calling_method_name":"onCloseReturn"})");
        EXPECT_LT(frames, 180) << "the answer comes while the bar fills";
        // The answer has arrived but is acted on in the following frame, so the overlay is still
        // up here and gone one step later.
        EXPECT_TRUE(overlayUp());
        step(1);
        EXPECT_FALSE(overlayUp());
        EXPECT_FALSE(eng::SettingsStore::instance().getBool("isOnLoading", true));
        EXPECT_EQ(sentCount("showAd"), heightKnown ? 1 : 0);
        // 100 banner pixels on a screen 1000 high leave a scale of 1 - 100/1000 = 0.9. With the
        // height unknown the layer is left alone.
        EXPECT_FLOAT_EQ(screen_->scaleY(), heightKnown ? 0.9f : 1.0f);
        // The close came near frame 150, so 90 more frames go well past 180, where the bar would
        // have filled. An end step that was still pending would send a second "showAd".
        step(90);
        EXPECT_EQ(sentCount("showAd"), heightKnown ? 1 : 0) << "the cancelled end step stays";
        screen_->setScaleY(1.0f);
        events_.clear();
    }
}

TEST_F(AdPlumbingTest, LateCloseAfterTheOverlayWentIsHarmless) {
    setTiming(3, 5, 1);
    screen_->loadInterAd(screen_, nullptr);
    // The weak reference is taken while the bar is alive, so it can show afterwards that the node
    // was freed and not merely detached.
    eng::WeakRef<eng::ProgressTimer> bar(screen_->bar());
    step(20);
    ASSERT_FALSE(overlayUp());
    EXPECT_TRUE(bar.expired());
    EXPECT_EQ(screen_->bar(), nullptr) << "the screen knows its overlay is gone";
    EXPECT_EQ(screen_->overlay(), nullptr);
    // The finished overlay has already cleared this flag. It is set again by hand so that the late
    // answer has something visible to clear.
    eng::SettingsStore::instance().setBool("isOnLoading", true);
    eng::SettingsStore::instance().setBool("scaleY", true);
    eng::SettingsStore::instance().setInt("adData", 100);
    // Closing the overlay sent a "showAd" of its own, so the count has to restart before the late
    // answer is delivered.
    events_.clear();
    JavaSide::deliverText(R"({"calling_method_name":"onCloseReturn"})");
    step(2);
    EXPECT_FALSE(eng::SettingsStore::instance().getBool("isOnLoading", true));
    EXPECT_EQ(sentCount("showAd"), 1) << "the squeeze still applies";
    EXPECT_FLOAT_EQ(screen_->scaleY(), 0.9f);
    EXPECT_NE(std::find(logLines().begin(), logLines().end(), "i am called onCloseReturn"),
              logLines().end());
}

TEST_F(AdPlumbingTest, NothingHappensWithoutHeightOrPermission) {
    // 0.7 is neither the unscaled 1 nor the result of a squeeze in these tests, so any write to
    // the scale would show. Both settings are absent in the fresh folder and read as false.
    screen_->setScaleY(0.7f);
    screen_->setSceneScale(screen_);
    EXPECT_TRUE(bridgeTexts("out").empty());
    EXPECT_FLOAT_EQ(screen_->scaleY(), 0.7f);
    EXPECT_TRUE(NDKHelper::selectorList.empty());
}

TEST_F(AdPlumbingTest, BannerIsRequestedWhileItsHeightIsUnknownEvenWithoutPermission) {
    // loadBannerAd looks only at whether the height is known, unlike setSceneScale, which also
    // needs "bannerAllowed" before it requests a banner.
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
    // These frames let the Java side's answer arrive. It stores the fixture's height of 50 and
    // marks it as known, but does not show the banner.
    step(20);
    EXPECT_TRUE(eng::SettingsStore::instance().getBool("scaleY", false));
    EXPECT_EQ(eng::SettingsStore::instance().getInt("adData", 0), 50);
    EXPECT_FALSE(JavaSide::isBannerVisible());
    // With the height known, the same call now takes the other branch: it sends "showAd" and
    // squeezes the layer to 1 - 50/1000 = 0.95.
    screen_->loadBannerAd(screen_);
    EXPECT_TRUE(JavaSide::isBannerVisible());
    EXPECT_FLOAT_EQ(screen_->scaleY(), 0.95f);
    EXPECT_FLOAT_EQ(screen_->scaleX(), 1.0f);
    EXPECT_EQ(screen_->anchorPoint(), eng::Vec2(0.0f, 0.0f));
}

TEST_F(AdPlumbingTest, OverlayLayoutAndTheUndoneSqueeze) {
    // Starts from a squeezed screen, because the overlay has to set the scale back to 1 before it
    // covers the screen.
    screen_->setScaleY(0.9f);
    screen_->loadInterAd(screen_, nullptr);
    EXPECT_FLOAT_EQ(screen_->scaleY(), 1.0f);
    EXPECT_FLOAT_EQ(screen_->barPosition().x, 480.0f);
    // On a design area 640 high, 102.4 is 16 percent of the height and the 403.2 below is 63
    // percent.
    EXPECT_FLOAT_EQ(screen_->barPosition().y, 102.4f);
    EXPECT_FLOAT_EQ(screen_->textPosition().y, 403.2f);
    ASSERT_NE(screen_->overlay(), nullptr);
    EXPECT_EQ(screen_->overlay()->pictureName(), "Adloading/bg.png");
    EXPECT_FLOAT_EQ(screen_->overlay()->children()[0]->rotation(), 0.0f);
    const eng::Size text = screen_->textBackground()->contentSize();
    // Both places are measured from the middle of the text background. For a height of 100, the
    // pub picture sits at 50 + 25.7 = 75.7 and the title at 50 - 3.7 = 46.3. The sum is made in
    // double and rounded to float once.
    EXPECT_EQ(screen_->pubPosition(),
              eng::Vec2(text.width * 0.5f,
                        static_cast<float>(text.height * 0.5f + text.height * 25.7 / 100.0)));
    EXPECT_EQ(screen_->titlePosition(),
              eng::Vec2(text.width * 0.5f,
                        static_cast<float>(text.height * 0.5f - text.height * 3.7 / 100.0)));
}

TEST_F(AdPlumbingTest, PortraitTurnsTheSecondPicture) {
    // The orientation is chosen while the overlay is built, so the design size has to change
    // before loadInterAd.
    eng::Director::instance().view()->setDesignResolution({640, 960},
                                                          eng::ResolutionPolicy::ExactFit);
    screen_->loadInterAd(screen_, nullptr);
    ASSERT_NE(screen_->overlay(), nullptr);
    // The second picture has z-order 1, below the 2 and 3 of the root's other parts, so it is the
    // first child.
    eng::Node* second = screen_->overlay()->children()[0];
    EXPECT_EQ(second->localZOrder(), 1);
    EXPECT_FLOAT_EQ(second->rotation(), 90.0f);
}

TEST_F(AdPlumbingTest, EveryOverlayPartHasItsPictureParentZOrderAndPosition) {
    screen_->loadInterAd(screen_, nullptr);
    eng::Sprite* root = screen_->overlay();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent(), screen_);
    EXPECT_EQ(root->localZOrder(), 9);
    EXPECT_EQ(root->position(), eng::Vec2(0, 0));
    EXPECT_EQ(root->anchorPoint(), eng::Vec2(0, 0));

    eng::Sprite* second = dynamic_cast<eng::Sprite*>(root->children()[0]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pictureName(), "Adloading/bg.png");
    EXPECT_EQ(second->position(), eng::Vec2(480, 320));

    struct Part {
        const char* what;
        eng::Sprite* sprite;
        eng::Node* parent;
        int zOrder;
        const char* picture;
        eng::Vec2 position;
    };
    eng::Sprite* text = screen_->textBackground();
    // The pub picture and the title are children of the text background, so their positions are in
    // its coordinates and not in the screen's. The strip lies at z-order 3, above the bar at the
    // same position.
    const Part parts[] = {
        {"text background", text, root, 2, "Adloading/textBg.png", screen_->textPosition()},
        {"pub", screen_->pub(), text, 2, "Adloading/pub.png", screen_->pubPosition()},
        {"title", screen_->title(), text, 2, "Adloading/title.png", screen_->titlePosition()},
        {"strip", screen_->strip(), root, 3, "Adloading/strip.png", screen_->barPosition()},
    };
    for (const Part& part : parts) {
        SCOPED_TRACE(part.what);
        // A missing part ends the test here, before the lines below use its pointer.
        ASSERT_NE(part.sprite, nullptr);
        EXPECT_EQ(part.sprite->parent(), part.parent);
        EXPECT_EQ(part.sprite->localZOrder(), part.zOrder);
        EXPECT_EQ(part.sprite->pictureName(), part.picture);
        EXPECT_EQ(part.sprite->position(), part.position);
    }
    EXPECT_EQ(screen_->textPosition(), eng::Vec2(480, 403.2f));

    eng::ProgressTimer* bar = screen_->bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parent(), root);
    EXPECT_EQ(bar->localZOrder(), 2);
    EXPECT_EQ(bar->sprite()->pictureName(), "Adloading/bar.png");
    EXPECT_EQ(bar->type(), eng::ProgressType::Bar);
    EXPECT_EQ(bar->barChangeRate(), eng::Vec2(1, 0));
    EXPECT_EQ(bar->midpoint(), eng::Vec2(0, 0.5f));
    EXPECT_EQ(bar->position(), screen_->barPosition());
    // No frame has been stepped since the overlay was built, so the fill has not moved yet.
    EXPECT_FLOAT_EQ(bar->percentage(), 0.0f);

    eng::ParticleSystem* particles = screen_->particles();
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->parent(), root);
    EXPECT_EQ(particles->localZOrder(), 2);
    EXPECT_EQ(particles->fileName(), "Adloading/title.plist");
    EXPECT_EQ(particles->position(), text->position());
    EXPECT_TRUE(particles->isActive());
    EXPECT_TRUE(events_.named("missing").empty()) << "every part's file is in the asset tree";
}

TEST_F(AdPlumbingTest, TitleBobsUpAndDownAndSwaysSideways) {
    // A useCase of 0 runs as 2. The 126 frames stepped below end before the Java side's close at
    // about 5 s and the overlay's own at frame 186, so the title is there throughout.
    setTiming(0, 5, 1);  // no timing: the overlay stays while the title moves
    screen_->loadInterAd(screen_, nullptr);
    // titlePosition_ keeps the resting place while the sprite moves around it, which makes it the
    // reference for each check.
    const eng::Vec2 rest = screen_->titlePosition();
    step(30);  // 1 s: up by 10, and 1/2.1 of the way right by 5
    EXPECT_NEAR(screen_->title()->position().y, rest.y + 10.0f, 1e-3);
    EXPECT_NEAR(screen_->title()->position().x, rest.x + 5.0f / 2.1f, 1e-3);
    step(30);  // 2 s: back down
    EXPECT_NEAR(screen_->title()->position().y, rest.y, 1e-3);
    step(66);  // 4.2 s: two full sways and two full bobs (plus 0.2 s of the next bob)
    EXPECT_NEAR(screen_->title()->position().x, rest.x, 1e-3);
    EXPECT_NEAR(screen_->title()->position().y, rest.y + 2.0f, 1e-3);
}

TEST_F(AdPlumbingTest, TheOverlayAnswersAndItsSqueezeStepLogs) {
    javaNeverCloses();
    setTiming(2, 5, 1);
    screen_->loadInterAd(screen_, nullptr);
    ASSERT_EQ(NDKHelper::selectorList.size(), 1u);
    EXPECT_EQ(NDKHelper::selectorList[0].getGroup(), "AdSelectors");
    EXPECT_EQ(NDKHelper::selectorList[0].getName(), "returnFromAD");
    EXPECT_EQ(NDKHelper::selectorList[0].getTarget(), screen_);
    // Clears the lines from building the overlay, so the comparison below can ask for exactly one
    // log line.
    events_.clear();
    JavaSide::deliverText(R"({"calling_method_name":"returnFromAD"})");
    step(1);
    EXPECT_EQ(logLines(), std::vector<std::string>{"i am called returnFromAD"});
    EXPECT_TRUE(overlayUp()) << "returnFromAD does nothing else";

    // One frame has already passed, so this reaches frame 60, the show step. The list still holds
    // one selector, which proves that the old one was removed and not just joined by another.
    step(59);  // the show step replaces "returnFromAD" by "onCloseReturn"
    ASSERT_EQ(NDKHelper::selectorList.size(), 1u);
    EXPECT_EQ(NDKHelper::selectorList[0].getName(), "onCloseReturn");
    EXPECT_EQ(NDKHelper::selectorList[0].getTarget(), screen_);
    // This reaches frame 180, where the bar is full and the squeeze step logs its line.
    step(120);
    const std::vector<std::string> lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "i am back form hell"), lines.end());

    screen_->removeAllChildren();
    setTiming(3, 5, 1);
    screen_->loadInterAd(screen_, nullptr);
    step(12);
    const std::vector<std::string> schemeThree = logLines();
    EXPECT_NE(std::find(schemeThree.begin(), schemeThree.end(), "i am back form another hell"),
              schemeThree.end());
}

TEST_F(AdPlumbingTest, SqueezeWhenTheHeightIsKnownShowsTheBannerAndKeepsTheBottomEdge) {
    eng::SettingsStore::instance().setBool("scaleY", true);
    eng::SettingsStore::instance().setInt("adData", 100);
    // A horizontal scale other than 1 shows that the squeeze changes the vertical scale alone.
    screen_->setScaleX(0.8f);
    screen_->setSceneScale(screen_);
    EXPECT_EQ(bridgeTexts("out"), std::vector<std::string>{R"({"calling_method_name":"showAd"})"});
    const std::vector<std::string> expectedLog = {
        "ad size form java 100.000000", "device scene height 1000", "scale of scene 0.900000"};
    EXPECT_EQ(logLines(), expectedLog);
    EXPECT_FLOAT_EQ(screen_->scaleY(), 0.9f);
    EXPECT_FLOAT_EQ(screen_->scaleX(), 0.8f) << "the horizontal scale is not changed";
    // With the anchor in the lower left corner the layer shrinks towards its bottom edge, which
    // leaves the free strip at the top.
    EXPECT_EQ(screen_->anchorPoint(), eng::Vec2(0, 0));
}

TEST_F(AdPlumbingTest, SqueezeRequestsABannerWhenAllowedWhileTheHeightIsUnknown) {
    eng::SettingsStore::instance().setBool("bannerAllowed", true);
    // The height is unknown but a banner is allowed, so setSceneScale only sends the request. The
    // scale stays at 1 until a later call finds the height.
    screen_->setSceneScale(screen_);
    EXPECT_EQ(sentCount("loadAdMobBanner"), 1);
    ASSERT_EQ(NDKHelper::selectorList.size(), 1u);
    EXPECT_EQ(NDKHelper::selectorList[0].getGroup(), "bannerSel");
    EXPECT_FLOAT_EQ(screen_->scaleY(), 1.0f);
    EXPECT_EQ(screen_->bannerLayer(), screen_);
}

}  // namespace
