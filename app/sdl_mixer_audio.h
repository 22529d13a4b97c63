#pragma once
// Sound in the window: the engine's audio backend on SDL_mixer. Tracks and effects are decoded
// once and kept, so playing one again starts at once. SDL_mixer cannot change an effect's pitch:
// effects play at their recorded pitch; pan and gain are applied.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "eng/audio.h"

typedef struct _Mix_Music Mix_Music;
struct Mix_Chunk;

namespace app {

class SdlMixerAudio final : public eng::AudioBackend {
  public:
    // Null, with `reason` saying why, when there is no audio device to open.
    static std::unique_ptr<SdlMixerAudio> open(std::string* reason);
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override;
    void playEffect(unsigned id, const std::string& path, const eng::EffectParams& params) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    // Whether the effect with this id is still sounding (a finished one is not).
    bool isEffectPlaying(unsigned id) const;

  private:
    SdlMixerAudio() = default;
    Mix_Music* music(const std::string& path);
    Mix_Chunk* chunk(const std::string& path);

    std::map<std::string, Mix_Music*> music_;
    std::map<std::string, Mix_Chunk*> chunks_;
    // The effect id each mixer channel played last; a channel reused by a newer effect no
    // longer answers to the older id.
    std::vector<unsigned> channelEffect_;
};

}  // namespace app
