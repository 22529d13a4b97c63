// The main menu: what building and entering it does, its intro and idle loops, the pupils that
// follow the finger, more-fun and play.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bridge/JavaSide.h"
#include "eng/particle_system.h"
#include "eng/scene.h"
#include "eng/timeline.h"
#include "menu/menu_fixture.h"
#include "promo/mainAd.h"
#include "screens/GamePlaySceneSelection.h"
#include "screens/MainMenu.h"
#include "support/java_stage.h"

namespace {

// These are compared with the whole recorded message, so spacing and key order matter.
constexpr const char* kHideAd = R"({"calling_method_name":"hideAd"})";
constexpr const char* kShowAd = R"({"calling_method_name":"showAd"})";
// Right of the third girl, clear of every button and of the privacy popup's parts.
constexpr eng::Vec2 kEmptySpace{910, 330};

// Adds the Java side to the menu fixture, opens the menu as the running scene, and turns the
// recorder's events into lists that tests can compare.
class MainMenuTest : public menu_testing::MenuTest {
  protected:
    void SetUp() override {
        // Has to come first: it creates the recorder that is cleared at the end of this method.
        MenuTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without the
        // Java side.
        ASSERT_TRUE(testing_support::javaSideStarted()) << "no Java side";
        JavaSideDef def;
        def.writableFolder = data.path();
        JavaSide::configure(def);
        // Drops what the set-up itself recorded, so tests see only the events they cause.
        recorder->clear();
    }

    // Steps one frame after handing over the scene, so tests get a menu that has already been
    // entered. That frame counts in the timings below.
    MainMenu* open() {
        director().runWithScene(MainMenu::createScene());
        stepFrames(1);
        return runningMenu();
    }
    // Gives null when there is no scene, when the scene is empty, or when its first child is not a
    // MainMenu, as after a change of screen.
    MainMenu* runningMenu() {
        eng::Scene* scene = director().runningScene();
        if (scene == nullptr || scene->childCount() == 0) {
            return nullptr;
        }
        return dynamic_cast<MainMenu*>(scene->children().front());
    }

    // Keeps the recorded order and adds one entry per event even when the text is empty, so lists
    // made for two keys of the same event name line up index by index.
    std::vector<std::string> eventTexts(const char* name, const char* key) const {
        std::vector<std::string> texts;
        for (const eng::Event& event : recorder->named(name)) {
            texts.push_back(event.text(key));
        }
        return texts;
    }
    std::vector<std::string> bridgeOut() const {
        std::vector<std::string> texts;
        for (const eng::Event& event : recorder->named("bridge")) {
            if (event.text("dir") == "out") {
                texts.push_back(event.text("json"));
            }
        }
        return texts;
    }
    // Index of the first event named `name` whose `key` is `value`; -1 when none.
    int indexOf(const char* name, const char* key, const char* value) const {
        // The index counts events of every name, so two results can be compared to tell which
        // event came first.
        const std::vector<eng::Event>& all = recorder->events();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].name == name && all[i].text(key) == value) {
                return int(i);
            }
        }
        return -1;
    }
    // `name` has the "node:animation" form that played() builds, such as "Title:textAni".
    bool playedAnim(const std::string& name) const {
        const std::vector<std::string> all = played();
        return std::find(all.begin(), all.end(), name) != all.end();
    }
};

