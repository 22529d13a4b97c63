// The exit dialog on the back key, with the real Java side answering the banner messages and a
// local promotion server answering the dialog's own request.

#include "promo/exitMenu.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "bridge/JavaSide.h"
#include "bridge/NDKHelper.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/http_client.h"
#include "eng/menu.h"
#include "eng/platform.h"
#include "eng/scene.h"
#include "eng/settings_store.h"
#include "eng/sprite.h"
#include "eng/texture_cache.h"
#include "engine/test_pictures.h"
#include "net/network_steps.h"
#include "promo/Promotion.h"
#include "promo/PromotionServer.h"
#include "promo_server.h"
#include "settings/SettingsKeys.h"
#include "support/generated_assets.h"
#include "support/java_stage.h"

namespace {

// gtest sets this up once before the first test. A fatal failure here keeps the tests from
// running, so a Java side that did not start is reported once and not by each test.
class JavaEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(testing_support::javaSideStarted()) << "no Java side"; }
};

// The registration has to happen before the tests are run, and initialising a global does that
// without a main function of its own. gtest takes ownership of the environment, so it must not be
// deleted here.
[[maybe_unused]] ::testing::Environment* const g_javaEnvironment =
    ::testing::AddGlobalTestEnvironment(new JavaEnvironment);

const std::string kSample =
    (std::filesystem::path(__FILE__).parent_path() / "../../tools/promo_server/sample").string();
constexpr int kScreenHeight = 1000;
constexpr int kBannerHeight = 50;
// The scale of the layer when room is left for the banner: 1 - 50 / 1000 = 0.95. It follows from
// the view height and the banner height that SetUp uses.
constexpr float kSqueezed = 1.0f - float(kBannerHeight) / float(kScreenHeight);
// The timeline's 30 frames of "exitIn" and of "exitOut" take 0.5 s.
constexpr double kSlideSeconds = 0.5;

