// The party from its entry to the photo screen, played by touches alone: the three girls' show,
// the prize cup, the juice, the cookies and glasses, and the camera.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/gl_context.h"
#include "eng/node.h"
#include "eng/renderer.h"
#include "eng/sprite.h"
#include "promo/exitMenu.h"
#include "scenes/GamePlayScenceParty.h"
#include "scenes_fixture.h"
#include "screens/GamePlaySceneSelection.h"
#include "screens/GamePlaySceneSnapShot.h"

namespace {

// Plays the party scene step by step and checks that each step is armed on its expected frame. A
// test taps a node, keeps the frame the touch began on, and hands it to expectOnFrame or
// framesUntil as the start of the next wait; tapping the next node makes sense only once its step
// is armed. The fixture holds the waits as constants and the helpers that name steps, read the
// music and reach the table. Tests that take a photo attach a renderer first. The headless context
// behind it is created once and shared, while the renderer belongs to a single test.
eng::HeadlessGLContext* sharedContext() {
    static std::unique_ptr<eng::HeadlessGLContext> context =
        eng::HeadlessGLContext::create(960, 640);
    return context.get();
}

class PartyTest : public ScenesTest {
  protected:
    // The Director holds a plain pointer to the renderer, so the base class is torn down first and
    // the renderer is freed after it. The other way round, teardown could still meet a dangling
    // pointer. For a test that attached none, the reset does nothing.
    void TearDown() override {
        ScenesTest::TearDown();
        renderer_.reset();
    }

    // The camera's capture needs pixels to write.
    void attachRenderer() {
        // Creating the context can fail on a machine without EGL. The assertion then leaves this
        // function before the null pointer is used.
        ASSERT_NE(sharedContext(), nullptr) << "no headless EGL context";
        // GL calls act on the current context, so it is made current before the renderer is
        // created. The frame target has the same 960 by 640 size the context was created with.
        sharedContext()->makeCurrent();
        renderer_ = std::make_unique<eng::Renderer>();
        renderer_->setFrameTarget(sharedContext()->framebuffer(), 960, 640);
        eng::Director::instance().setRenderer(renderer_.get());
    }

    // Needed where an animation is expected to play again: played() would already be satisfied by
    // the first time.
    size_t playedCount(std::string_view text) const {
        const std::vector<std::string> texts = animations();
        return size_t(std::count(texts.begin(), texts.end(), text));
    }

    static int64_t frame() { return int64_t(eng::Director::instance().frameIndex()); }
    // Steps frames until `reached` holds; the frames since `from`, or -1 after 900 frames.
    static int64_t framesUntil(int64_t from, const std::function<bool()>& reached) {
        // The condition is tested before each step, so one that already holds costs no frame. 900
        // frames are 30 seconds, longer than any single wait between steps here. It is asked once
        // more for the result and should therefore have no side effects.
        for (int i = 0; i < 900 && !reached(); ++i) {
            eng::Director::instance().stepFrame();
        }
        return reached() ? frame() - from : -1;
    }
    // A tap; the frame its touch began on.
    static int64_t tapAt(eng::Node* node) {
        press(centre(node));
        // Read between press and release because the scene's delays run from the touch's
        // beginning; read after the release it could be late. The node's centre is taken again for
        // the release, in case the node has moved.
        const int64_t began = frame();
        release(centre(node));
        return began;
    }

    // The steps' names: the stage girls, the juice's works (the fifth is the machine), the items
    // (a cookie, then a glass for each girl); numbered from 1.
    static std::string stageGirl(int number) { return "stage girl " + std::to_string(number); }
    // Lets a loop ask for the step after number without a special case: work(4 + 1) is "juice
    // machine".
    static std::string work(int number) {
        return number < 5 ? "work " + std::to_string(number) : "juice machine";
    }
    // Whole-number division pairs the items: 3 gives (3 + 1) / 2 = 2 and is odd, hence "girl 2
    // cookie"; 4 gives 5 / 2 = 2 and is even, hence "girl 2 glass".
    static std::string item(int number) {
        return "girl " + std::to_string((number + 1) / 2) +
               (number % 2 == 1 ? " cookie" : " glass");
    }

