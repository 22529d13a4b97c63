/*
 * Tests the sound service against a headless audio backend that records each call made to it. A
 * test usually stores the music and effect switches, builds a Music, which takes its state from
 * them, and then compares three things: the service's own state, the calls that reached the
 * backend and the settings that were written. The switches must be stored before the service is
 * built. Muting works through the volume, so a muted track keeps playing. The later tests cover
 * the sound button, which lives in a menu on a layer and so has a lifetime apart from its service.
 */
#include <string>
#include <vector>

#include "eng/event_dispatcher.h"
#include "eng/menu.h"
#include "eng/scene.h"
#include "eng/sprite.h"
#include "settings/SettingsKeys.h"
#include "shell/Music.h"
#include "shell_test_support.h"

namespace {

// Gives each test a running scene with one layer, which the service uses to time delayed effects
// and to hold its button.
class MusicTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A fixed step of 1/30 s lets tests count a delay in whole frames.
        eng::Director::instance().setAnimationInterval(1.0 / 30.0);
        scene_ = eng::Scene::create();
        layer_ = eng::Layer::create();
        scene_->addChild(layer_);
        eng::Director::instance().runWithScene(scene_);
    }

    // Call this before building a Music, since the constructor reads the switches. The records are
    // cleared last, so writing the switches leaves no trace in what a test counts.
    void setSwitches(bool sound, bool effects) {
        settings::soundState.write(sound);
        settings::effectState.write(effects);
        audio().clearCalls();
        events().clear();
    }

    // Counts calls that got through to the backend. Zero after a request to Music means that the
    // service itself held the request back.
    size_t callsOf(eng::HeadlessAudio::Call::Kind kind) const {
        size_t count = 0;
        for (const auto& call : eng::AudioEngine::instance().headless()->calls()) {
            count += call.kind == kind ? 1 : 0;
        }
        return count;
    }

    // Plain pointers, set anew by SetUp; the fixture does not delete them.
    eng::Scene* scene_ = nullptr;
    eng::Layer* layer_ = nullptr;
};

using Kind = eng::HeadlessAudio::Call::Kind;

// One setting of the music switch with the volume it must lead to; the name labels the generated
// test.
struct SwitchCase {
    const char* name;
    bool sound;
    float volume;
};

class MusicVolumeTest : public MusicTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(MusicVolumeTest, ConstructionAppliesTheMusicSwitchToTheVolume) {
    setSwitches(GetParam().sound, true);
    Music music;
    EXPECT_EQ(music.soundState(), GetParam().sound);
    EXPECT_FLOAT_EQ(eng::AudioEngine::instance().backgroundMusicVolume(), GetParam().volume);
    // The constructor makes a single audio call, and it is about volume: with the switch off it
    // sets 0 and does not send a stop.
    ASSERT_EQ(audio().calls().size(), 1u);
    EXPECT_EQ(audio().calls()[0].kind, Kind::MusicVolume);
}

INSTANTIATE_TEST_SUITE_P(Switches, MusicVolumeTest,
                         ::testing::Values(SwitchCase{"MusicOn", true, 1.0f},
                                           SwitchCase{"MusicOff", false, 0.0f}),
                         kCaseName);

TEST_F(MusicTest, AbsentSwitchesReadAsOff) {
    // No switches are stored first, so this shows what the service assumes when it finds none.
    Music music;
    EXPECT_FALSE(music.soundState());
    EXPECT_FALSE(music.effectState());
}

TEST_F(MusicTest, WithEffectsOffNothingIsPlayedAndTheIdIsZero) {
    setSwitches(true, false);
    Music music;
    // Drops the volume call made by the constructor.
    audio().clearCalls();
    // Zero stands for no effect; a real effect gets an id other than zero.
    EXPECT_EQ(music.playEffect("sounds/tap.mp3", false), 0u);
    music.playEffectWithDelay("sounds/tap.mp3", 0.5f, layer_);
    // Twice the delay of 0.5 s, so an effect that was merely postponed would have played by now.
    eng::Director::instance().stepSeconds(1.0);
    EXPECT_EQ(callsOf(Kind::PlayEffect), 0u);
    EXPECT_TRUE(events().named("effect").empty());
    music.stopEffect(0);  // harmless
}