// Puts a dialog on a bare scene with a known view, a running local server and the Java side, then
// lets tests press back, touch buttons and step time by hand. What the dialog did is read from its
// own state and from the recorded events.
class ExitDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("quillmarr-exit-" + std::to_string(getpid()) + "-" + info->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "served");
        std::filesystem::copy(kSample, folder_ / "served",
                              std::filesystem::copy_options::recursive);

        eng::Director::reset();
        eng::FileUtils::reset();
        testing_support::useGeneratedAssets();
        eng::FileUtils::instance().setWritablePath((folder_ / "data").string());
        // The store is read again after the writable path has moved to this test's folder, so
        // values held from an earlier test do not carry over into the defaults written next.
        eng::SettingsStore::instance().reloadFromDisk();
        settings::writeLaunchDefaults();
        settings::writePromotionDefaults();
        // The banner's height is known, so closing the dialog squeezes the layer again.
        settings::scaleY.write(true);
        settings::adData.write(kBannerHeight);
        // Either of these flags keeps the banner hidden when the dialog closes, so they start out
        // false and the tests about them raise them.
        settings::isOnMain.write(false);
        settings::isOnLoading.write(false);

        eng::Director& director = eng::Director::instance();
        director.setView(std::make_unique<eng::View>("test", eng::Size(960, kScreenHeight)));
        // At 30 frames a second the 0.5 s of a slide are 15 frames, which the tests that count
        // frames rely on.
        director.setAnimationInterval(1.0 / 30.0);
        scene_ = eng::Scene::create();
        layer_ = eng::Layer::create();
        scene_->addChild(layer_);
        director.runWithScene(scene_);

        // The list of message handlers is shared by the process, so entries from an earlier test
        // are dropped before a new dialog is built.
        NDKHelper::selectorList.clear();
        JavaSideDef def;
        def.placeholderAds = true;
        // Has to agree with the height stored in "adData" above, from which the expected squeeze
        // is worked out.
        def.bannerHeightPixels = kBannerHeight;
        def.writableFolder = (folder_ / "data").string();
        JavaSide::configure(def);

        server_ = std::make_unique<qmtools::PromoServer>((folder_ / "served").string());
        ASSERT_TRUE(server_->start());
        promo::setServer(server_->address());
        eng::clearOpenedURLs();
        // The fixed seed makes the sequence of icon rows repeatable; two tests need a certain row
        // to turn up within eight openings.
        eng::seedRandom(7);
    }

    // The objects that use the folder and the server go first, and the folder is removed last. The
    // server address is put back because it is shared by the process.
    void TearDown() override {
        Promotion::destroyInstance();
        eng::HttpClient::destroyInstance();
        NDKHelper::selectorList.clear();
        eng::Director::reset();
        server_.reset();
        promo::setServer(promo::kDefaultServer);
        eng::FileUtils::reset();
        std::filesystem::remove_all(folder_);
    }

    // The exit picture arrived and the exit rules name these four apps.
    void pictureArrived(const std::string& ids = "a.one,b.two,c.three,d.four") {
        const std::string picture = (folder_ / "data" / "exitImage.png").string();
        // copy_file without options fails when the target exists, so a test that calls this more
        // than once has to remove the picture in between.
        std::filesystem::copy_file(folder_ / "served/tavvik_extra/universal/exit_apps.png",
                                   picture);
        settings::exitImagePath.write(picture);
        settings::downloadExitImageComplete.write(true);
        settings::rulesExitMetaResponce.write("<ids>" + ids + "</ids><img>u</img>");
    }

    // Settling delivers the server's answer, so the layout exists when this returns. The events
    // are cleared afterwards, so a test sees nothing of the building. The layer holds the dialog;
    // the returned pointer does not own it.
    exitMenu* addDialog() {
        exitMenu* dialog = exitMenu::createExitMenu(nullptr, layer_);
        layer_->addChild(dialog, 100);
        net_testing::settle();
        events_.clear();
        return dialog;
    }

    // A queued key is handed out during a frame, so the step is part of the press.
    void back() {
        eng::Director::instance().eventDispatcher().queueKey(eng::kKeyBack);
        eng::Director::instance().stepFrame();
    }
    void slide() { eng::Director::instance().stepSeconds(kSlideSeconds); }

    // Touches the middle of `button` (a child of the dialog's "text").
    void touch(exitMenu* dialog, eng::Node* button) {
        // The box is in the coordinates of the "text" node, so its middle is converted to world
        // space. It is taken at the moment of the touch, so a button that is sliding is still hit.
        // The button must not be null.
        const eng::Rect box = button->boundingBox();
        eng::Touch finger(1, dialog->textNode()->convertToWorldSpace(box.center()));
        // The buttons act at the start of a touch even though the dialog returns false; no end of
        // the touch has to be sent.
        EXPECT_FALSE(dialog->onTouchBegan(&finger)) << "the dialog never claims a touch";
    }
    // Gives null when the layout has no such child, which the tests use to tell the promotion
    // layout from the default one.
    eng::Node* button(exitMenu* dialog, const char* name) {
        return dialog->textNode()->childByName(name);
    }

    // Lists the messages sent to Java by method name, in order: one holding
    // "calling_method_name":"showAd" gives showAd. A message without that key is listed as its
    // whole JSON, so it shows up in a failed comparison instead of vanishing.
    std::vector<std::string> sent() const {
        std::vector<std::string> names;
        for (const eng::Event& e : events_.named("bridge")) {
            if (e.text("dir") != "out")
                continue;
            const std::string json = e.text("json");
            const std::string key = "\"calling_method_name\":\"";
            const size_t at = json.find(key);
            // When the key is missing this sum wraps around, which does no harm because the value
            // is then not used.
            const size_t from = at + key.size();
            names.push_back(
                at == std::string::npos ? json : json.substr(from, json.find('"', from) - from));
        }
        return names;
    }
    std::vector<std::string> animations() const {
        std::vector<std::string> names;
        for (const eng::Event& e : events_.named("anim")) {
            if (!e.text("name").empty())
                names.push_back(e.text("name"));
        }
        return names;
    }

    std::filesystem::path folder_;
    eng::Scene* scene_ = nullptr;
    eng::Layer* layer_ = nullptr;
    // Held by pointer because the folder it serves is known only once SetUp has run.
    std::unique_ptr<qmtools::PromoServer> server_;
    // Records from before SetUp, so a test that builds its dialog by hand clears it first if it
    // compares messages.
    eng::EventRecorder events_;
};

