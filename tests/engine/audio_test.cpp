/*
 * Drives the audio facade through its public calls and checks three things: the calls its backend
 * receives, the state the headless backend keeps, and the events an EventRecorder collects. The
 * facade is a process-wide singleton, so the fixture resets it and the file lookup around every
 * test and points the lookup at a temporary folder of empty sound files. Effect ids returned by
 * playEffect link the three views, since the same id appears in the backend's records and in the
 * events. The last test swaps in a counting backend to show that events and volume do not depend
 * on the headless one.
 */
#include "eng/audio.h"

#include <gtest/gtest.h>

#include <set>

#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "engine/temp_folder.h"

namespace {

using eng::AudioEngine;
using eng::EventRecorder;
using eng::FieldValue;
using eng::HeadlessAudio;
using Kind = HeadlessAudio::Call::Kind;

class AudioTest : public ::testing::Test {
  protected:
    // Both singletons are reset before the lookup is configured, because a reset afterwards would
    // discard the asset root and search path.
    void SetUp() override {
        AudioEngine::reset();
        eng::FileUtils::reset();
        eng::FileUtils::instance().setAssetRoot(assets.path());
        eng::FileUtils::instance().addSearchPath("sounds");
        assets.write("sounds/selection.mp3", "");
        assets.write("sounds/rub.mp3", "");
        assets.write("sounds/theme.mp3", "");
    }
    void TearDown() override {
        AudioEngine::reset();
        eng::FileUtils::reset();
    }
    // Dereferences without a check, so it is only for tests that keep the headless backend. After
    // a swap to another kind, audio.headless() is null.
    HeadlessAudio& headless() { return *audio.headless(); }

    testing_support::TempFolder assets;
    // Bound when the fixture is constructed, before SetUp runs, so the tests rely on
    // AudioEngine::reset() keeping the same instance alive.
    AudioEngine& audio = AudioEngine::instance();
};

TEST_F(AudioTest, EffectIdsAreNonZeroAndUnique) {
    std::set<unsigned> ids;
    for (int i = 0; i < 100; ++i) {
        unsigned id = audio.playEffect("selection.mp3");
        EXPECT_NE(id, 0u);
        ids.insert(id);
    }
    // The set drops duplicates, so a single repeated id among the 100 plays would leave it
    // smaller.
    EXPECT_EQ(ids.size(), 100u);
}

TEST_F(AudioTest, StopOneThenStopAllLeavesNothingPlaying) {
    unsigned a = audio.playEffect("selection.mp3");
    unsigned b = audio.playEffect("rub.mp3", true, 1.5f, -0.5f, 0.25f);
    // Names the same file as the first effect, this time with its folder. Stopping the first must
    // leave this one playing, which shows that effects are stopped by id and not by file.
    unsigned c = audio.playEffect("sounds/selection.mp3");
    audio.stopEffect(a);
    audio.stopEffect(0);  // the id of an effect that was never played: harmless
    EXPECT_FALSE(headless().isEffectPlaying(a));
    EXPECT_TRUE(headless().isEffectPlaying(b));
    EXPECT_TRUE(headless().isEffectPlaying(c));
    // This reference points into the backend's own collection, so it must not be used after
    // stopAllEffects() empties that.
    const HeadlessAudio::Effect& rub = headless().effects().at(b);
    // The backend keeps the name as the caller gave it, not the path it resolves to.
    EXPECT_EQ(rub.path, "rub.mp3");
    EXPECT_TRUE(rub.params.loop);
    EXPECT_FLOAT_EQ(rub.params.pitch, 1.5f);
    EXPECT_FLOAT_EQ(rub.params.pan, -0.5f);
    EXPECT_FLOAT_EQ(rub.params.gain, 0.25f);
    audio.stopAllEffects();
    EXPECT_TRUE(headless().effects().empty());
    EXPECT_NE(audio.playEffect("selection.mp3"), 0u);
}

TEST_F(AudioTest, MusicStopKeepsTheTrackAndVolumeIsClamped) {
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("theme.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(headless().musicPath(), "theme.mp3");
    EXPECT_TRUE(headless().musicLoops());
    // Each pair is the volume asked for and the one kept, limited to 0 to 1: 2.0 becomes 1.0 and
    // -1.0 becomes 0.0. Facade and backend must agree on the result.
    for (auto [asked, kept] : {std::pair{0.0f, 0.0f}, {0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}}) {
        audio.setBackgroundMusicVolume(asked);
        EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), kept);
        EXPECT_FLOAT_EQ(headless().musicVolume(), kept);
    }
}

TEST_F(AudioTest, EveryCallIsAnEventInTheLogsTerms) {
    EventRecorder events;
    audio.playBackgroundMusic("theme.mp3", true);
    audio.setBackgroundMusicVolume(0.0f);
    audio.stopBackgroundMusic();
    unsigned id = audio.playEffect("selection.mp3", false);
    audio.stopEffect(id);
    audio.stopAllEffects();

    std::vector<eng::Event> music = events.named("music");
    ASSERT_EQ(music.size(), 3u);
    EXPECT_EQ(music[0].text("op"), "play");
    EXPECT_EQ(music[0].text("path"), "theme.mp3");
    EXPECT_EQ(*music[0].field("loop"), FieldValue(true));
    EXPECT_EQ(music[1].text("op"), "volume");
    EXPECT_EQ(*music[1].field("value"), FieldValue(0.0));
    EXPECT_EQ(music[2].text("op"), "stop");

    std::vector<eng::Event> effects = events.named("effect");
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[0].text("op"), "play");
    EXPECT_EQ(effects[0].text("path"), "selection.mp3");
    EXPECT_EQ(*effects[0].field("loop"), FieldValue(false));
    EXPECT_EQ(*effects[0].field("id"), FieldValue(int64_t{id}));
    EXPECT_EQ(effects[1].text("op"), "stop");
    EXPECT_EQ(*effects[1].field("id"), FieldValue(int64_t{id}));
    EXPECT_EQ(effects[2].text("op"), "stopAll");
    // Both sounds exist in the temporary folder, so no lookup failed.
    EXPECT_TRUE(events.named("missing").empty());
}

