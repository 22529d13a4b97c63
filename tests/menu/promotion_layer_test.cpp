// The main menu's promotion layer on its own, over a plain host layer: what the stored rules and
// pictures bring in, what touches and the back key do, and what the exit dialog opens.

#include <algorithm>
#include <string>
#include <vector>

#include "eng/scene.h"
#include "eng/sprite.h"
#include "eng/timeline.h"
#include "menu/menu_fixture.h"
#include "promo/PrivacyPolicy.h"
#include "promo/Promotion.h"
#include "promo/mainAd.h"

namespace {

using menu_testing::mainRules;

class PromotionLayerTest : public menu_testing::MenuTest {
  protected:
    // A new entry: a fresh scene with a host layer and the promotion layer over it.
    // The layer with rules that show the privacy button, once the button is in; nullptr (and a
    // failure) when it is not.
    mainAd* enterWithPrivacyButton() {
        EXPECT_TRUE(promo::setPrivacyUrl("https://policy.example.org/quillmarr"));
        storeRules(mainRules("on", "off"));
        startServer();
        mainAd* layer = enter();
        settle();
        stepSeconds(1);
        EXPECT_TRUE(layer->privacyButton()->isVisible());
        return layer->privacyButton()->isVisible() ? layer : nullptr;
    }

    // A new entry: a fresh scene with a host layer and the promotion layer over it.
    mainAd* enter() {
        // The scene holds the host and the host holds the layer, so both live as long as the scene
        // does. A test that enters twice has to take the new pointer, because the layer of the
        // first entry belongs to the scene that was replaced.
        eng::Scene* scene = eng::Scene::create();
        host = eng::Layer::create();
        scene->addChild(host);
        mainAd* layer = mainAd::createmainAd(nullptr, host);
        EXPECT_NE(layer, nullptr);
        host->addChild(layer, 30);
        // The first entry of a test finds no running scene and starts one. A later entry replaces
        // the running scene with a transition time of zero, so no transition frames come between
        // the two layers.
        if (director().runningScene() == nullptr) {
            director().runWithScene(scene);
        } else {
            director().replaceScene(scene, 0.0f);
        }
        return layer;
    }

    // The gate stays closed up to the frame before `frames` from now and is open on that frame.
    void expectGateOpensAfter(int frames) {
        stepFrames(frames - 1);
        EXPECT_FALSE(gateOpen()) << "already open on the frame before frame " << frames;
        stepFrames(1);
        EXPECT_TRUE(gateOpen()) << "not yet open on frame " << frames;
    }

    // Compares the whole "node:name" text, such as "mainAd:adIncoming". It looks at everything
    // recorded since SetUp() or the last recorder->clear(), so true means the animation was
    // started at some time, not that the popup is still in.
    bool playedAnim(const std::string& name) const {
        const std::vector<std::string> all = played();
        return std::find(all.begin(), all.end(), name) != all.end();
    }
    // Tells one slide from two where playedAnim() would say true for both. The count starts again
    // after recorder->clear().
    size_t playedCount(const std::string& name) const {
        const std::vector<std::string> all = played();
        return size_t(std::count(all.begin(), all.end(), name));
    }
    std::vector<std::string> urls() const { return eng::openedURLs(); }