TEST_F(MainMenuTest, BuildingAndEnteringSetTheScreenUp) {
    // Starting from false shows that the true read later was written by the menu. The recorder is
    // cleared afterwards so that this write is not the one indexOf() finds.
    settings::isOnMain.write(false);
    recorder->clear();
    MainMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(eventTexts("screen", "name"), (std::vector<std::string>{"MainMenu", "mainAd"}));

    eng::PhysicsWorld* world = director().runningScene()->physicsWorld();
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->bodies().size(), 1u);
    EXPECT_EQ(world->bodies()[0]->size(), eng::Size(960, 840));
    EXPECT_EQ(world->bodies()[0]->borderWidth(), 3.0f);
    // (480, 420) is half of 960 by 840, so the box is centred on its own half size.
    EXPECT_EQ(world->bodies()[0]->node()->position(), eng::Vec2(480, 420));

    EXPECT_EQ(menu->moreFunButton()->position().x, 240.0f);
    for (int i = 0; i < MainMenu::kGirlCount; ++i) {
        ASSERT_NE(menu->pupil(i), nullptr) << i;
        EXPECT_EQ(menu->restPosition(i), menu->pupil(i)->position());
    }
    EXPECT_FALSE(menu->touchBurst()->isActive());
    EXPECT_EQ(menu->touchBurst()->position(), eng::Vec2(480, 320));

    const std::vector<std::string> sounds = eventTexts("effect", "path");
    ASSERT_GE(sounds.size(), 2u);
    // rfind with position 0 is a "starts with" test: only the folder of the first sound is fixed
    // here, not the file.
    EXPECT_EQ(sounds[0].rfind("sounds/expressions/", 0), 0u) << sounds[0];
    EXPECT_EQ(sounds[1], "sounds/welcome.mp3");
    const std::vector<eng::Event> music = recorder->named("music");
    EXPECT_EQ(std::count_if(music.begin(), music.end(),
                            [](const eng::Event& e) { return e.text("op") == "play"; }),
              1);
    // Equal indices mean that the path and the "play" belong to the same event; the count above
    // has already ruled out both being -1.
    EXPECT_EQ(indexOf("music", "path", "sounds/bg.mp3"), indexOf("music", "op", "play"));
    EXPECT_NE(menu->buttonMenu(), nullptr) << "the sound button";

    // The promotion layer reads "isOnMain" before the menu writes it.
    const int promotionBuilt = indexOf("screen", "name", "mainAd");
    const int onMainWritten = indexOf("set", "key", "isOnMain");
    // Guards the comparison below against the -1 that stands for "not found".
    ASSERT_GE(onMainWritten, 0);
    EXPECT_LT(promotionBuilt, onMainWritten);
    EXPECT_TRUE(settings::isOnMain.read());
    EXPECT_FALSE(settings::isAdShowing.read());
    EXPECT_TRUE(settings::bannerAllowed.read());
    // The whole list is compared, so hiding the ad has to be the only message sent out.
    EXPECT_EQ(bridgeOut(), std::vector<std::string>{kHideAd});
    EXPECT_EQ(menu->scaleY(), 1.0f);

    bool promotionLayerAt30 = false;
    for (eng::Node* child : menu->children()) {
        // Type and z-order have to match on the same child.
        promotionLayerAt30 |= dynamic_cast<mainAd*>(child) != nullptr && child->localZOrder() == 30;
    }
    EXPECT_TRUE(promotionLayerAt30);

    // Nothing stored and no server: the privacy popup comes in 0.1 s after the menu was built.
    EXPECT_FALSE(playedAnim("mainAd:policyInComing"));
    // open() has already stepped one frame, so two more make three, which is 0.1 s at 30 frames a
    // second.
    stepFrames(2);
    EXPECT_TRUE(playedAnim("mainAd:policyInComing"));
}

TEST_F(MainMenuTest, TheIntroBringsTheTitleAndTheGirlsIdleAtHalfSpeed) {
    // The seconds since the menu started at which each animation was first and last played.
    std::map<std::string, std::vector<double>> playedAt;
    // Taken before the menu is opened, so times count from its creation: an animation played 15
    // frames later is stamped 0.5.
    const uint64_t start = director().frameIndex();
    const int subscription = eng::EventSink::subscribe([&](const eng::Event& event) {
        if (event.name == "anim" && !event.text("name").empty()) {
            playedAt[event.text("node") + ":" + event.text("name")].push_back(
                double(director().frameIndex() - start) / 30.0);
        }
    });
    MainMenu* menu = open();
    // Long enough for girl 3's second breath at 0.5 + 9.4 = 9.9 s, but short of girl 2's at 1.0 +
    // 10.2 = 11.2 s and girl 1's at 0.5 + 10.9 = 11.4 s.
    stepSeconds(10.5);
    // The callback holds references to locals of this test, so it must be removed before they go
    // out of scope.
    eng::EventSink::unsubscribe(subscription);

    EXPECT_EQ(playedAt["MainMenu:PicAni"], std::vector<double>{0.0});
    EXPECT_EQ(playedAt["Play:PlayAni"], std::vector<double>{0.0});
    for (int i = 0; i < MainMenu::kGirlCount; ++i) {
        EXPECT_EQ(menu->girlTimeline(i)->timeSpeed(), 0.5f) << i;
    }
    struct Due {
        const char* anim;
        std::vector<double> at;
    };
    // Girl 1's cycle lasts 10.9 s, girl 2's 10.2 s, girl 3's 9.4 s.
    const Due dues[] = {
        {"Title:textComing", {0.5}}, {"Title:textAni", {2.7}},        {"Girl1:BreathAni", {0.5}},
        {"Girl1:HandAni1", {2.7}},   {"Girl1:HandAni2", {5.9}},       {"Girl2:BreathAni", {1.0}},
        {"Girl2:HandAni1", {3.2}},   {"Girl3:BreathAni", {0.5, 9.9}}, {"Girl3:HandAni1", {2.7}},
        {"Girl3:HandAni2", {5.9}},
    };
    for (const Due& due : dues) {
        // Indexing the map creates an empty list for an animation that never played, and the size
        // check then names it.
        const std::vector<double>& seen = playedAt[due.anim];
        // The count has to match exactly, so an extra replay inside the window fails as well as a
        // missing one.
        ASSERT_EQ(seen.size(), due.at.size()) << due.anim;
        for (size_t i = 0; i < seen.size(); ++i) {
            // Allows two frames, about 0.067 s, either way.
            EXPECT_NEAR(seen[i], due.at[i], 2.0 / 30.0) << due.anim;
        }
    }
}