    // Where the hand's ring spreads from, in the scene layer's coordinates.
    static eng::Vec2 fingertip(GamePlayScenceParty* party) {
        // The ring's position is relative to the hand, so it goes through world coordinates into
        // the layer's, which makes it comparable with the nodes passed to hits().
        eng::Node* hand = party->handHint();
        return party->convertToNodeSpace(
            hand->convertToWorldSpace(hand->childByName("ring")->position()));
    }

    // "play PATH" and "stop" of the background music, in order.
    std::vector<std::string> music() const {
        // Other music operations are left out, so the tests compare the order of plays and stops
        // alone.
        std::vector<std::string> calls;
        for (const eng::Event& event : recorder_->named("music")) {
            if (event.text("op") == "play") {
                calls.push_back("play " + event.text("path"));
            } else if (event.text("op") == "stop") {
                calls.push_back("stop");
            }
        }
        return calls;
    }

    // From the entry, the stage played through to the cup carried off: the scene at the table
    // with its camera. The frame of the cup's tap.
    int64_t playToTheTable(GamePlayScenceParty* party) {
        // Has to be called right after the scene starts, as the first wait counts from the current
        // frame. The checks are EXPECT and not ASSERT, because ASSERT cannot be used in a function
        // that returns a value.
        const int64_t entered = frame();
        EXPECT_TRUE(
            expectOnFrame(entered, kFirstGirl, [&] { return party->step("stage girl 1").armed; }));
        const int64_t girl1 = tapAt(party->stageGirl(1));
        EXPECT_TRUE(
            expectOnFrame(girl1, kSecondGirl, [&] { return party->step("stage girl 2").armed; }));
        const int64_t girl2 = tapAt(party->stageGirl(2));
        EXPECT_TRUE(
            expectOnFrame(girl2, kThirdGirl, [&] { return party->step("stage girl 3").armed; }));
        const int64_t girl3 = tapAt(party->stageGirl(3));
        EXPECT_TRUE(expectOnFrame(girl3, kCup, [&] { return party->step("cup").armed; }));
        const int64_t cup = tapAt(party->working1());
        EXPECT_TRUE(expectOnFrame(cup, kCamera, [&] { return party->step("camera").armed; }));
        // The caller goes on counting from this tap: the first juice step is measured from it too,
        // not from the camera's arming.
        return cup;
    }

    // The photo screen runs, and the 0.8-s fade into it that the capture of `captured` started
    // ends on its frame.
    void expectThePhotoScreenAfterTheFade(int64_t captured) {
        // The photo screen is already the running one while the fade goes on, so it is looked up
        // both before and after the 24 frames of the fade.
        EXPECT_NE(runningScreen<GamePlaySceneSnapShot>(), nullptr);
        expectOnFrame(captured, framesOf(0.8),
                      [] { return !eng::Director::instance().isInTransition(); });
        EXPECT_NE(runningScreen<GamePlaySceneSnapShot>(), nullptr);
        expectNothingMissing();
    }

    // Frames from the entry or a touch to the next step's arming.
    static inline const int kFirstGirl = framesOf({3.0, 2.0});
    // Each list is a chain of delays that follow one another: 1.5 + 3 + 2 + 3 = 9.5 seconds, or
    // 285 frames. The next girl's list differs in its second delay, 6 seconds for 3, which makes
    // 12.5 seconds.
    static inline const int kSecondGirl = framesOf({1.5, 3.0, 2.0, 3.0});
    static inline const int kThirdGirl = framesOf({1.5, 6.0, 2.0, 3.0});
    static inline const int kCup = framesOf({1.5, 3.1, 2.0, 1.0, 1.0, 1.0, 1.0});
    static inline const int kCamera = framesOf({1.5, 1.5, 1.0});
    // Counted from the cup's tap like kCamera, so the two overlap: the camera is armed after 4
    // seconds and the first ingredient after 10.1.
    static inline const int kFirstWork = framesOf({1.5, 1.5, 1.0, 1.0, 3.1, 1.0, 1.0});
    // Indexed by the work's number less one. The first four lead to the next work, the last, 6.6
    // seconds in all, from the machine to the first cookie.
    static inline const int kWorks[5] = {framesOf(1.0), framesOf(1.0), framesOf(1.0), framesOf(2.9),
                                         framesOf({2.4, 1.0, 1.2, 1.0, 1.0})};