    // Not owned. Each enter() points it at the new host layer.
    eng::Layer* host = nullptr;
};

TEST_F(PromotionLayerTest, WithNothingStoredThePrivacyPopupComesInAndBackWalksToTheExitDialog) {
    mainAd* layer = enter();
    EXPECT_FALSE(layer->privacyButton()->isVisible());
    EXPECT_FALSE(layer->adPicture()->isVisible());
    EXPECT_FALSE(layer->newAppsPicture()->isVisible());
    // The popup starts on the third frame: 0.1 s at 30 frames a second is 3 frames, so after two
    // it must not have played and after one more it must.
    stepFrames(2);
    EXPECT_FALSE(playedAnim("mainAd:policyInComing"));
    stepFrames(1);
    EXPECT_TRUE(playedAnim("mainAd:policyInComing"));
    EXPECT_TRUE(settings::isAdShowing.read());
    stepSeconds(1);
    // With no exit picture stored, the dialog built is the default one, "exitMenu".
    ASSERT_NE(layer->exitLayout(), nullptr);
    EXPECT_EQ(layer->exitLayout()->name(), "exitMenu");

    // The first back press belongs to the popup that is in. The exit dialog has to stay closed
    // until a later press.
    back();
    EXPECT_TRUE(playedAnim("mainAd:policyOutGoing"));
    EXPECT_FALSE(layer->privacyButton()->isVisible()) << "the switches keep their start values";
    EXPECT_FALSE(playedAnim("exitMenu:exitIn"));
    stepSeconds(1);

    back();
    EXPECT_TRUE(playedAnim("exitMenu:exitIn"));
    EXPECT_TRUE(layer->isExitOpen());
    EXPECT_FALSE(gateOpen());
    stepSeconds(1);

    // With the dialog open, back closes it. isExitOpen() turns false at once, but the touch gate
    // stays shut for the half second (15 frames) that follows.
    back();
    EXPECT_TRUE(playedAnim("exitMenu:exitOut"));
    EXPECT_FALSE(layer->isExitOpen());
    EXPECT_FALSE(gateOpen());
    stepSeconds(0.5);
    EXPECT_TRUE(gateOpen());
    EXPECT_TRUE(urls().empty());
}

// The back key closes the privacy popup (and opening the exit dialog makes sure it is out) also
// when it has gone already; only a popup that is in slides out, so nothing flashes on screen.
TEST_F(PromotionLayerTest, APrivacyPopupThatIsOutIsNotSlidOutAgain) {
    mainAd* layer = enter();
    stepSeconds(1);
    // The OK button plays the one slide out that this test allows. The count of 1 at the end shows
    // that neither back press added another.
    tap(worldCentre(layer->privacyOk()));
    EXPECT_EQ(playedCount("mainAd:policyOutGoing"), 1u);
    stepSeconds(1);
    back();  // closes the popup that is out already
    EXPECT_FALSE(layer->isExitOpen());
    // The press plays nothing, yet it still shuts the gate as a real close does. The 0.6 s wait is
    // 18 frames, a little more than the 15 the gate stays shut.
    EXPECT_FALSE(gateOpen());
    stepSeconds(0.6);
    EXPECT_TRUE(gateOpen());
    back();
    EXPECT_TRUE(layer->isExitOpen());
    EXPECT_EQ(playedCount("mainAd:policyOutGoing"), 1u);
}

// With only the exit picture in, the promotion exit dialog is built while the privacy popup
// shows, and the second back press still belongs to the popup: only the third opens the dialog.
TEST_F(PromotionLayerTest, TheSecondBackStillClosesThePrivacyPopupWhenTheExitDialogCameLater) {
    // Only the picture goes into the store, no rules. The dialog with the stored picture still
    // needs the server's answer, so the server has to run and settle() has to come before the
    // layout is looked at.
    storeExitPicture();
    startServer();
    mainAd* layer = enter();
    settle();
    stepSeconds(1);
    ASSERT_TRUE(layer->isPrivacyShown());
    ASSERT_NE(layer->exitLayout(), nullptr);
    EXPECT_EQ(layer->exitLayout()->name(), "exitMenuLand");

    back();
    EXPECT_FALSE(layer->isPrivacyShown());
    EXPECT_FALSE(layer->isExitOpen());
    stepSeconds(1);
    // The popup is out by now, but this press is still spent on it and shuts the gate. The dialog
    // opens on the press after that.
    back();
    EXPECT_FALSE(layer->isExitOpen()) << "the second press closes the popup once more";
    EXPECT_FALSE(gateOpen());
    stepSeconds(1);
    EXPECT_TRUE(gateOpen());
    back();
    EXPECT_TRUE(layer->isExitOpen());
    EXPECT_TRUE(playedAnim("exitMenuLand:exitIn"));
}

// The ad picture and the switches "off", "off" would bring the ad in if the server answered, as
// the OffOff row of the switch table shows. No server is started here, so the failed request alone
// turns the result into the privacy popup.
TEST_F(PromotionLayerTest, StoredRulesWithoutAnAnsweringServerGiveThePrivacyPopup) {
    storeRules();
    storeAdPicture();
    mainAd* layer = enter();
    EXPECT_FALSE(playedAnim("mainAd:policyInComing")) << "it waits for the server's answer";
    // Waits until the failed request has been delivered. The popup then needs its usual 3 frames.
    settle();
    stepFrames(3);
    EXPECT_TRUE(playedAnim("mainAd:policyInComing"));
    EXPECT_FALSE(playedAnim("mainAd:adIncoming"));
    EXPECT_TRUE(layer->isPrivacyShown());
}

// Follows the ad through both ways out: the cross, which opens nothing, and the picture, which
// opens the app named in the rules. Both play "adOutGoing", so the opened addresses tell them
// apart.
TEST_F(PromotionLayerTest, TheAdPopupOpensItsAppAndTheCrossOnlyTakesItOut) {
    storeRules(mainRules("off", "off"));
    storeAdPicture();
    startServer();
    mainAd* layer = enter();
    eng::Sprite* ad = layer->adPicture();
    settle();  // its last frame picked the rules answer up
    EXPECT_EQ(ad->pictureName(), data / "adImage.png");
    // An opacity of 250 is the line these tests draw between an ad that is out and one that is in:
    // at or below it is out, above it is in.
    EXPECT_LE(ad->opacity(), 250) << "out of view the ad is transparent";
    stepFrames(2);
    EXPECT_FALSE(playedAnim("mainAd:adIncoming")) << "0.1 s after the answer is 3 frames";
    stepFrames(1);
    EXPECT_TRUE(playedAnim("mainAd:adIncoming"));
    EXPECT_FALSE(layer->privacyButton()->isVisible());
    EXPECT_TRUE(settings::isAdShowing.read());
    stepSeconds(1);
    EXPECT_GT(ad->opacity(), 250);

    tap(worldCentre(layer->adCross()));
    EXPECT_TRUE(playedAnim("mainAd:adOutGoing"));
    EXPECT_FALSE(gateOpen());
    // The gate opens and isAdShowing clears half a second after the tap. The opacity is looked at
    // only after another half second, when the ad has faded.
    stepSeconds(0.5);
    EXPECT_TRUE(gateOpen());
    EXPECT_FALSE(settings::isAdShowing.read());
    stepSeconds(0.5);
    EXPECT_LE(ad->opacity(), 250);
    EXPECT_TRUE(urls().empty());

    // Once more from a new entry, touching the picture itself.
    recorder->clear();
    layer = enter();
    settle();
    stepSeconds(1);
    tap(worldCentre(layer->adPicture()));
    EXPECT_TRUE(playedAnim("mainAd:adOutGoing"));
    // Steps one frame between the tap and the look at the opened addresses.
    stepFrames(1);
    EXPECT_EQ(urls(), std::vector<std::string>{"market://details?id=net.tavvik.AdGame"});
}

// One row of the switch table: the two switch values handed to mainRules() and what the layer
// should show for them.
struct SwitchCase {
    const char* name;
    const char* first;
    const char* second;
    bool privacyButtonShown;
    // Expected value of settings::isAdShowing, which is set for the privacy popup as well as for
    // the ad. That is why the OffOn row has true here although its popup is "policyInComing".
    bool adShowing;
    const char* popup;  // nullptr: none
};

// Takes enter() and the other helpers from PromotionLayerTest and adds GetParam(), so each row
// runs as a test with its own SetUp() and TearDown().
class SwitchTableTest : public PromotionLayerTest,
                        public ::testing::WithParamInterface<SwitchCase> {};

// The ad picture is stored for every row, so the switches alone make the difference. The server
// has to answer too, otherwise the layer falls back to the privacy popup whatever the rules say.
TEST_P(SwitchTableTest, SwitchesDecideThePrivacyButtonAndThePopup) {
    const SwitchCase& c = GetParam();
    storeRules(mainRules(c.first, c.second));
    storeAdPicture();
    startServer();
    mainAd* layer = enter();
    settle();
    // 15 frames, well past the 3 a popup waits before it starts, so a popup that has not played by
    // now is not coming.
    stepSeconds(0.5);
    EXPECT_EQ(layer->privacyButton()->isVisible(), c.privacyButtonShown);
    EXPECT_EQ(settings::isAdShowing.read(), c.adShowing);
    EXPECT_EQ(layer->adPicture()->pictureName(), data / "adImage.png");
    EXPECT_TRUE(gateOpen());
    const bool adIn = playedAnim("mainAd:adIncoming");
    const bool privacyIn = playedAnim("mainAd:policyInComing");
    if (c.popup == nullptr) {
        EXPECT_FALSE(adIn || privacyIn);
    } else {
        EXPECT_TRUE(playedAnim(std::string("mainAd:") + c.popup));
        // For two bools, not equal means exactly one is true. Together with the line above, the
        // expected popup came in and the other did not.
        EXPECT_NE(adIn, privacyIn) << "one popup at a time";
    }
    // These numbers come from the fixed part of mainRules(), "useCase=3|load=6|show=2", and show
    // that the rules were read into the settings whatever the switches are.
    EXPECT_EQ(settings::useCase.read(), 3);
    EXPECT_EQ(settings::load.read(), 6);
    EXPECT_EQ(settings::show.read(), 2);
}

// The first switch alone decides the privacy button. A second switch of "off" brings the ad; with
// the second "on", the privacy popup comes only if the first is off, and nothing comes if both are
// on. The match is exact: "On" counts as off, so that row ends like OffOn. The lambda makes the
// row's name the test's suffix, so names must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchTableTest,
    ::testing::Values(SwitchCase{"OffOff", "off", "off", false, true, "adIncoming"},
                      SwitchCase{"OffOn", "off", "on", false, true, "policyInComing"},
                      SwitchCase{"OnOff", "on", "off", true, true, "adIncoming"},
                      SwitchCase{"OnOn", "on", "on", true, false, nullptr},
                      SwitchCase{"CapitalOnIsOff", "On", "on", false, true, "policyInComing"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same switches bring the privacy popup in the OffOn row, where the ad picture is stored.
// Without that picture neither popup comes.
TEST_F(PromotionLayerTest, WithoutTheAdPictureOnlyThePrivacyButtonChanges) {
    storeRules(mainRules("off", "on"));
    startServer();
    mainAd* layer = enter();
    settle();
    stepSeconds(0.5);
    EXPECT_FALSE(layer->privacyButton()->isVisible());
    EXPECT_FALSE(playedAnim("mainAd:policyInComing"));
    EXPECT_FALSE(playedAnim("mainAd:adIncoming"));
}

TEST_F(PromotionLayerTest, TheNewAppsPictureCyclesAndOpensTheAppOfTheCellShown) {
    storeRules(mainRules("on", "on"));
    storeNewAppsPicture();
    startServer();
    mainAd* layer = enter();
    settle();
    eng::Sprite* picture = layer->newAppsPicture();
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->opacity(), 255);
    eng::Node* frame = picture->childByName("newAppImages");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->position(), eng::Vec2(75.9f, 85.76f));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->opacity(), 255);
    EXPECT_EQ(layer->layout()->position(), eng::Vec2(480, 320));
    EXPECT_EQ(layer->layout()->globalZOrder(), 20.0f);
    EXPECT_EQ(layer->exitLayout()->globalZOrder(), 20.0f);
    const eng::Rect cells[] = {
        {0, 0, 150, 150}, {150, 0, 150, 150}, {0, 150, 150, 150}, {150, 150, 150, 150}};
    // One cell every 0.7 s: each change 21 frames after the one before, never a frame sooner.
    EXPECT_EQ(picture->textureRect(), cells[0]);
    int64_t lastChange = -1;
    for (int change = 1; change < 6; ++change) {
        int frames = 0;
        const eng::Rect before = picture->textureRect();
        while (picture->textureRect() == before && frames < 60) {
            stepFrames(1);
            ++frames;
        }
        if (lastChange >= 0) {
            EXPECT_EQ(frames, 21) << "change " << change;
        }
        lastChange = frames;
        EXPECT_EQ(picture->textureRect(), cells[change % 4]) << "change " << change;
    }
    // Now cell 1 shows, half-way through its time: the second app.
    stepFrames(10);
    EXPECT_EQ(layer->newAppIndex(), 1);
    tap(worldCentre(picture));
    EXPECT_FALSE(gateOpen());
    expectGateOpensAfter(15);
    EXPECT_EQ(urls(), std::vector<std::string>{"market://details?id=a.two"});
    EXPECT_EQ(picture->textureRect(), cells[2]) << "it keeps cycling";
}

