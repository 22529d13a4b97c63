/*
 * Runs the SDL_mixer backend on SDL's dummy driver and checks which music and effects it reports
 * as playing. The fixture writes a short tone and makes its folder the asset root, so sounds are
 * named by file name alone. The driver is picked through an environment variable that has to be
 * set before SdlMixerAudio::open.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "eng/file_utils.h"
#include "sdl_mixer_audio.h"

namespace {

namespace fs = std::filesystem;

// A tenth of a second of a 16-bit mono square wave as a WAV file.
void writeTone(const fs::path& path) {
    // A tenth of a second at this rate is 2205 samples, or 4410 bytes at two bytes each.
    const uint32_t rate = 22050;
    const uint32_t samples = rate / 10;
    std::ofstream out(path, std::ios::binary);
    // The numbers are written in the machine's byte order, which matches the little-endian WAV
    // format on little-endian hosts.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the 44-byte header: 36 + 4410 = 4446.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // The sign flips every 50 samples, so a full wave takes 100, about 220 Hz. Read as signed
    // 16-bit values, the two levels are 8192 and -8192.
    for (uint32_t i = 0; i < samples; ++i)
        u16((i / 50) % 2 ? 0x2000 : 0xE000);
}

class SdlMixerAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("mixer." + std::to_string(::getpid()));
        fs::create_directories(folder);
        writeTone(folder / "tone.wav");
        eng::FileUtils::reset();
        eng::FileUtils::instance().setAssetRoot(folder.string());
    }
    // The driver choice and the asset root are process-wide, so both are undone before the next
    // test.
    void TearDown() override {
        ::unsetenv("SDL_AUDIODRIVER");
        eng::FileUtils::reset();
        fs::remove_all(folder);
    }
    fs::path folder;
};

// SDL's dummy driver mixes without a sound card, so the backend runs for real here.
TEST_F(SdlMixerAudioTest, PlaysAndStopsOnTheDummyDevice) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string reason;
    auto audio = app::SdlMixerAudio::open(&reason);
    ASSERT_TRUE(audio) << reason;
    audio->setMusicVolume(0.5f);
    // The tone is so short that it is looped here; otherwise it could end before the check.
    audio->playMusic("tone.wav", true);
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->stopMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->playMusic("tone.wav", false);  // the kept track starts again
    EXPECT_TRUE(audio->isMusicPlaying());

    // Two ids play the same file at once, which shows that stopping one leaves the other running.
    audio->playEffect(1, "tone.wav", {true, 1.0f, -1.0f, 0.5f});
    audio->playEffect(2, "tone.wav", {true, 1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(audio->isEffectPlaying(1));
    EXPECT_TRUE(audio->isEffectPlaying(2));
    audio->stopEffect(1);
    audio->stopEffect(99);  // unknown ids are ignored
    EXPECT_FALSE(audio->isEffectPlaying(1));
    EXPECT_TRUE(audio->isEffectPlaying(2));
    audio->stopAllEffects();
    EXPECT_FALSE(audio->isEffectPlaying(2));
    // A missing or undecodable file stays silent.
    std::ofstream(folder / "broken.wav") << "not a sound";
    audio->playEffect(3, "missing.wav", {});
    audio->playEffect(4, "broken.wav", {});
    audio->playMusic("broken.wav", true);
    EXPECT_FALSE(audio->isMusicPlaying());
}

TEST_F(SdlMixerAudioTest, NoDeviceSaysWhy) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string reason;
    // A failed open gives an empty pointer and puts the cause in reason.
    EXPECT_FALSE(app::SdlMixerAudio::open(&reason));
    EXPECT_FALSE(reason.empty());
}

}  // namespace