TEST_F(MusicTest, WithEffectsOnTheDelayedEffectPlaysWhenItsDelayEnds) {
    setSwitches(true, true);
    Music music;
    music.playEffectWithDelay("sounds/tap.mp3", 0.5f, layer_);
    // Half a second is 15 frames of 1/30 s. After 14 frames only about 0.467 s have passed, so
    // nothing may play yet; the next frame completes the delay.
    eng::Director::instance().stepFrames(14);
    EXPECT_EQ(callsOf(Kind::PlayEffect), 0u);
    eng::Director::instance().stepFrames(1);
    ASSERT_EQ(callsOf(Kind::PlayEffect), 1u);
    // The check above has confirmed that one effect was played, so it is the first entry here.
    const auto& effect = audio().effects().begin()->second;
    EXPECT_EQ(effect.path, "sounds/tap.mp3");
    EXPECT_FALSE(effect.params.loop);
    EXPECT_FLOAT_EQ(effect.params.pitch, 1.0f);
    EXPECT_FLOAT_EQ(effect.params.pan, 0.0f);
    EXPECT_FLOAT_EQ(effect.params.gain, 1.0f);
}

TEST_F(MusicTest, EffectsStopByIdAndAllAtOnce) {
    setSwitches(true, true);
    Music music;
    // The first effect loops and so would not end by itself; its silence below must come from
    // stopEffect.
    const unsigned first = music.playEffect("sounds/a.mp3", true);
    const unsigned second = music.playEffect("sounds/b.mp3", false);
    EXPECT_NE(first, 0u);
    music.stopEffect(first);
    EXPECT_FALSE(audio().isEffectPlaying(first));
    // Stopping by id leaves the other effect alone.
    EXPECT_TRUE(audio().isEffectPlaying(second));
    music.stopAllEffect();
    EXPECT_TRUE(audio().effects().empty());
}

// Starting and stopping are listed apart, because the switch holds back each of the two requests
// on its own.
struct MusicSwitchCase {
    const char* name;
    bool sound;
    bool startsMusic;
    bool stopReachesTheEngine;
};

class MusicSwitchTest : public MusicTest, public ::testing::WithParamInterface<MusicSwitchCase> {};

TEST_P(MusicSwitchTest, PlayAndStopHonourTheMusicSwitch) {
    setSwitches(GetParam().sound, true);
    Music music;
    // With the switch off this request is dropped before it gets to the backend.
    music.playbackGroundMusic("sounds/menu.mp3");
    EXPECT_EQ(callsOf(Kind::PlayMusic), GetParam().startsMusic ? 1u : 0u);
    EXPECT_EQ(music.isBackGroundMusicPlaying(), GetParam().startsMusic);
    if (GetParam().startsMusic) {
        EXPECT_TRUE(audio().musicLoops());
    }
    // Started on the engine directly, past the service, so that a track is playing in both cases
    // and the stop request has something to act on.
    eng::AudioEngine::instance().playBackgroundMusic("sounds/other.mp3", true);
    music.stopbackGroundMusic();
    EXPECT_EQ(callsOf(Kind::StopMusic), GetParam().stopReachesTheEngine ? 1u : 0u);
    // With the switch off the stop is ignored too, and the track started directly goes on playing.
    EXPECT_EQ(audio().isMusicPlaying(), !GetParam().stopReachesTheEngine);
}

INSTANTIATE_TEST_SUITE_P(Switches, MusicSwitchTest,
                         ::testing::Values(MusicSwitchCase{"MusicOn", true, true, true},
                                           MusicSwitchCase{"MusicOff", false, false, false}),
                         kCaseName);

TEST_F(MusicTest, VolumeIsSetWhateverTheSwitch) {
    setSwitches(false, true);
    Music music;
    // The constructor has set the volume to 0 because the switch is off; an explicit volume still
    // goes through unchanged.
    music.setbackGroundMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(eng::AudioEngine::instance().backgroundMusicVolume(), 0.25f);
}