TEST_F(PromotionLayerTest, WhileTheExitDialogIsOpenOnlyTheAdPopupReacts) {
    storeRules(mainRules("on", "off"));
    storeAdPicture();
    storeNewAppsPicture();
    startServer();
    mainAd* layer = enter();
    // This works before the answer because no exit picture is stored, so the default dialog is
    // there from the start. With an exit picture the press would do nothing yet.
    back();  // before the answer: no popup is in, so the exit dialog opens
    EXPECT_TRUE(layer->isExitOpen());
    settle();
    stepSeconds(1);
    ASSERT_TRUE(playedAnim("mainAd:adIncoming")) << "the ad still comes in";
    ASSERT_TRUE(layer->privacyButton()->isVisible());

    // Both would react if the dialog were closed: the picture would open an app, and the button
    // would hide itself and bring the privacy popup in. None of that may happen here.
    tap(worldCentre(layer->newAppsPicture()));
    tap(worldCentre(layer->privacyButton()));
    stepSeconds(0.5);
    EXPECT_TRUE(urls().empty());
    EXPECT_FALSE(playedAnim("mainAd:policyInComing"));
    EXPECT_TRUE(layer->privacyButton()->isVisible());

    // The ad lies outside that rule: even with the dialog open, a touch on it opens its app.
    tap(worldCentre(layer->adPicture()));
    stepFrames(1);
    EXPECT_EQ(urls(), std::vector<std::string>{"market://details?id=net.tavvik.AdGame"});
}