    // Stays null in tests that never take a photo.
    std::unique_ptr<eng::Renderer> renderer_;
};

TEST_F(PartyTest, EveryStepInTurnLeadsFromTheStageToThePhotoScreen) {
    attachRenderer();
    auto* party = start<GamePlayScenceParty>();
    ASSERT_NE(party, nullptr);
    EXPECT_EQ(party->mainLayout()->localZOrder(), 1);
    EXPECT_EQ(party->eatingLayout()->localZOrder(), 0);
    EXPECT_FALSE(party->eatingLayout()->isVisible());
    EXPECT_FALSE(party->cameraButton()->isVisible());
    EXPECT_EQ(party->nextButton(), nullptr);
    EXPECT_EQ(party->taskBook(), nullptr);
    EXPECT_EQ(party->pupils().size(), 6u);
    EXPECT_EQ(music(), (std::vector<std::string>{"stop", "play sounds/music-turn-on.mp3"}));
    EXPECT_EQ(countEffect("sounds/Partystart.mp3"), 1u);
    EXPECT_TRUE(played("Light:lightAni"));
    EXPECT_TRUE(played("Curtin:lightAni"));

    // The intro: girl 1 walks on, then the hand points at her.
    const int64_t entered = frame();
    expectOnFrame(entered, framesOf(3.0), [&] { return played("GirlBg:girlComing1"); });
    ASSERT_TRUE(
        expectOnFrame(entered, kFirstGirl, [&] { return party->step("stage girl 1").armed; }));
    EXPECT_TRUE(party->handHint()->isVisible());
    EXPECT_TRUE(GamePlayScene::hits(party->stageGirl(1), fingertip(party)));

    // Girls 1 and 2 show themselves in turn.
    struct Show {
        int number;
        const char* walk;
        const char* speech;
        const char* board;
        const char* back;
        // In frames from this girl's tap until the next girl's step is armed.
        int toNext;
    };
    const Show shows[] = {
        {1, "GirlBg:girlComingOnStage", "sounds/PartySpeake1.mp3", "PartyScene:ShowBoard1",
         "GirlBg:girlBack1", kSecondGirl},
        {2, "GirlBg:GirlStage2", "sounds/PartySpeake2.mp3", "PartyScene:ShowBoard2",
         "GirlBg:girlBack2", kThirdGirl},
    };
    for (const Show& show : shows) {
        SCOPED_TRACE(show.number);
        const std::string girl = "Girl" + std::to_string(show.number);
        const int64_t shown = tapAt(party->stageGirl(show.number));
        EXPECT_FALSE(party->step(stageGirl(show.number)).armed);
        EXPECT_TRUE(played(girl + "@60"));
        EXPECT_TRUE(played(show.walk));
        EXPECT_FALSE(party->handHint()->isVisible());
        // Effects are counted over the whole test and each walk adds one, so the count equals the
        // girl's number.
        EXPECT_EQ(countEffect("sounds/taking-step.mp3"), size_t(show.number));
        ASSERT_TRUE(expectOnFrame(shown, show.toNext,
                                  [&] { return party->step(stageGirl(show.number + 1)).armed; }));
        EXPECT_EQ(countEffect(show.speech), 1u);
        EXPECT_TRUE(played(girl + ":HandAni1"));
        EXPECT_TRUE(played(show.board));
        EXPECT_TRUE(played(show.back));
        EXPECT_TRUE(party->handHint()->isVisible());
    }

    // Girl 3 wins; the hand points at the cup.
    const int64_t winner = tapAt(party->stageGirl(3));
    EXPECT_TRUE(played("GirlBg:GirlStage3"));
    // The hand is moved on the touch's own frame, long before the cup can be tapped. That its
    // fingertip lies on the cup is checked once the step is armed.
    EXPECT_EQ(party->handHint()->position(), eng::Vec2(9.19f, 580));
    ASSERT_TRUE(expectOnFrame(winner, kCup, [&] { return party->step("cup").armed; }));
    EXPECT_EQ(countEffect("sounds/PartySpeake3.mp3"), 1u);
    EXPECT_TRUE(played("Girl3:HandAni2"));
    EXPECT_TRUE(played("PartyScene:ShowBoard3"));
    EXPECT_EQ(countEffect("sounds/when-she-win.mp3"), 1u);
    EXPECT_TRUE(played("PartyScene:PopUpComing"));
    EXPECT_TRUE(played("Pop1:lipAni1"));
    EXPECT_TRUE(played("Pop1@60"));
    EXPECT_TRUE(played("PartyScene:PopUpOut"));
    EXPECT_EQ(countEffect("sounds/when-girl-win.mp3"), 1u);
    EXPECT_TRUE(party->handHint()->isVisible());
    EXPECT_TRUE(GamePlayScene::hits(party->working1(), fingertip(party)));

    // The cup goes to the winner and the party moves to the table.
    const int64_t cup = tapAt(party->working1());
    EXPECT_FALSE(party->step("cup").armed);
    EXPECT_TRUE(played("PartyScene:TroffMove"));
    EXPECT_FALSE(party->handHint()->isVisible());
    EXPECT_EQ(party->handHint()->position(), eng::Vec2(473.78f, 494.12f));
    // The music and the two layouts change together, 90 frames after the cup's tap, so the layouts
    // are checked right after this wait without another step.
    expectOnFrame(cup, framesOf({1.5, 1.5}),
                  [&] { return music().back() == "play sounds/bg.mp3"; });
    EXPECT_FALSE(party->mainLayout()->isVisible());
    EXPECT_TRUE(party->eatingLayout()->isVisible());
    ASSERT_TRUE(expectOnFrame(cup, kCamera, [&] { return party->step("camera").armed; }));
    EXPECT_TRUE(party->cameraButton()->isVisible());
    EXPECT_TRUE(played("PartyJucieEating:PopUpcoming"));
    ASSERT_TRUE(expectOnFrame(cup, kFirstWork, [&] { return party->step("work 1").armed; }));
    EXPECT_EQ(countEffect("sounds/partyPop11.mp3"), 1u);
    // The winner's popup played this animation once already; the second time belongs to the popup
    // at the table.
    EXPECT_EQ(playedCount("Pop1:lipAni1"), 2u);
    EXPECT_TRUE(played("PartyJucieEating:POpUpOut"));
    EXPECT_TRUE(played("PartyJucieEating:JuiceBgComing"));
    EXPECT_TRUE(played("JuiceBg:WorkAni1"));

    // The juice: four ingredients, then the machine.
    const int dropFrames[] = {30, 110, 190, 270};
    for (int number = 1; number <= 4; ++number) {
        SCOPED_TRACE(number);
        // The same sound answers each ingredient, so the count before the tap is kept and exactly
        // one more is expected.
        const size_t selections = countEffect("sounds/selection.mp3");
        const int64_t worked = tapAt(party->work(number));
        EXPECT_FALSE(party->step(work(number)).armed);
        EXPECT_EQ(countEffect("sounds/selection.mp3"), selections + 1);
        EXPECT_TRUE(played("JuiceBg@" + std::to_string(dropFrames[number - 1])));
        EXPECT_TRUE(played("JuiceBg:Move" + std::to_string(number)));
        ASSERT_TRUE(expectOnFrame(worked, kWorks[number - 1],
                                  [&] { return party->step(work(number + 1)).armed; }));
        // The fourth ingredient is followed by the machine, which has no WorkAni5 to look for.
        if (number < 4) {
            EXPECT_TRUE(played("JuiceBg:WorkAni" + std::to_string(number + 1)));
        }
    }
    EXPECT_TRUE(party->handHint()->isVisible());
    EXPECT_TRUE(GamePlayScene::hits(party->work(5), fingertip(party)));
    const int64_t machine = tapAt(party->work(5));
    EXPECT_FALSE(party->handHint()->isVisible());
    EXPECT_TRUE(played("JuiceBg:MachineWorking"));
    ASSERT_TRUE(
        expectOnFrame(machine, kWorks[4], [&] { return party->step("girl 1 cookie").armed; }));
    EXPECT_TRUE(played("JuiceBg:GlassComing"));
    EXPECT_TRUE(played("JuiceBg:JucieDrop"));
    EXPECT_TRUE(played("PartyJucieEating:JuiceBgOut"));
    EXPECT_TRUE(played("PartyJucieEating:CookAni1"));

    // The table: each girl eats her cookie and drinks her glass.
    struct Serving {
        // The rows follow item()'s order, a cookie and then a glass for each girl. The texts
        // beginning with "@" or ":" are completed with "PartyJucieEating" in the loop.
        const char* stop;
        const char* move;
        const char* sound;
        const char* after;
        const char* next;
        double toNext;  // seconds from the tap to the sound after, and to the next item
    };
    const Serving servings[] = {
        {"@190", ":CookMove1", "sounds/eat1.mp3", "sounds/when-eating-ccokies.mp3", ":GlassAni1",
         1.5},
        {"@270", ":GlassMove1", "sounds/drink.mp3", "sounds/when-drinking.mp3", ":CookAni2", 4.0},
        {"@440", ":CookMove2", "sounds/eat2.mp3", "sounds/when-eating-ccokies.mp3", ":GlassAni2",
         1.5},
        {"@520", ":GlassMove2", "sounds/drink.mp3", "sounds/when-drinking.mp3", ":CookAni3", 4.0},
        {"@440", ":CookMove3", "sounds/eat3.mp3", "sounds/when-eating-ccokies.mp3", ":GlassAni3",
         1.5},
        {"@710", ":GlassMove3", "sounds/drink.mp3", "sounds/when-drinking.mp3", nullptr, 4.0},
    };
    for (int number = 1; number <= 6; ++number) {
        SCOPED_TRACE(number);
        const Serving& serving = servings[number - 1];
        // Both sounds return in later rows, drink.mp3 for all three glasses, so they are compared
        // with their counts from before the tap.
        const size_t sounds = countEffect(serving.sound);
        const size_t afters = countEffect(serving.after);
        const int64_t served = tapAt(party->workingItem(number));
        EXPECT_FALSE(party->step(item(number)).armed);
        EXPECT_TRUE(played(std::string("PartyJucieEating") + serving.stop));
        EXPECT_TRUE(played(std::string("PartyJucieEating") + serving.move));
        expectOnFrame(served, framesOf(0.5),
                      [&] { return countEffect(serving.sound) == sounds + 1; });
        // Counted from the same tap as the sound before: a cookie's two sounds come on frames 15
        // and 45, a glass's on 15 and 120.
        expectOnFrame(served, framesOf(serving.toNext),
                      [&] { return countEffect(serving.after) == afters + 1; });
        // The next item is armed on the very frame of the closing sound, so it is checked without
        // waiting. The last glass has no successor.
        if (serving.next != nullptr) {
            EXPECT_TRUE(played(std::string("PartyJucieEating") + serving.next));
            ASSERT_TRUE(party->step(item(number + 1)).armed);
        }
    }

    // The camera: a squeezed layer is photographed whole, without home and camera, framed.
    party->setScaleY(0.9f);
    const int64_t photographed = tapAt(party->cameraButton());
    EXPECT_EQ(countEffect("sounds/camera.mp3"), 1u);
    EXPECT_FALSE(party->homeButton()->isVisible());
    EXPECT_FALSE(party->cameraButton()->isVisible());
    EXPECT_TRUE(party->photoFrame()->isVisible());
    // The layer was squeezed to 0.9 just before the tap, so a scale of 1 shows that the scene
    // itself restored it for the picture.
    EXPECT_EQ(party->scaleY(), 1.0f);
    ASSERT_EQ(events().named("capture").size(), 1u);
    EXPECT_TRUE(std::get<bool>(*events().named("capture")[0].field("ok")));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dataDir_) / "GalleryImageName.png"));
    const std::vector<eng::Event> scenes = events().named("scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back().text("op"), "replace");
    // The record keeps the fade as a double; it is narrowed so that it compares with the float
    // 0.8f.
    EXPECT_FLOAT_EQ(float(std::get<double>(*scenes.back().field("fade"))), 0.8f);
    expectThePhotoScreenAfterTheFade(photographed);
}