TEST_F(MainMenuTest, ATouchOnEmptySpaceMovesThePupilsAndShowsTheBurstAndReleasePutsThemBack) {
    MainMenu* menu = open();
    stepSeconds(1.1);  // the gate has opened and the privacy popup is in
    touch(eng::TouchPhase::Began, kEmptySpace);
    // The girls' eye ranges, left to right.
    constexpr float kRanges[MainMenu::kGirlCount] = {3, 5, 5};
    for (int i = 0; i < MainMenu::kGirlCount; ++i) {
        const eng::Vec2 moved = menu->pupil(i)->position() - menu->restPosition(i);
        const float range = kRanges[i];
        // The finger is far to the right of every eye: the pupils go most of their range.
        EXPECT_GE(std::abs(moved.x), 0.75f * range) << i;
        // Together with the lower bound, a range of 5 allows a sideways shift from 3.75 to 5, and
        // a range of 3 one from 2.25 to 3.
        EXPECT_LE(std::abs(moved.x), range) << i;
        EXPECT_LE(std::abs(moved.y), range) << i;
        // The rest position is in the coordinates of the pupil's parent, while the touch is in
        // world space, so it is converted before the two are compared.
        const eng::Vec2 eye = menu->pupil(i)->parent()->convertToWorldSpace(menu->restPosition(i));
        EXPECT_EQ(moved.x > 0, kEmptySpace.x > eye.x) << "towards the finger " << i;
        EXPECT_EQ(moved.y > 0, kEmptySpace.y > eye.y) << "towards the finger " << i;
    }
    EXPECT_EQ(menu->touchBurst()->position(), kEmptySpace);
    EXPECT_TRUE(menu->touchBurst()->isActive());
    // Particles are emitted as frames advance, so the count is read only after stepping.
    stepFrames(2);
    EXPECT_GT(menu->touchBurst()->emittedCount(), 0u);

    touch(eng::TouchPhase::Moved, {900, 360});
    EXPECT_EQ(menu->touchBurst()->position(), eng::Vec2(900, 360));

    touch(eng::TouchPhase::Ended, {900, 360});
    EXPECT_FALSE(menu->touchBurst()->isActive());
    for (int i = 0; i < MainMenu::kGirlCount; ++i) {
        // No frame is stepped after the release: the pupils have to be back at once, not by an
        // animation.
        EXPECT_EQ(menu->pupil(i)->position(), menu->restPosition(i)) << i;
    }
}

TEST_F(MainMenuTest, WithTheGateClosedATouchDoesNothing) {
    MainMenu* menu = open();
    // Lets the menu open the gate first, so that the false written next is what the touch meets.
    stepSeconds(1.1);
    settings::touchState.write(false);
    touch(eng::TouchPhase::Began, kEmptySpace);
    EXPECT_FALSE(menu->touchBurst()->isActive());
    EXPECT_EQ(menu->pupil(0)->position(), menu->restPosition(0));
}