// The ad cross with the exit dialog open: the dialog counts as closed once the ad has slid out,
// on the frame the screen takes touches again, and not before.
TEST_F(PromotionLayerTest, TheAdCrossClosesAnOpenExitDialogWhenTheAdIsOut) {
    storeRules(mainRules("off", "off"));
    storeAdPicture();
    startServer();
    mainAd* layer = enter();
    back();
    ASSERT_TRUE(layer->isExitOpen());
    settle();
    stepSeconds(1);
    ASSERT_TRUE(playedAnim("mainAd:adIncoming"));
    tap(worldCentre(layer->adCross()));
    EXPECT_TRUE(playedAnim("mainAd:adOutGoing"));
    EXPECT_TRUE(layer->isExitOpen());
    expectGateOpensAfter(15);
    EXPECT_FALSE(layer->isExitOpen());
    EXPECT_TRUE(urls().empty());
}

TEST_F(PromotionLayerTest, APictureArrivingWhileShownIsUsedFromTheNextEntry) {
    storeRules(mainRules("off", "off"));
    startServer();
    mainAd* layer = enter();
    // The layer looks at the stored pictures when it is built. Storing one after enter() must
    // leave this layer as it is, even though the server's answer has not been taken up yet.
    storeAdPicture();  // arrives after the layer was built
    settle();
    stepSeconds(1);
    EXPECT_FALSE(playedAnim("mainAd:adIncoming"));
    EXPECT_FALSE(layer->adPicture()->isVisible());

    // Nothing is stored between the two entries. Building the layer anew is enough for the ad to
    // come in 3 frames after the answer.
    enter();
    settle();
    stepFrames(3);
    EXPECT_TRUE(playedAnim("mainAd:adIncoming"));
}

