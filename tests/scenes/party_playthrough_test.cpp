// The party from its entry to the photo screen, played by touches alone: the three girls' show,
// the prize cup, the juice, the cookies and glasses, and the camera.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "eng/director.h"
#include "eng/gl_context.h"
#include "eng/node.h"
#include "eng/renderer.h"
#include "eng/sprite.h"
#include "scenes/GamePlayScenceParty.h"
#include "scenes_fixture.h"
#include "screens/GamePlaySceneSelection.h"
#include "screens/GamePlaySceneSnapShot.h"

namespace {

eng::HeadlessGLContext* sharedContext() {
    static std::unique_ptr<eng::HeadlessGLContext> context =
        eng::HeadlessGLContext::create(960, 640);
    return context.get();
}

class PartyTest : public ScenesTest {
  protected:
    void TearDown() override {
        ScenesTest::TearDown();
        renderer_.reset();
    }

    // The camera's capture needs pixels to write.
    void attachRenderer() {
        ASSERT_NE(sharedContext(), nullptr) << "no headless EGL context";
        sharedContext()->makeCurrent();
        renderer_ = std::make_unique<eng::Renderer>();
        renderer_->setFrameTarget(sharedContext()->framebuffer(), 960, 640);
        eng::Director::instance().setRenderer(renderer_.get());
    }

    size_t playedCount(std::string_view text) const {
        const std::vector<std::string> texts = animations();
        return size_t(std::count(texts.begin(), texts.end(), text));
    }

    static int64_t frame() { return int64_t(eng::Director::instance().frameIndex()); }
    // Steps frames until `reached` holds; the frames since `from`, or -1 after 900 frames.
    static int64_t framesUntil(int64_t from, const std::function<bool()>& reached) {
        for (int i = 0; i < 900 && !reached(); ++i) {
            eng::Director::instance().stepFrame();
        }
        return reached() ? frame() - from : -1;
    }
    // A tap; the frame its touch began on.
    static int64_t tapAt(eng::Node* node) {
        press(centre(node));
        const int64_t began = frame();
        release(centre(node));
        return began;
    }

    // Where the hand's ring spreads from, in the scene layer's coordinates.
    static eng::Vec2 fingertip(GamePlayScenceParty* party) {
        eng::Node* hand = party->handHint();
        return party->convertToNodeSpace(
            hand->convertToWorldSpace(hand->childByName("ring")->position()));
    }

