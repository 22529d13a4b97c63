#pragma once
// The simple audio engine: one background music track and any number of sound effects.
//
// AudioEngine is the facade the game calls; a backend does the playing. The facade hands out the
// effect ids, keeps the music volume, reports every call as a "music" or "effect" event and notes
// sound files that are missing (log line and "missing" event), so that all of this is the same
// whichever backend plays. The default backend is HeadlessAudio, which plays nothing and keeps
// the exact state and a record of every call; the window host installs one that makes sound.
// Engine thread only.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class HeadlessAudio;

// What an effect is played with. Pitch 1 is the recorded pitch, pan -1 (left) .. 1 (right),
// gain 0 .. 1.
struct EffectParams {
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
};

// Paths reach a backend as the game named them ("sounds/selection.mp3", "click.mp3"); a backend
// that opens files finds them with FileUtils::fullPathForFilename.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Replaces the current track.
    virtual void playMusic(const std::string& path, bool loop) = 0;
    // Keeps the track's data loaded so that playing it again starts at once.
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual bool isMusicPlaying() const = 0;
    // `id` is non-zero and unique among the effects of this run.
    virtual void playEffect(unsigned id, const std::string& path, const EffectParams& params) = 0;
    // Unknown or finished ids are ignored.
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
};

class AudioEngine {
  public:
    static AudioEngine& instance();
    // A fresh facade on a new headless backend: the tests' clean slate.
    static void reset();

    // Takes the backend and gives it the current music volume; null installs a headless one.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }
    // The backend when it is the headless one, else null.
    HeadlessAudio* headless();

    void playBackgroundMusic(std::string_view path, bool loop = true);
    void stopBackgroundMusic();
    // Clamped to 0 .. 1.
    void setBackgroundMusicVolume(float volume);
    float backgroundMusicVolume() const { return musicVolume_; }
    bool isBackgroundMusicPlaying() const;

    // Returns the effect's id, never 0.
    unsigned playEffect(std::string_view path, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();

  private:
    AudioEngine();
    void checkFileExists(std::string_view path) const;

    std::unique_ptr<AudioBackend> backend_;
    float musicVolume_ = 1.0f;
    unsigned lastEffectId_ = 0;
};

// Plays nothing. Non-looping effects stay alive until stopped, because without decoding there is
// no length to end them by; as on a mixer with a fixed number of channels, once kMaxEffects play
// a new effect ends the oldest non-looping one. The record of calls keeps the last
// kRecordedCalls, so a headless run of any length keeps a bounded amount of both.
class HeadlessAudio : public AudioBackend {
  public:
    // One entry per call that reached the backend, in order.
    struct Call {
        enum class Kind {
            PlayMusic,
            StopMusic,
            MusicVolume,
            PlayEffect,
            StopEffect,
            StopAllEffects
        };
        Kind kind;
        std::string path;    // play calls
        bool loop = false;   // play calls
        float value = 0.0f;  // the volume of MusicVolume
        unsigned id = 0;     // effect calls
        EffectParams params;
    };
    struct Effect {
        std::string path;
        EffectParams params;
    };
    static constexpr size_t kMaxEffects = 256;
    static constexpr size_t kRecordedCalls = 4096;

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override { return musicPlaying_; }
    void playEffect(unsigned id, const std::string& path, const EffectParams& params) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;

    // The track last played, kept after a stop as a real backend keeps its data.
    const std::string& musicPath() const { return musicPath_; }
    bool musicLoops() const { return musicLoop_; }
    float musicVolume() const { return musicVolume_; }
    // Effects playing now, by id.
    const std::map<unsigned, Effect>& effects() const { return effects_; }
    bool isEffectPlaying(unsigned id) const { return effects_.count(id) != 0; }
    // The last kRecordedCalls calls, oldest first.
    const std::deque<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

  private:
    void record(Call::Kind kind, const std::string& path, unsigned id, const EffectParams& params,
                float value);

    std::string musicPath_;
    bool musicLoop_ = false;
    bool musicPlaying_ = false;
    float musicVolume_ = 1.0f;
    std::map<unsigned, Effect> effects_;
    std::deque<Call> calls_;
};

}  // namespace eng