TEST_F(PromotionLayerTest, ThePromotionExitDialogOpensTheAppsOfTheRowShown) {
    storeRules(mainRules("on", "on"));
    storeExitPicture();
    startServer();
    mainAd* layer = enter();
    // A stored exit picture delays the dialog until the answer, and until then back has nothing to
    // open.
    EXPECT_EQ(layer->exitLayout(), nullptr) << "built when the server has answered";
    back();
    EXPECT_FALSE(layer->isExitOpen()) << "no back key before a dialog is built";
    settle();
    ASSERT_NE(layer->exitLayout(), nullptr);
    EXPECT_EQ(layer->exitLayout()->name(), "exitMenuLand");
    EXPECT_EQ(layer->exitApp(0)->pictureName(), data / "exitImage.png");

    // The exit ids in the order of kExitRules, two to a row: the row is the one shown, the column
    // is the icon touched.
    const char* const rowIds[2][2] = {{"e.one", "e.two"}, {"e.three", "e.four"}};
    bool rowsSeen[2] = {false, false};
    // Sixteen openings in all, each icon tapped eight times. Which row comes up is random, so the
    // loop checks against the row it finds and only asks at the end that both were seen.
    for (int round = 0; round < 8; ++round) {
        for (int app = 0; app < 2; ++app) {
            // The list of opened addresses grows until it is cleared, and the check below compares
            // the whole list.
            eng::clearOpenedURLs();
            back();
            ASSERT_TRUE(layer->isExitOpen());
            // Has to be read after back() has opened the dialog, because each opening draws the
            // row again.
            const int row = layer->iconRow();
            rowsSeen[row] = true;
            // The 400 by 400 picture holds four icons of 200 by 200. For app 1 in row 1 the cell
            // starts at (200, 200) and the id is "e.four".
            EXPECT_EQ(layer->exitApp(app)->textureRect(),
                      eng::Rect(200.0f * float(app), 200.0f * float(row), 200, 200));
            // Lets the dialog come in, so the tap lands where the icon comes to rest.
            stepSeconds(1);
            tap(worldCentre(layer->exitApp(app)));
            EXPECT_FALSE(layer->isExitOpen());
            stepFrames(1);
            EXPECT_EQ(urls(), std::vector<std::string>{std::string("market://details?id=") +
                                                       rowIds[row][app]});
            // The gate has to be open again before the next round, which starts with another back
            // press.
            stepSeconds(1);
            EXPECT_TRUE(gateOpen());
        }
    }
    EXPECT_TRUE(rowsSeen[0] && rowsSeen[1]) << "the row is drawn at every opening";

    eng::clearOpenedURLs();
    back();
    stepSeconds(1);
    tap(worldCentre(layer->exitButton("rateus")));
    EXPECT_EQ(urls(), std::vector<std::string>{"market://details?id=net.tavvik.Quillmarr"});
    stepSeconds(1);

    back();
    stepSeconds(1);
    EXPECT_FALSE(director().hasEnded());
    // "yes" ends the director within the tap itself, with no further frame needed, and with exit
    // status 0.
    tap(worldCentre(layer->exitButton("yes")));
    EXPECT_TRUE(director().hasEnded());
    EXPECT_EQ(director().exitStatus(), 0);
}