    // "play PATH" and "stop" of the background music, in order.
    std::vector<std::string> music() const {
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

    // Plays the stage through to the cup carried off: the scene at the table with its camera.
    void playToTheTable(GamePlayScenceParty* party) {
        stepSeconds(5.1);
        ASSERT_TRUE(party->stageGirlArmed[0]);
        tap(party->stageGirl(1));
        stepSeconds(9.6);
        ASSERT_TRUE(party->stageGirlArmed[1]);
        tap(party->stageGirl(2));
        stepSeconds(12.6);
        ASSERT_TRUE(party->stageGirlArmed[2]);
        tap(party->stageGirl(3));
        stepSeconds(10.7);
        ASSERT_TRUE(party->working1Armed);
        tap(party->working1());
        stepSeconds(4.1);
        ASSERT_TRUE(party->cameraArmed);
    }

    void expectThePhotoScreenAfterTheFade() {
        stepSeconds(0.9);
        EXPECT_NE(runningScreen<GamePlaySceneSnapShot>(), nullptr);
        expectNothingMissing();
    }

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
    stepSeconds(3.1);
    EXPECT_TRUE(played("GirlBg:girlComing1"));
    EXPECT_FALSE(party->stageGirlArmed[0]);
    stepSeconds(2.0);
    ASSERT_TRUE(party->stageGirlArmed[0]);
    EXPECT_TRUE(party->handHint()->isVisible());
    EXPECT_TRUE(GamePlayScene::hits(party->stageGirl(1), fingertip(party)));

    // Girls 1 and 2 show themselves in turn.
    struct Show {
        int number;
        const char* walk;
        const char* speech;
        const char* board;
        const char* back;
        double toNext;
    };
    const Show shows[] = {
        {1, "GirlBg:girlComingOnStage", "sounds/PartySpeake1.mp3", "PartyScene:ShowBoard1",
         "GirlBg:girlBack1", 9.5},
        {2, "GirlBg:GirlStage2", "sounds/PartySpeake2.mp3", "PartyScene:ShowBoard2",
         "GirlBg:girlBack2", 12.5},
    };
    for (const Show& show : shows) {
        SCOPED_TRACE(show.number);
        const std::string girl = "Girl" + std::to_string(show.number);
        tap(party->stageGirl(show.number));
        EXPECT_FALSE(party->stageGirlArmed[show.number - 1]);
        EXPECT_TRUE(played(girl + "@60"));
        EXPECT_TRUE(played(show.walk));
        EXPECT_FALSE(party->handHint()->isVisible());
        EXPECT_EQ(countEffect("sounds/taking-step.mp3"), size_t(show.number));
        stepSeconds(show.toNext);
        EXPECT_EQ(countEffect(show.speech), 1u);
        EXPECT_TRUE(played(girl + ":HandAni1"));
        EXPECT_TRUE(played(show.board));
        EXPECT_TRUE(played(show.back));
        ASSERT_TRUE(party->stageGirlArmed[show.number]);
        EXPECT_TRUE(party->handHint()->isVisible());
    }

    // Girl 3 wins; the hand points at the cup.
    tap(party->stageGirl(3));
    EXPECT_TRUE(played("GirlBg:GirlStage3"));
    EXPECT_EQ(party->handHint()->position(), eng::Vec2(9.19f, 580));
    stepSeconds(10.7);
    EXPECT_EQ(countEffect("sounds/PartySpeake3.mp3"), 1u);
    EXPECT_TRUE(played("Girl3:HandAni2"));
    EXPECT_TRUE(played("PartyScene:ShowBoard3"));
    EXPECT_EQ(countEffect("sounds/when-she-win.mp3"), 1u);
    EXPECT_TRUE(played("PartyScene:PopUpComing"));
    EXPECT_TRUE(played("Pop1:lipAni1"));
    EXPECT_TRUE(played("Pop1@60"));
    EXPECT_TRUE(played("PartyScene:PopUpOut"));
    EXPECT_EQ(countEffect("sounds/when-girl-win.mp3"), 1u);
    ASSERT_TRUE(party->working1Armed);
    EXPECT_TRUE(party->handHint()->isVisible());
    EXPECT_TRUE(GamePlayScene::hits(party->working1(), fingertip(party)));

    // The cup goes to the winner and the party moves to the table.
    tap(party->working1());
    EXPECT_FALSE(party->working1Armed);
    EXPECT_TRUE(played("PartyScene:TroffMove"));
    EXPECT_FALSE(party->handHint()->isVisible());
    EXPECT_EQ(party->handHint()->position(), eng::Vec2(473.78f, 494.12f));
    stepSeconds(3.1);
    EXPECT_EQ(music().back(), "play sounds/bg.mp3");
    EXPECT_FALSE(party->mainLayout()->isVisible());
    EXPECT_TRUE(party->eatingLayout()->isVisible());
    stepSeconds(1.0);
    EXPECT_TRUE(party->cameraArmed);
    EXPECT_TRUE(party->cameraButton()->isVisible());
    EXPECT_TRUE(played("PartyJucieEating:PopUpcoming"));
    stepSeconds(6.1);
    EXPECT_EQ(countEffect("sounds/partyPop11.mp3"), 1u);
    EXPECT_EQ(playedCount("Pop1:lipAni1"), 2u);
    EXPECT_TRUE(played("PartyJucieEating:POpUpOut"));
    EXPECT_TRUE(played("PartyJucieEating:JuiceBgComing"));
    EXPECT_TRUE(played("JuiceBg:WorkAni1"));
    ASSERT_TRUE(party->workArmed[0]);

    // The juice: four ingredients, then the machine.
    const int dropFrames[] = {30, 110, 190, 270};
    for (int number = 1; number <= 4; ++number) {
        SCOPED_TRACE(number);
        const size_t selections = countEffect("sounds/selection.mp3");
        tap(party->work(number));
        EXPECT_FALSE(party->workArmed[number - 1]);
        EXPECT_EQ(countEffect("sounds/selection.mp3"), selections + 1);
        EXPECT_TRUE(played("JuiceBg@" + std::to_string(dropFrames[number - 1])));
        EXPECT_TRUE(played("JuiceBg:Move" + std::to_string(number)));
        stepSeconds(number < 4 ? 1.0 : 2.9);
        ASSERT_TRUE(party->workArmed[number]);
        if (number < 4) {
            EXPECT_TRUE(played("JuiceBg:WorkAni" + std::to_string(number + 1)));
        }
    }
    EXPECT_TRUE(party->handHint()->isVisible());
    EXPECT_TRUE(GamePlayScene::hits(party->work(5), fingertip(party)));
    tap(party->work(5));
    EXPECT_FALSE(party->handHint()->isVisible());
    EXPECT_TRUE(played("JuiceBg:MachineWorking"));
    stepSeconds(6.6);
    EXPECT_TRUE(played("JuiceBg:GlassComing"));
    EXPECT_TRUE(played("JuiceBg:JucieDrop"));
    EXPECT_TRUE(played("PartyJucieEating:JuiceBgOut"));
    EXPECT_TRUE(played("PartyJucieEating:CookAni1"));
    ASSERT_TRUE(party->workingItemArmed[0]);

    // The table: each girl eats her cookie and drinks her glass.
    struct Serving {
        const char* stop;
        const char* move;
        const char* sound;
        const char* after;
        const char* next;
        double toNext;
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
        const size_t sounds = countEffect(serving.sound);
        const size_t afters = countEffect(serving.after);
        tap(party->workingItem(number));
        EXPECT_FALSE(party->workingItemArmed[number - 1]);
        EXPECT_TRUE(played(std::string("PartyJucieEating") + serving.stop));
        EXPECT_TRUE(played(std::string("PartyJucieEating") + serving.move));
        stepSeconds(serving.toNext);
        EXPECT_EQ(countEffect(serving.sound), sounds + 1);
        EXPECT_EQ(countEffect(serving.after), afters + 1);
        if (serving.next != nullptr) {
            EXPECT_TRUE(played(std::string("PartyJucieEating") + serving.next));
            ASSERT_TRUE(party->workingItemArmed[number]);
        }
    }

    // The camera: a squeezed layer is photographed whole, without home and camera, framed.
    party->setScaleY(0.9f);
    tap(party->cameraButton());
    EXPECT_EQ(countEffect("sounds/camera.mp3"), 1u);
    EXPECT_FALSE(party->homeButton()->isVisible());
    EXPECT_FALSE(party->cameraButton()->isVisible());
    EXPECT_TRUE(party->photoFrame()->isVisible());
    EXPECT_EQ(party->scaleY(), 1.0f);
    ASSERT_EQ(events().named("capture").size(), 1u);
    EXPECT_TRUE(std::get<bool>(*events().named("capture")[0].field("ok")));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dataDir_) / "GalleryImageName.png"));
    const std::vector<eng::Event> scenes = events().named("scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back().text("op"), "replace");
    EXPECT_FLOAT_EQ(float(std::get<double>(*scenes.back().field("fade"))), 0.8f);
    expectThePhotoScreenAfterTheFade();
}