TEST_F(MusicTest, BothButtonFormsPlaceTheButtonInAMenuOfItsOwn) {
    setSwitches(true, true);
    Music byPoint;
    Music byNumbers;
    // One call takes a point, the other two numbers. Each service gets its own button and menu,
    // and both must come out alike.
    byPoint.addSoundButton(eng::Vec2(750, 60), layer_);
    byNumbers.addSoundButton(750, 60, layer_);
    for (Music* music : {&byPoint, &byNumbers}) {
        ASSERT_NE(music->buttonMenu(), nullptr);
        EXPECT_EQ(music->buttonMenu()->parent(), layer_);
        EXPECT_EQ(music->buttonMenu()->localZOrder(), 2);
        // With the menu at the origin, the button's position inside it is also its position on the
        // layer.
        EXPECT_EQ(music->buttonMenu()->position(), eng::Vec2(0, 0));
        EXPECT_EQ(music->buttonMenu()->childCount(), 1u);
        EXPECT_EQ(music->soundButton()->parent(), music->buttonMenu());
        EXPECT_EQ(music->soundButton()->position(), eng::Vec2(750, 60));
        EXPECT_EQ(music->soundButton()->normalImage()->pictureName(), "soundOn.png");
        EXPECT_EQ(music->soundButton()->selectedImage()->pictureName(), "soundOn.png");
    }
}

TEST_F(MusicTest, TheButtonMutesByVolumeWithoutStoppingTheMusic) {
    setSwitches(true, true);
    Music music;
    music.addSoundButton(900, 60, layer_);
    music.playbackGroundMusic("sounds/menu.mp3");
    // Forgets the start of the track, so the counts at the end cover just the two presses.
    audio().clearCalls();
    events().clear();

    music.menuSoundCallback(music.soundButton());
    EXPECT_FALSE(music.soundState());
    EXPECT_FALSE(settings::soundState.read(true));
    EXPECT_FLOAT_EQ(eng::AudioEngine::instance().backgroundMusicVolume(), 0.0f);
    EXPECT_TRUE(audio().isMusicPlaying());
    eng::Sprite* shown = music.soundButton()->normalImage();
    EXPECT_EQ(shown->pictureName(), "soundOff.png");
    // One sprite serves as both the normal and the pressed picture, so the button looks the same
    // while it is held down.
    EXPECT_EQ(music.soundButton()->selectedImage(), shown);
    // Only the music switch is written: effects keep playing.
    EXPECT_EQ(writes(), std::vector<std::string>{"soundState=false"});

    // The second press brings back full volume and the first picture. The track was never stopped,
    // so it needs no new start.
    music.menuSoundCallback(music.soundButton());
    EXPECT_TRUE(music.soundState());
    EXPECT_FLOAT_EQ(eng::AudioEngine::instance().backgroundMusicVolume(), 1.0f);
    EXPECT_EQ(music.soundButton()->normalImage()->pictureName(), "soundOn.png");
    EXPECT_EQ(callsOf(Kind::StopMusic), 0u);
    EXPECT_EQ(callsOf(Kind::PlayMusic), 0u);
}

TEST_F(MusicTest, SwitchingMusicOnNeverStartsMusicThatWasNotStarted) {
    setSwitches(false, true);
    Music music;
    music.addSoundButton(900, 60, layer_);
    // Asked for while the switch is off, so the request is lost; it is not remembered for the
    // moment the music is switched on.
    music.playbackGroundMusic("sounds/menu.mp3");
    music.toggleSound();
    // The toggle restores the volume only, which is why the silence stays.
    EXPECT_FLOAT_EQ(eng::AudioEngine::instance().backgroundMusicVolume(), 1.0f);
    EXPECT_FALSE(audio().isMusicPlaying());
    EXPECT_EQ(callsOf(Kind::PlayMusic), 0u);
}