TEST_F(PromotionLayerTest, TheNoButtonClosesTheDialogAndTheScreenTakesTouchesHalfASecondLater) {
    mainAd* layer = enter();
    stepSeconds(1);
    back();  // takes the privacy popup out
    stepSeconds(1);
    back();
    stepSeconds(1);
    ASSERT_TRUE(layer->isExitOpen());
    tap(worldCentre(layer->exitButton("no")));
    EXPECT_FALSE(layer->isExitOpen());
    EXPECT_TRUE(playedAnim("exitMenu:exitOut"));
    // Half a second is 15 frames. Looking after 14 and again after 16 pins the moment down with
    // one frame to spare on either side.
    stepFrames(14);
    EXPECT_FALSE(gateOpen());
    stepFrames(2);
    EXPECT_TRUE(gateOpen());
}

// While it slides out, or under a tall banner, a closed dialog's buttons may be on screen.
TEST_F(PromotionLayerTest, ButtonsOfAClosedExitDialogDoNothing) {
    mainAd* layer = enter();
    stepSeconds(1);
    back();  // takes the privacy popup out
    stepSeconds(1);
    const auto tapEveryButton = [&] {
        recorder->clear();
        tap(worldCentre(layer->exitButton("no")));
        tap(worldCentre(layer->exitButton("yes")));
        EXPECT_FALSE(director().hasEnded());
        EXPECT_FALSE(playedAnim("exitMenu:exitOut"));
    };
    tapEveryButton();  // never opened

    back();
    stepSeconds(1);
    back();
    stepFrames(3);  // on its way out
    ASSERT_FALSE(layer->isExitOpen());
    tapEveryButton();
}

// The two popups share one timeline: the privacy popup comes in over a shown ad and leaves it
// in place, and the ad then slides out through "adOutGoing" leaving the privacy popup in.
TEST_F(PromotionLayerTest, ThePrivacyPopupComesInOverTheAdAndLeavesItInPlace) {
    // These switches bring the ad in and keep the privacy button visible, so both popups can be on
    // screen at once.
    storeRules(mainRules("on", "off"));
    storeAdPicture();
    startServer();
    mainAd* layer = enter();
    settle();
    stepSeconds(1);
    eng::Sprite* ad = layer->adPicture();
    ASSERT_TRUE(playedAnim("mainAd:adIncoming"));
    ASSERT_TRUE(layer->privacyButton()->isVisible());
    ASSERT_EQ(ad->position(), eng::Vec2(480, 320));

    tap(worldCentre(layer->privacyButton()));
    stepSeconds(1);
    ASSERT_TRUE(playedAnim("mainAd:policyInComing"));
    EXPECT_EQ(ad->position(), eng::Vec2(480, 320)) << "the ad stays where it is";
    EXPECT_EQ(ad->opacity(), 255);
    EXPECT_TRUE(settings::isAdShowing.read());
    const eng::Vec2 okShown = layer->privacyOk()->position();
    EXPECT_EQ(okShown, eng::Vec2(480, 190));

    // The ad's cross still takes touches while the privacy popup lies over it. It must move only
    // the ad, from y 320 down to -300, and leave the OK button at its place.
    tap(worldCentre(layer->adCross()));
    stepSeconds(1);
    EXPECT_TRUE(playedAnim("mainAd:adOutGoing"));
    EXPECT_EQ(ad->position(), eng::Vec2(480, -300)) << "the ad slid out";
    EXPECT_EQ(ad->opacity(), 0);
    EXPECT_EQ(layer->privacyOk()->position(), okShown) << "the privacy popup stays in";
}