TEST_F(ExitDialogTest, BackBackSlidesTheDialogInAndOut) {
    exitMenu* dialog = addDialog();
    ASSERT_NE(dialog->textNode(), nullptr);
    EXPECT_FALSE(dialog->isPromotion());
    EXPECT_FALSE(dialog->isOpen());

    back();
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_EQ(animations(), std::vector<std::string>{"exitIn"});
    // Opening hides the banner and gives the layer its full height back; closing does the reverse.
    EXPECT_EQ(sent(), std::vector<std::string>{"hideAd"});
    EXPECT_EQ(layer_->scaleY(), 1.0f);
    EXPECT_FALSE(settings::touchState.read()) << "the scene below takes no touches";
    slide();

    events_.clear();
    back();
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(animations(), std::vector<std::string>{"exitOut"});
    const std::vector<std::string> closing = sent();
    // Stops the test on an empty list, as front would be undefined there.
    ASSERT_FALSE(closing.empty());
    EXPECT_EQ(closing.front(), "showAd");
    EXPECT_EQ(std::count(closing.begin(), closing.end(), "hideAd"), 0);
    EXPECT_FLOAT_EQ(layer_->scaleY(), kSqueezed);
    EXPECT_FALSE(settings::touchState.read());
    // The wait takes its first step on the frame after the closing one: 15 frames later.
    eng::Director::instance().stepFrames(14);
    // 14 frames are 14/30 = 0.47 s, just short of the wait; the next one makes 0.5 s.
    EXPECT_FALSE(settings::touchState.read());
    eng::Director::instance().stepFrames(1);
    EXPECT_TRUE(settings::touchState.read()) << "the gate opens again 0.5 s after closing";
}

// With the picture stored, the dialog has no layout until its request is answered. The early back
// press is used up by its frame and not kept: after the answer and an unrelated key the dialog is
// still closed. The alternative back key opens it just like the usual one.
TEST_F(ExitDialogTest, OtherKeysAndBackBeforeALayoutDoNothing) {
    pictureArrived();
    exitMenu* dialog = exitMenu::createExitMenu(nullptr, layer_);
    layer_->addChild(dialog, 100);
    back();
    EXPECT_FALSE(dialog->isOpen()) << "the promotion layout waits for the server's answer";
    net_testing::settle();
    eng::Director::instance().eventDispatcher().queueKey(5);
    eng::Director::instance().stepFrame();
    EXPECT_FALSE(dialog->isOpen());
    eng::Director::instance().eventDispatcher().queueKey(eng::kKeyBackAlternative);
    eng::Director::instance().stepFrame();
    EXPECT_TRUE(dialog->isOpen());
}

TEST_F(ExitDialogTest, BackWhileTheOverlayIsUpKeepsTheBannerHiddenAfterClosing) {
    addDialog();
    back();
    // The flag goes up while the dialog is open, so it is the closing that has to take it into
    // account: its last message hides the banner again and the layer keeps its full height.
    settings::isOnLoading.write(true);
    slide();
    events_.clear();
    back();
    EXPECT_EQ(sent().back(), "hideAd");
    EXPECT_EQ(layer_->scaleY(), 1.0f);
}