TEST_F(MusicTest, TheButtonDoesNothingWhileTheGateIsClosed) {
    setSwitches(true, true);
    Music music;
    music.addSoundButton(900, 60, layer_);
    settings::touchState.write(false);
    // Cleared after the gate is written, or that write would appear among the writes checked
    // below.
    audio().clearCalls();
    events().clear();
    // Kept as a pointer, so the test also notices a sprite exchanged for another one with the same
    // picture.
    eng::Sprite* before = music.soundButton()->normalImage();

    music.menuSoundCallback(music.soundButton());
    EXPECT_TRUE(music.soundState());
    EXPECT_EQ(music.soundButton()->normalImage(), before);
    EXPECT_EQ(before->pictureName(), "soundOn.png");
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(audio().calls().empty());
}

TEST_F(MusicTest, AnotherSenderDoesNotToggle) {
    setSwitches(true, true);
    Music music;
    music.addSoundButton(900, 60, layer_);
    Music other;
    other.addSoundButton(100, 60, layer_);
    // The callback compares the sender with its own button, so a press that belongs to another
    // service changes neither the state nor the stored switch.
    music.menuSoundCallback(other.soundButton());
    EXPECT_TRUE(music.soundState());
    EXPECT_TRUE(settings::soundState.read());
}

TEST_F(MusicTest, TheNextScreensButtonShowsTheSwitchLeftByTheLastOne) {
    setSwitches(true, true);
    {
        // This service is gone before the next one is built, so the new state can travel only
        // through the stored setting.
        Music first;
        first.addSoundButton(750, 60, layer_);
        first.toggleSound();
    }
    Music next;
    next.addSoundButton(900, 60, layer_);
    EXPECT_EQ(next.soundButton()->normalImage()->pictureName(), "soundOff.png");
    EXPECT_EQ(next.soundButton()->selectedImage()->pictureName(), "soundOff.png");
    // The new service also applies the stored switch to the volume, so the screen starts muted and
    // the picture agrees with the sound.
    EXPECT_FLOAT_EQ(eng::AudioEngine::instance().backgroundMusicVolume(), 0.0f);
}

// A tap on the button reaches the toggle through the menu like any other tap.
TEST_F(MusicTest, ATapOnTheButtonToggles) {
    // The other tests call the service or the button directly. A real tap has to land within the
    // button's area, which depends on its picture, so the asset folder is set up here.
    eng::FileUtils::instance().setAssetRoot(QM_ASSET_DIR);
    eng::FileUtils::instance().addSearchPath("misc");
    setSwitches(true, true);
    Music music;
    music.addSoundButton(900, 60, layer_);
    eng::EventDispatcher& dispatcher = eng::Director::instance().eventDispatcher();
    dispatcher.dispatchTouch(eng::TouchPhase::Began, 1, {900, 60});
    // The same touch id joins this end to its beginning; together they make one tap.
    dispatcher.dispatchTouch(eng::TouchPhase::Ended, 1, {900, 60});
    EXPECT_FALSE(music.soundState());
    EXPECT_EQ(music.soundButton()->normalImage()->pictureName(), "soundOff.png");
    // A tap beside the button changes nothing.
    dispatcher.dispatchTouch(eng::TouchPhase::Began, 2, {700, 60});
    // This tap lies 200 units to the left of the button. A second toggle would have turned the
    // sound back on.
    dispatcher.dispatchTouch(eng::TouchPhase::Ended, 2, {700, 60});
    EXPECT_FALSE(music.soundState());
}

// The button may outlive its service (it sits on a layer); a press then touches nothing.
TEST_F(MusicTest, AButtonOutlivingItsServiceDoesNothing) {
    setSwitches(true, true);
    // The menu on the layer keeps the button alive after the service is destroyed, so this pointer
    // stays valid past the inner scope.
    eng::MenuItemImage* button = nullptr;
    {
        Music shortLived;
        shortLived.addSoundButton(900, 60, layer_);
        button = shortLived.soundButton();
    }
    events().clear();
    // Runs the button's callback without a touch. The service it was made for no longer exists, so
    // the callback has to notice that and leave the settings alone.
    button->activate();
    EXPECT_TRUE(writes().empty());
}

}  // namespace