TEST_F(PromotionLayerTest, ThePrivacyButtonBringsThePopupAndItsLinkOpensThePolicyPage) {
    mainAd* layer = enterWithPrivacyButton();
    ASSERT_NE(layer, nullptr);

    tap(worldCentre(layer->privacyButton()));
    EXPECT_TRUE(playedAnim("mainAd:policyInComing"));
    EXPECT_FALSE(layer->privacyButton()->isVisible());
    EXPECT_TRUE(layer->isPrivacyShown());
    EXPECT_TRUE(settings::isAdShowing.read());
    stepSeconds(1);
    recorder->clear();
    tap(worldCentre(layer->privacyLink()));
    EXPECT_EQ(urls(), std::vector<std::string>{"https://policy.example.org/quillmarr"});
    std::vector<std::string> lines;
    for (const eng::Event& event : recorder->named("log")) {
        lines.push_back(event.text("text"));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"current opacity = 255", "me clicked"}));
    EXPECT_FALSE(layer->isPrivacyShown());
    EXPECT_TRUE(layer->privacyButton()->isVisible());
    EXPECT_EQ(playedCount("mainAd:policyOutGoing"), 1u);
    stepSeconds(1);

    tap(worldCentre(layer->privacyButton()));
    stepSeconds(1);
    EXPECT_TRUE(layer->privacyLink()->isVisible());
    tap(worldCentre(layer->privacyOk()));
    EXPECT_EQ(playedCount("mainAd:policyOutGoing"), 2u);
    EXPECT_FALSE(layer->privacyLink()->isVisible());
    EXPECT_EQ(urls().size(), 1u);
    stepSeconds(1);
    EXPECT_FALSE(settings::isAdShowing.read());
    promo::setPrivacyUrl(promo::kDefaultPrivacyUrl);
}

// The screen takes touches again on the frame each wait ends: 1 s after the layer is built (with
// rules that bring in no popup), 0.5 s after the privacy button, 0.2 s after the privacy link.
TEST_F(PromotionLayerTest, TheGateReopensOnTheFrameEachWaitEnds) {
    // Building any screen opens the gate; closed again at once, only the layer's wait opens it
    // when the server's rules bring in no popup.
    startServer(mainRules("off", "off"));
    enter();
    settings::touchState.write(false);
    expectGateOpensAfter(30);

    mainAd* layer = enterWithPrivacyButton();
    ASSERT_NE(layer, nullptr);
    tap(worldCentre(layer->privacyButton()));
    expectGateOpensAfter(15);
    tap(worldCentre(layer->privacyLink()));
    ASSERT_EQ(urls().size(), 1u);
    expectGateOpensAfter(6);
    promo::setPrivacyUrl(promo::kDefaultPrivacyUrl);
}

TEST_F(PromotionLayerTest, AStoreIdThatIsNoApplicationIdOpensNothing) {
    std::string rules = mainRules("off", "off");
    // 17 is the length of "net.tavvik.AdGame". The field then reads "adapp=x;reboot", and the rest
    // of the rules stays as it was.
    rules.replace(rules.find("net.tavvik.AdGame"), 17, "x;reboot");
    storeRules(rules);
    storeAdPicture();
    startServer();
    mainAd* layer = enter();
    settle();
    stepSeconds(1);
    tap(worldCentre(layer->adPicture()));
    stepFrames(1);
    EXPECT_TRUE(urls().empty());
    EXPECT_TRUE(playedAnim("mainAd:adOutGoing")) << "the popup still goes";
}

TEST_F(PromotionLayerTest, AnUnreadableAdPictureKeepsThePopupOut) {
    storeRules(mainRules("off", "off"));
    storeAdPicture();
    // Overwrites the file that storeAdPicture() has just written. The stored path and the complete
    // flag still say the picture is there, so only reading it can show otherwise.
    data.write("adImage.png", "not a picture");
    startServer();
    enter();
    settle();
    stepSeconds(1);
    EXPECT_FALSE(playedAnim("mainAd:adIncoming"));
}