TEST_F(ExitDialogTest, PromotionVariantOnlyWithThePictureAndA200Answer) {
    struct Case {
        const char* what;
        bool picture;
        qmtools::PromoFault fault;
        bool promotion;
    };
    const Case cases[] = {
        {"picture and 200", true, qmtools::PromoFault::None, true},
        {"no picture", false, qmtools::PromoFault::None, false},
        {"picture, server answers 404", true, qmtools::PromoFault::NotFound, false},
        {"picture, server answers 500", true, qmtools::PromoFault::ServerError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file of the preceding case has to go, both for the case without a picture and
        // because pictureArrived cannot copy over it.
        std::filesystem::remove(folder_ / "data" / "exitImage.png");
        settings::writePromotionDefaults();
        if (c.picture)
            pictureArrived();
        // The fault is limited to the exit rules the dialog asks for, so the main rules are
        // answered normally.
        server_->setFault(c.fault, "back_exit.xml");
        exitMenu* dialog = addDialog();
        ASSERT_NE(dialog->textNode(), nullptr);
        EXPECT_EQ(dialog->isPromotion(), c.promotion);
        EXPECT_EQ(button(dialog, "exitAd_0") != nullptr, c.promotion);
        // Taken off the layer so that the next case's dialog is the one that answers to it.
        dialog->removeFromParent();
        Promotion::destroyInstance();
    }
}

// A picture flagged complete that cannot be shown (no PNG, gone, too large to draw) counts as
// not arrived: the default dialog, as for a picture that never came.
TEST_F(ExitDialogTest, AnExitPictureThatCannotBeShownGivesTheDefaultDialog) {
    const std::string picture = (folder_ / "data" / "exitImage.png").string();
    // Each step damages the file after it has been flagged as complete: HTML in place of a PNG, no
    // file, and a PNG of 20000 by 20000 pixels.
    const std::vector<std::function<void()>> spoil = {
        [&] { std::ofstream(picture, std::ios::trunc) << "<html>no picture</html>"; },
        [&] { std::filesystem::remove(picture); },
        [&] { ASSERT_TRUE(testing_support::writeBlankBitmapPng(picture, 20000, 20000)); },
    };
    for (size_t i = 0; i < spoil.size(); ++i) {
        SCOPED_TRACE(i);
        std::filesystem::remove(picture);
        // All rounds use the same path, so a texture cached under it could stand in for the
        // damaged file.
        eng::TextureCache::instance().removeAll();
        pictureArrived();
        // An assertion inside the lambda leaves the lambda alone, not the test.
        spoil[i]();
        exitMenu* dialog = exitMenu::createExitMenu(nullptr, layer_);
        layer_->addChild(dialog, 100);
        // Checked before settling: the default layout is built at once and does not wait for the
        // server.
        ASSERT_NE(dialog->textNode(), nullptr);
        EXPECT_FALSE(dialog->isPromotion());
        EXPECT_EQ(button(dialog, "exitAd_0"), nullptr);
        net_testing::settle();
        back();
        EXPECT_TRUE(dialog->isOpen());
        dialog->removeFromParent();
        Promotion::destroyInstance();
    }
}

// The ids come from the stored rules, not from the server's answer, whose sample names other apps.
// Both icons are cut from one picture, and the row picks the cut and the ids together: in row 1
// the second icon is the rectangle at (200, 200) and opens d.four.
TEST_F(ExitDialogTest, StoreLinkMatchesTheIconRowShown) {
    pictureArrived();
    exitMenu* dialog = addDialog();
    ASSERT_TRUE(dialog->isPromotion());
    auto* first = dynamic_cast<eng::Sprite*>(button(dialog, "exitAd_0"));
    auto* second = dynamic_cast<eng::Sprite*>(button(dialog, "exitAd_1"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->pictureName(), settings::exitImagePath.read());
    EXPECT_EQ(second->pictureName(), settings::exitImagePath.read());
    const char* ids[2][2] = {{"a.one", "b.two"}, {"c.three", "d.four"}};
    bool rowsSeen[2] = {false, false};
    for (int opening = 0; opening < 8; ++opening) {
        back();
        EXPECT_TRUE(dialog->isOpen()) << "one back press is seen once";
        slide();
        const int row = dialog->iconRow();
        rowsSeen[row] = true;
        EXPECT_EQ(first->textureRect(), eng::Rect(0, 200.0f * row, 200, 200));
        EXPECT_EQ(second->textureRect(), eng::Rect(200, 200.0f * row, 200, 200));
        // Alternates between the icons so that both columns are tried while the rows change at
        // random.
        eng::Node* app = opening % 2 == 0 ? first : second;
        eng::clearOpenedURLs();
        touch(dialog, app);
        EXPECT_FALSE(dialog->isOpen());
        EXPECT_TRUE(eng::openedURLs().empty()) << "the app's page opens on the next frame";
        eng::Director::instance().stepFrame();
        EXPECT_EQ(eng::openedURLs(), std::vector<std::string>{"market://details?id=" +
                                                              std::string(ids[row][opening % 2])});
        slide();
    }
    EXPECT_TRUE(rowsSeen[0] && rowsSeen[1]) << "both rows show over eight openings";

    back();
    slide();
    eng::clearOpenedURLs();
    touch(dialog, button(dialog, "rateus"));
    // Unlike an app icon, this button opens its page during the touch, so no frame is stepped
    // before the check.
    EXPECT_EQ(eng::openedURLs(),
              std::vector<std::string>{"market://details?id=net.tavvik.Quillmarr"});
}

// The first id contains "&" and "=", the second a blank. Both belong to the top row, so the test
// has to get that row before it touches an icon.
TEST_F(ExitDialogTest, AnInvalidStoreIdOpensNothing) {
    pictureArrived("x&y=1,bad id,c,d");
    exitMenu* dialog = addDialog();
    ASSERT_TRUE(dialog->isPromotion());
    // Each app closes the dialog, so it is opened on the top row for each.
    for (const char* app : {"exitAd_0", "exitAd_1"}) {
        // If the bottom row shows, the dialog is closed and opened again, up to eight times; the
        // assertion after the loop catches a run without the top row.
        for (int opening = 0; opening < 8; ++opening) {
            back();
            slide();
            if (dialog->iconRow() == 0)
                break;
            back();
            slide();
        }
        ASSERT_EQ(dialog->iconRow(), 0);
        touch(dialog, button(dialog, app));
        // An app's page opens on the frame after the touch, so without this step the empty list of
        // opened pages would prove nothing.
        eng::Director::instance().stepFrame();
        slide();
    }
    EXPECT_TRUE(eng::openedURLs().empty());
    int refusals = 0;
    for (const eng::Event& e : events_.named("log")) {
        // The comparison counts as 1 or 0. The events have not been cleared since the dialog was
        // added, so both refusals are counted together.
        refusals += e.text("text").find("store link not opened") != std::string::npos;
    }
    EXPECT_EQ(refusals, 2);
}

TEST_F(ExitDialogTest, YesEndsTheApplicationAtOnceWithStatusZero) {
    exitMenu* dialog = addDialog();
    back();
    slide();
    events_.clear();
    // No frame is stepped after the touch, so the end has to be requested within it.
    touch(dialog, button(dialog, "yes"));
    EXPECT_TRUE(eng::Director::instance().hasEnded());
    EXPECT_EQ(eng::Director::instance().exitStatus(), 0);
    EXPECT_TRUE(animations().empty()) << "no closing animation";
}

// A closed dialog's buttons can still be on screen: while it slides out, or under a banner tall
// enough to push its rest position into view. None of them may act then.
TEST_F(ExitDialogTest, ButtonsOfAClosedDialogDoNothing) {
    exitMenu* dialog = addDialog();
    // The events are cleared on each call, so the openings and closings in between do not count;
    // what is left would come from the two touches.
    const auto touchEveryButton = [&] {
        events_.clear();
        touch(dialog, button(dialog, "no"));
        touch(dialog, button(dialog, "yes"));
        EXPECT_FALSE(eng::Director::instance().hasEnded());
        EXPECT_TRUE(animations().empty());
        EXPECT_TRUE(sent().empty());
    };
    touchEveryButton();  // never opened

    back();
    slide();
    back();
    // 7 frames are 0.23 s of the 0.5 s slide, so the buttons are still moving while the dialog
    // already counts as closed.
    eng::Director::instance().stepFrames(7);  // a quarter of the way out
    ASSERT_FALSE(dialog->isOpen());
    touchEveryButton();
}

TEST_F(ExitDialogTest, AnswerForADialogThatIsGoneIsDropped) {
    pictureArrived();
    exitMenu* dialog = exitMenu::createExitMenu(nullptr, layer_);
    layer_->addChild(dialog, 100);
    eng::WeakRef<exitMenu> watch(dialog);
    dialog->removeFromParent();
    // Removing the dialog drops the layer's hold on it, and draining the pool drops the one left
    // from its creation. From here on the plain pointer must not be used. No frame has been
    // stepped yet, so the answers are still to be delivered to a dialog that no longer exists.
    eng::AutoreleasePool::drain();
    ASSERT_TRUE(watch.expired());
    events_.clear();
    net_testing::settle();
    EXPECT_EQ(events_.named("http").size(), 2u) << "the dialog's request and the main rules";
    back();  // its key listener left with it
    EXPECT_TRUE(events_.named("anim").empty()) << "no layout was built for the dialog";
    EXPECT_TRUE(events_.named("missing").empty());
}

// Without a stored picture the default layout is built during creation, so the messages and the
// squeeze can be checked before any frame.
TEST_F(ExitDialogTest, BuildingShowsTheBannerAndSqueezesTheLayer) {
    events_.clear();
    exitMenu* dialog = exitMenu::createExitMenu(nullptr, layer_);
    layer_->addChild(dialog, 100);
    EXPECT_EQ(sent(), (std::vector<std::string>{"showAd", "showAd"}))
        << "its own showAd, then the squeeze's";
    EXPECT_FLOAT_EQ(layer_->scaleY(), kSqueezed);
    EXPECT_FALSE(dialog->isOpen());
}

TEST_F(ExitDialogTest, OnTheMainMenuTheBannerStaysHiddenWhenBuiltAndAfterClosing) {
    // Has to be set before the dialog is created, because the building already looks at it: the
    // same two messages go out as usual, followed by one that hides the banner.
    settings::isOnMain.write(true);
    events_.clear();
    exitMenu* dialog = exitMenu::createExitMenu(nullptr, layer_);
    layer_->addChild(dialog, 100);
    EXPECT_EQ(sent(), (std::vector<std::string>{"showAd", "showAd", "hideAd"}));
    EXPECT_EQ(layer_->scaleY(), 1.0f);
    net_testing::settle();
    back();
    slide();
    events_.clear();
    back();
    EXPECT_EQ(sent(), (std::vector<std::string>{"showAd", "showAd", "hideAd"}));
    EXPECT_EQ(layer_->scaleY(), 1.0f);
    // Asks the Java side for its own state, since the order of the messages alone does not show
    // that they took effect.
    EXPECT_FALSE(JavaSide::isBannerVisible());

    events_.clear();
    layer_->addChild(exitMenu::createExitMenu(nullptr, nullptr), 100);
    EXPECT_EQ(sent(), (std::vector<std::string>{"showAd", "showAd", "hideAd"}))
        << "without a layer to squeeze the banner is hidden all the same";
}

// The menu given to the dialog is switched off on opening and on again as soon as it closes,
// whereas "touchState" returns only after the 0.5 s wait. The other tests pass null for the menu,
// which the dialog accepts.
TEST_F(ExitDialogTest, NoClosesTheDialogAndTheMenuIsOffOnlyWhileItIsOpen) {
    eng::Menu* menu = eng::Menu::create();
    layer_->addChild(menu);
    exitMenu* dialog = exitMenu::createExitMenu(menu, layer_);
    layer_->addChild(dialog, 100);
    net_testing::settle();
    EXPECT_TRUE(menu->isEnabled());
    back();
    EXPECT_FALSE(menu->isEnabled());
    slide();
    events_.clear();
    touch(dialog, button(dialog, "no"));
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(animations(), std::vector<std::string>{"exitOut"});
    EXPECT_TRUE(eng::openedURLs().empty());
    EXPECT_FALSE(eng::Director::instance().hasEnded());
    // The touch closed the dialog without stepping a frame, so the 15 frames of this slide cover
    // the whole wait.
    slide();
    EXPECT_TRUE(settings::touchState.read());
}

}  // namespace