// Chains started by touches fire exactly ceil(30 D) frames after the touch's frame; the two
// timers of a cookie both count from its tap.
TEST_F(PartyTest, StepsFireOnTheirExactFrames) {
    auto* party = start<GamePlayScenceParty>();
    ASSERT_NE(party, nullptr);
    ASSERT_TRUE(
        expectOnFrame(frame(), kFirstGirl, [&] { return party->step("stage girl 1").armed; }));
    const int64_t girlTouch = tapAt(party->stageGirl(1));
    // The three waits are measured from one tap and add up: 1.5 seconds is 45 frames, 3 more make
    // 135, and 5 more make 285. framesUntil returns the number itself, so a failure shows how far
    // off the beat was.
    EXPECT_EQ(framesUntil(girlTouch, [&] { return played("Girl1:HandAni1"); }), 45);
    EXPECT_EQ(framesUntil(girlTouch, [&] { return played("PartyScene:ShowBoard1"); }), 135);
    EXPECT_EQ(framesUntil(girlTouch, [&] { return party->step("stage girl 2").armed; }), 285);

    const int64_t girl2 = tapAt(party->stageGirl(2));
    ASSERT_TRUE(
        expectOnFrame(girl2, kThirdGirl, [&] { return party->step("stage girl 3").armed; }));
    const int64_t girl3 = tapAt(party->stageGirl(3));
    ASSERT_TRUE(expectOnFrame(girl3, kCup, [&] { return party->step("cup").armed; }));
    const int64_t cupTouch = tapAt(party->working1());
    EXPECT_EQ(framesUntil(cupTouch, [&] { return party->eatingLayout()->isVisible(); }), 90);
    EXPECT_EQ(framesUntil(cupTouch, [&] { return party->step("camera").armed; }), 120);

    ASSERT_TRUE(expectOnFrame(cupTouch, kFirstWork, [&] { return party->step("work 1").armed; }));
    for (int number = 1; number <= 5; ++number) {
        const int64_t worked = tapAt(party->work(number));
        // The fifth work is the machine, and what follows it is no work but the first cookie,
        // hence the choice inside the condition.
        ASSERT_TRUE(expectOnFrame(worked, kWorks[number - 1], [&] {
            return number < 5 ? party->step(work(number + 1)).armed
                              : party->step("girl 1 cookie").armed;
        }));
    }
    const int64_t cookieTouch = tapAt(party->workingItem(1));
    EXPECT_EQ(framesUntil(cookieTouch, [&] { return countEffect("sounds/eat1.mp3") == 1; }), 15);
    // Still counted from the cookie's tap: 1.5 seconds give 45. Were this timer started by the
    // eating sound, it would be 15 + 45 = 60.
    EXPECT_EQ(framesUntil(cookieTouch, [&] { return party->step("girl 1 glass").armed; }), 45);
}