TEST_F(AudioTest, HeadlessBackendRecordsEveryCallInOrder) {
    audio.playBackgroundMusic("theme.mp3", false);
    unsigned id = audio.playEffect("rub.mp3", true);
    audio.stopEffect(id);
    audio.stopAllEffects();
    audio.stopBackgroundMusic();
    std::vector<Kind> kinds;
    for (const HeadlessAudio::Call& call : headless().calls())
        kinds.push_back(call.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::PlayMusic, Kind::PlayEffect, Kind::StopEffect,
                                        Kind::StopAllEffects, Kind::StopMusic}));
    // Index 1 is the PlayEffect call, after PlayMusic at index 0.
    EXPECT_EQ(headless().calls()[1].id, id);
}

// A headless run plays sounds for as long as it lasts: what the backend keeps stays bounded.
// Like a mixer out of channels, it ends the oldest non-looping effect, never a looping one.
TEST_F(AudioTest, HeadlessBackendKeepsABoundedRecordAndEndsTheOldestEffects) {
    const unsigned looping = audio.playEffect("rub.mp3", true);
    const unsigned first = audio.playEffect("selection.mp3");
    unsigned last = 0;
    for (size_t i = 0; i < HeadlessAudio::kRecordedCalls; ++i)
        last = audio.playEffect("selection.mp3");
    // Adds one more call, so the total is kRecordedCalls + 3: two plays before the loop, the
    // loop's own, and this stop.
    audio.stopEffect(last);

    EXPECT_EQ(headless().effects().size(), HeadlessAudio::kMaxEffects - 1) << "one was stopped";
    EXPECT_TRUE(headless().isEffectPlaying(looping));
    EXPECT_FALSE(headless().isEffectPlaying(first));
    EXPECT_TRUE(headless().isEffectPlaying(last - 1));
    // Ids are taken to be consecutive. With kMaxEffects at 4, say, and last at 50, the looping
    // effect and 48, 49 and 50 fill the places, so 47 has been ended.
    EXPECT_FALSE(headless().isEffectPlaying(last - HeadlessAudio::kMaxEffects + 1))
        << "the looping effect holds one of the places";

    ASSERT_EQ(headless().calls().size(), HeadlessAudio::kRecordedCalls);
    EXPECT_EQ(headless().calls().back().kind, Kind::StopEffect);
    EXPECT_EQ(headless().calls().back().id, last);
    // The three calls over the limit push out both early plays and the loop's first, whose id is
    // last - kRecordedCalls + 1. The front is therefore the play after it.
    EXPECT_EQ(headless().calls().front().id, last - HeadlessAudio::kRecordedCalls + 2)
        << "the oldest calls are the ones let go";
}

TEST_F(AudioTest, MissingSoundIsReportedAndTheCallGoesOn) {
    EventRecorder events;
    unsigned id = audio.playEffect("sounds/nothing.mp3");
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(headless().isEffectPlaying(id));
    ASSERT_EQ(events.named("missing").size(), 1u);
    EXPECT_EQ(events.named("missing")[0].text("file"), "sounds/nothing.mp3");
    EXPECT_EQ(events.named("effect").size(), 1u);
}

// A backend of another kind still gets every call, and the facade still reports them.
class CountingBackend : public eng::AudioBackend {
  public:
    explicit CountingBackend(int& calls) : calls_(calls) {}
    void playMusic(const std::string&, bool) override { ++calls_; }
    void stopMusic() override { ++calls_; }
    void setMusicVolume(float volume) override {
        ++calls_;
        lastVolume = volume;
    }
    // Not counted, so a query about the music cannot disturb the totals the test expects.
    bool isMusicPlaying() const override { return false; }
    void playEffect(unsigned, const std::string&, const eng::EffectParams&) override { ++calls_; }
    void stopEffect(unsigned) override { ++calls_; }
    void stopAllEffects() override { ++calls_; }
    // Starts outside the 0 to 1 range, so reading 0 later proves that setMusicVolume was called.
    float lastVolume = -1.0f;

  private:
    // Refers to the test's own counter, which must outlive the backend.
    int& calls_;
};

TEST_F(AudioTest, AnotherBackendGetsTheVolumeAndTheSameEvents) {
    audio.setBackgroundMusicVolume(0.0f);
    int calls = 0;
    auto backend = std::make_unique<CountingBackend>(calls);
    // Ownership moves to the engine below, so this plain pointer is good only until the backend is
    // replaced.
    CountingBackend* counting = backend.get();
    audio.setBackend(std::move(backend));
    EXPECT_FLOAT_EQ(counting->lastVolume, 0.0f);
    EXPECT_EQ(audio.headless(), nullptr);
    EventRecorder events;
    audio.playBackgroundMusic("theme.mp3", true);
    audio.playEffect("selection.mp3");
    // One call for the volume handed over by setBackend, one for the music and one for the effect.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(events.named("music").size(), 1u);
    EXPECT_EQ(events.named("effect").size(), 1u);
    // Null brings a headless backend back, and it too receives the current volume.
    audio.setBackend(nullptr);
    ASSERT_NE(audio.headless(), nullptr);
    EXPECT_FLOAT_EQ(audio.headless()->musicVolume(), 0.0f);
}

}  // namespace