// Chains started by touches fire exactly ceil(30 D) frames after the touch's frame; the two
// timers of a cookie both count from its tap.
TEST_F(PartyTest, StepsFireOnTheirExactFrames) {
    auto* party = start<GamePlayScenceParty>();
    ASSERT_NE(party, nullptr);
    stepSeconds(5.1);
    const int64_t girlTouch = tapAt(party->stageGirl(1));
    EXPECT_EQ(framesUntil(girlTouch, [&] { return played("Girl1:HandAni1"); }), 45);
    EXPECT_EQ(framesUntil(girlTouch, [&] { return played("PartyScene:ShowBoard1"); }), 135);
    EXPECT_EQ(framesUntil(girlTouch, [&] { return party->stageGirlArmed[1]; }), 285);

    tap(party->stageGirl(2));
    stepSeconds(12.6);
    tap(party->stageGirl(3));
    stepSeconds(10.7);
    const int64_t cupTouch = tapAt(party->working1());
    EXPECT_EQ(framesUntil(cupTouch, [&] { return party->eatingLayout()->isVisible(); }), 90);
    EXPECT_EQ(framesUntil(cupTouch, [&] { return party->cameraArmed; }), 120);

    stepSeconds(6.2);
    ASSERT_TRUE(party->workArmed[0]);
    for (int number = 1; number <= 5; ++number) {
        tap(party->work(number));
        stepSeconds(number < 4 ? 1.0 : number == 4 ? 2.9 : 6.6);
    }
    ASSERT_TRUE(party->workingItemArmed[0]);
    const int64_t cookieTouch = tapAt(party->workingItem(1));
    EXPECT_EQ(framesUntil(cookieTouch, [&] { return countEffect("sounds/eat1.mp3") == 1; }), 15);
    EXPECT_EQ(framesUntil(cookieTouch, [&] { return party->workingItemArmed[1]; }), 45);
}