TEST_F(MainMenuTest, MoreFunOpensThePublisherPageAndKeepsTheScreenAndTheGate) {
    MainMenu* menu = open();
    stepSeconds(1.1);
    // From here on the recorder holds only what the tap and the following second cause.
    recorder->clear();
    tap(worldCentre(menu->moreFunButton()));
    EXPECT_EQ(eng::openedURLs(), std::vector<std::string>{"market://search?q=pub:Fennistock"});
    EXPECT_EQ(eventTexts("effect", "op"), (std::vector<std::string>{"stopAll", "play"}));
    // The empty path belongs to "stopAll", which names no sound; the lists for op and path run in
    // parallel.
    EXPECT_EQ(eventTexts("effect", "path"), (std::vector<std::string>{"", "sounds/selection.mp3"}));
    EXPECT_TRUE(gateOpen());
    // Gives a delayed change of screen time to show before the checks that none happened.
    stepSeconds(1);
    EXPECT_EQ(runningMenu(), menu);
    EXPECT_TRUE(recorder->named("scene").empty());

    touch(eng::TouchPhase::Began, kEmptySpace);
    EXPECT_NE(menu->pupil(1)->position(), menu->restPosition(1)) << "the next touch works at once";
}

TEST_F(MainMenuTest, PlayClosesEverythingAsksForTheBannerAndFadesToSceneSelection) {
    MainMenu* menu = open();
    stepSeconds(1.1);
    recorder->clear();
    tap(worldCentre(menu->playButton()));
    EXPECT_EQ(eventTexts("effect", "op"), (std::vector<std::string>{"stopAll", "play"}));
    EXPECT_EQ(eventTexts("effect", "path").back(), "sounds/selection.mp3");
    // The gate and the listeners are checked before any frame is stepped, so the tap itself has to
    // close them.
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(director().eventDispatcher().listenerCount(), 0u);
    EXPECT_TRUE(bridgeOut().empty()) << "the play button runs its steps on the next frame";

    stepFrames(1);
    const std::vector<std::string> out = bridgeOut();
    // Scene selection, entered as the fade starts, asks for its own banner after these.
    ASSERT_GE(out.size(), 2u);
    // Only the method name is looked for in this message, while the one after it has to match in
    // full.
    EXPECT_NE(out[0].find("\"loadAdMobBanner\""), std::string::npos) << out[0];
    EXPECT_EQ(out[1], kShowAd);
    EXPECT_FALSE(settings::isOnMain.read());
    // The flag has to be cleared before the banner is asked for. The recorder was emptied before
    // the tap, so these are the writes and messages that play caused.
    EXPECT_LT(indexOf("set", "key", "isOnMain"), indexOf("bridge", "json", kShowAd));
    EXPECT_EQ(eventTexts("scene", "op"), std::vector<std::string>{"replace"});
    // The menu is inspected while the fade is still under way; once the new scene has taken over
    // below, the pointer is not used again.
    EXPECT_EQ(menu->runningActionCount(), 0u);
    EXPECT_EQ(menu->girl(0)->runningActionCount(), 0u) << "the idle loops stop";

    stepSeconds(0.6);
    eng::Scene* scene = director().runningScene();
    // Waiting past the fade makes the running scene the new one, with scene selection as its only
    // child.
    ASSERT_EQ(scene->childCount(), 1u);
    EXPECT_NE(dynamic_cast<GamePlaySceneSelection*>(scene->children().front()), nullptr);
}

TEST_F(MainMenuTest, AfterPlayNoTouchDoesAnything) {
    MainMenu* menu = open();
    stepSeconds(1.1);
    // Both centres are read before the first tap, while the menu is still untouched.
    const eng::Vec2 play = worldCentre(menu->playButton());
    const eng::Vec2 moreFun = worldCentre(menu->moreFunButton());
    // No frame is stepped after this tap, so the menu is still in place for the checks that
    // follow.
    tap(play);
    recorder->clear();
    settings::touchState.write(true);  // even with the gate forced open
    tap(play);
    tap(moreFun);
    touch(eng::TouchPhase::Began, kEmptySpace);
    // The back key is pressed and released, so a handler on either half would be noticed.
    director().eventDispatcher().dispatchKey(eng::kKeyBack, true);
    director().eventDispatcher().dispatchKey(eng::kKeyBack, false);
    EXPECT_TRUE(eng::openedURLs().empty());
    EXPECT_TRUE(recorder->named("effect").empty());
    EXPECT_TRUE(recorder->named("anim").empty());
    // The first tap moved the burst here; a later touch that still got through would have moved it
    // to more-fun or to the empty space.
    EXPECT_EQ(menu->touchBurst()->position(), play) << "it stays where play was touched";
}

}  // namespace