// An exit picture flagged complete that cannot be shown counts as not arrived: the default exit
// dialog, not the promotion one with placeholder icons.
TEST_F(PromotionLayerTest, AnUnreadableExitPictureGivesTheDefaultExitDialog) {
    storeExitPicture();
    data.write("exitImage.png", "<html>no picture</html>");
    startServer();
    mainAd* layer = enter();
    settle();
    stepSeconds(1);
    ASSERT_NE(layer->exitLayout(), nullptr);
    EXPECT_EQ(layer->exitLayout()->name(), "exitMenu");
    // The default dialog has no app icons, so exitApp() gives nullptr. Code that uses it has to
    // allow for that.
    EXPECT_EQ(layer->exitApp(0), nullptr);
}

TEST_F(PromotionLayerTest, AfterTheDownloadsOfTheSampleServerEveryPromotionShows) {
    // Serves the sample folder instead of the fixture's own, and stores nothing by hand: rules and
    // pictures have to come in through the real downloads.
    server = std::make_unique<qmtools::PromoServer>(QM_PROMO_SAMPLE_DIR);
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(promo::setServer(server->address()));
    Promotion::instance()->callForLinks();
    // Runs until no answer is undelivered. The Promotion instance is destroyed only after that, so
    // its downloads can finish and fill the store that the layer reads.
    settle();
    Promotion::destroyInstance();
    ASSERT_TRUE(settings::downloadAdImageComplete.read());

    mainAd* layer = enter();
    settle();
    stepSeconds(1);
    // The sample's first switch is on and its second off: the privacy button and the ad.
    EXPECT_TRUE(layer->privacyButton()->isVisible());
    EXPECT_GT(layer->adPicture()->opacity(), 250);
    // storeAdPicture() would have made 560 by 360, so this size shows the picture came from the
    // sample server.
    EXPECT_EQ(layer->adPicture()->contentSize(), eng::Size(600, 400));
    EXPECT_TRUE(layer->newAppsPicture()->isVisible());
    EXPECT_EQ(layer->exitLayout()->name(), "exitMenuLand");

    tap(worldCentre(layer->newAppsPicture()));
    stepFrames(1);
    // About 30 frames after the answer the cycle is in its second cell, which lasts from frame 21
    // to 41, so the second new app opens.
    EXPECT_EQ(urls().back(), "market://details?id=net.tavvik.NewTwo");
    back();  // the ad goes first
    EXPECT_FALSE(layer->isExitOpen());
    stepSeconds(1);
    back();
    EXPECT_TRUE(layer->isExitOpen());
}

TEST_F(PromotionLayerTest, ALayerThatIsGoneHearsNeitherItsAnswerNorTheBackKey) {
    storeRules();
    storeAdPicture();
    storeExitPicture();
    startServer();
    enter();
    // Leaves before a single frame has been stepped, so the layer's request is still open when the
    // layer goes.
    director().replaceScene(eng::Scene::create(), 0.0f);
    stepFrames(2);
    settle();
    EXPECT_EQ(director().eventDispatcher().listenerCount(), 0u);
    back();
    stepSeconds(1);
    // Rules, ad picture and server are all in place, so a layer that still heard its answer would
    // have played "adIncoming", and one that still heard back could have played "exitIn".
    EXPECT_TRUE(played().empty());
}

TEST(PrivacyPolicySetting, OnlyPrintableWebAddressesAreTaken) {
    EXPECT_EQ(promo::privacyUrl(), promo::kDefaultPrivacyUrl);
    // Each entry breaks a rule of its own: no address, a scheme other than http or https, a space,
    // a line break. A refused address must leave the stored one as it was, which is checked after
    // each try.
    for (const char* refused : {"", "javascript:alert(1)", "file:///etc/passwd", "https://a b",
                                "https://x\n", "market://details?id=x"}) {
        EXPECT_FALSE(promo::setPrivacyUrl(refused)) << refused;
        EXPECT_EQ(promo::privacyUrl(), promo::kDefaultPrivacyUrl);
    }
    EXPECT_TRUE(promo::setPrivacyUrl("http://127.0.0.1:8080/privacy"));
    EXPECT_EQ(promo::privacyUrl(), "http://127.0.0.1:8080/privacy");
    // The address outlives the test, so the default goes back for the tests that follow.
    promo::setPrivacyUrl(promo::kDefaultPrivacyUrl);
}

}  // namespace