// Home from the stage switches the music back at once.
TEST_F(PartyTest, HomeSwitchesTheMusicBackAtOnce) {
    auto* party = start<GamePlayScenceParty>();
    ASSERT_NE(party, nullptr);
    stepSeconds(1.0);
    tap(party->homeButton());
    EXPECT_EQ(music(), (std::vector<std::string>{"stop", "play sounds/music-turn-on.mp3", "stop",
                                                 "play sounds/bg.mp3"}));
    EXPECT_EQ(replacements(), 1u);
    stepSeconds(0.6);
    EXPECT_NE(runningScreen<GamePlaySceneSelection>(), nullptr);
}

// The camera may be used before the juice is made.
TEST_F(PartyTest, TheCameraBeforeTheJuiceLeadsToThePhotoScreen) {
    attachRenderer();
    auto* party = start<GamePlayScenceParty>();
    ASSERT_NE(party, nullptr);
    playToTheTable(party);
    EXPECT_FALSE(party->workArmed[0]);
    tap(party->cameraButton());
    expectThePhotoScreenAfterTheFade();
}

// Once the camera is tapped no touch reaches the scene, even when the capture fails.
TEST_F(PartyTest, AfterTheCameraNoTouchReachesTheSceneWhenTheCaptureFails) {
    auto* party = start<GamePlayScenceParty>();
    ASSERT_NE(party, nullptr);
    playToTheTable(party);
    stepSeconds(6.1);
    ASSERT_TRUE(party->workArmed[0]);
    tap(party->cameraButton());
    ASSERT_EQ(events().named("capture").size(), 1u);
    EXPECT_FALSE(std::get<bool>(*events().named("capture")[0].field("ok")));
    const size_t selections = countEffect("sounds/selection.mp3");
    tap(party->work(1));
    tap(party->homeButton());
    stepSeconds(1.0);
    EXPECT_TRUE(party->workArmed[0]);
    EXPECT_EQ(countEffect("sounds/selection.mp3"), selections);
    EXPECT_EQ(replacements(), 0u);
    EXPECT_EQ(runningScreen<GamePlayScenceParty>(), party);
}

}  // namespace