// Home from the stage switches the music back at once.
TEST_F(PartyTest, HomeSwitchesTheMusicBackAtOnce) {
    auto* party = start<GamePlayScenceParty>();
    ASSERT_NE(party, nullptr);
    // One second in, the first girl's step is still 4 seconds away, so home is tried in the middle
    // of the intro.
    stepFrames(framesOf(1.0));
    const int64_t home = tapAt(party->homeButton());
    // The list covers everything since the scene started: the entry's stop and play, then the same
    // pair for the way back. It is compared before the fade is waited for.
    EXPECT_EQ(music(), (std::vector<std::string>{"stop", "play sounds/music-turn-on.mp3", "stop",
                                                 "play sounds/bg.mp3"}));
    EXPECT_EQ(replacements(), 1u);
    expectOnFrame(home, framesOf(0.5), [] { return !eng::Director::instance().isInTransition(); });
    EXPECT_NE(runningScreen<GamePlaySceneSelection>(), nullptr);
}

// The camera may be used before the juice is made.
TEST_F(PartyTest, TheCameraBeforeTheJuiceLeadsToThePhotoScreen) {
    attachRenderer();
    auto* party = start<GamePlayScenceParty>();
    ASSERT_NE(party, nullptr);
    playToTheTable(party);
    // The camera is armed 6.1 seconds before the first ingredient, and the photo is taken inside
    // that gap.
    EXPECT_FALSE(party->step("work 1").armed);
    expectThePhotoScreenAfterTheFade(tapAt(party->cameraButton()));
}

// A full or read-only data folder (here: a folder where the picture should go) fails the
// capture. The player is not stuck: touches and the back key reach the scene again, home and
// the camera come back, and a notice and a log line say that the photo was not saved.
TEST_F(PartyTest, AFailedCaptureGivesTheSceneBackWithANotice) {
    attachRenderer();
    auto* party = start<GamePlayScenceParty>();
    ASSERT_NE(party, nullptr);
    const int64_t cup = playToTheTable(party);
    // Waited for so that an ingredient is ready to be tapped after the failure, as proof that
    // touches arrive again.
    ASSERT_TRUE(expectOnFrame(cup, kFirstWork, [&] { return party->step("work 1").armed; }));
    // A folder under the picture's name keeps a file from being written there.
    std::filesystem::create_directory(std::filesystem::path(dataDir_) / "GalleryImageName.png");
    // Compared after the failed capture: whatever was added or removed to hold touches back must
    // be undone, or the count would differ.
    const size_t listeners = eng::Director::instance().eventDispatcher().listenerCount();

    tap(party->cameraButton());
    ASSERT_EQ(events().named("capture").size(), 1u);
    EXPECT_FALSE(std::get<bool>(*events().named("capture")[0].field("ok")));
    EXPECT_EQ(replacements(), 0u);
    EXPECT_EQ(eng::Director::instance().eventDispatcher().listenerCount(), listeners);
    EXPECT_TRUE(party->homeButton()->isVisible());
    EXPECT_TRUE(party->cameraButton()->isVisible());
    EXPECT_FALSE(party->photoFrame()->isVisible());
    eng::Node* notice = party->childByName("photoNotSaved");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    bool logged = false;
    for (const eng::Event& event : events().named("log")) {
        logged = logged || event.text("text").find("the photo was not saved") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    // 105 frames, 3 seconds and another half, after which the node has to be gone from the scene
    // and not merely hidden.
    stepFrames(framesOf({3.0, 0.5}));
    EXPECT_EQ(party->childByName("photoNotSaved"), nullptr) << "the notice goes by itself";

    // The scene plays on, the back key opens the exit dialog and the camera can try again.
    const size_t selections = countEffect("sounds/selection.mp3");
    tap(party->work(1));
    EXPECT_FALSE(party->step("work 1").armed);
    EXPECT_EQ(countEffect("sounds/selection.mp3"), selections + 1);
    // A key press is a down and an up. The first press opens the dialog, the second closes it
    // again, which has to happen before the camera is tried.
    eng::Director::instance().eventDispatcher().dispatchKey(eng::kKeyBack, true);
    eng::Director::instance().eventDispatcher().dispatchKey(eng::kKeyBack, false);
    ASSERT_NE(party->exitDialog(), nullptr);
    EXPECT_TRUE(party->exitDialog()->isOpen());
    eng::Director::instance().eventDispatcher().dispatchKey(eng::kKeyBack, true);
    eng::Director::instance().eventDispatcher().dispatchKey(eng::kKeyBack, false);
    EXPECT_FALSE(party->exitDialog()->isOpen());
    stepFrames(framesOf(0.5));
    // With the empty folder removed the name is free and the same camera button can succeed.
    std::filesystem::remove(std::filesystem::path(dataDir_) / "GalleryImageName.png");
    expectThePhotoScreenAfterTheFade(tapAt(party->cameraButton()));
    // Events were not cleared in between, so the failed capture and the successful one make two.
    EXPECT_EQ(events().named("capture").size(), 2u);
}

}  // namespace
