#include "sdl_mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "eng/file_utils.h"
#include "eng/log.h"

namespace app {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kChunkBytes = 1024;
constexpr int kChannels = 32;

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Pan -1 (left) .. 1 (right): the far side fades out, the near side stays at full level.
void applyPan(int channel, float pan) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
    auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
    Mix_SetPanning(channel, left, right);
}

}  // namespace

std::unique_ptr<SdlMixerAudio> SdlMixerAudio::open(std::string* reason) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (reason)
            *reason = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, 2, kChunkBytes) != 0) {
        if (reason)
            *reason = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlMixerAudio> audio(new SdlMixerAudio());
    audio->channelEffect_.assign(static_cast<size_t>(Mix_AllocateChannels(kChannels)), 0);
    return audio;
}

SdlMixerAudio::~SdlMixerAudio() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : chunks_)
        Mix_FreeChunk(chunk);
    for (auto& [path, track] : music_)
        Mix_FreeMusic(track);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A file that does not decode is logged once and then stays silent (a null entry).
Mix_Music* SdlMixerAudio::music(const std::string& path) {
    auto found = music_.find(path);
    if (found != music_.end())
        return found->second;
    std::string full = eng::FileUtils::instance().fullPathForFilename(path);
    Mix_Music* track = full.empty() ? nullptr : Mix_LoadMUS(full.c_str());
    if (track == nullptr && !full.empty()) {
        eng::log("audio: cannot play " + path + ": " + Mix_GetError());
    }
    music_[path] = track;
    return track;
}

Mix_Chunk* SdlMixerAudio::chunk(const std::string& path) {
    auto found = chunks_.find(path);
    if (found != chunks_.end())
        return found->second;
    std::string full = eng::FileUtils::instance().fullPathForFilename(path);
    Mix_Chunk* sound = nullptr;
    // The stream is closed here, not by the mixer: SDL_mixer 2.6 leaks it when the file does
    // not decode. A chunk holds the decoded samples, so nothing reads the stream later.
    if (SDL_RWops* stream = full.empty() ? nullptr : SDL_RWFromFile(full.c_str(), "rb")) {
        sound = Mix_LoadWAV_RW(stream, 0);
        SDL_RWclose(stream);
    }
    if (sound == nullptr && !full.empty()) {
        eng::log("audio: cannot play " + path + ": " + Mix_GetError());
    }
    chunks_[path] = sound;
    return sound;
}

void SdlMixerAudio::playMusic(const std::string& path, bool loop) {
    Mix_HaltMusic();
    if (Mix_Music* track = music(path))
        Mix_PlayMusic(track, loop ? -1 : 1);
}

void SdlMixerAudio::stopMusic() {
    Mix_HaltMusic();
}

void SdlMixerAudio::setMusicVolume(float volume) {
    Mix_VolumeMusic(mixerVolume(volume));
}

bool SdlMixerAudio::isMusicPlaying() const {
    return Mix_PlayingMusic() != 0;
}

void SdlMixerAudio::playEffect(unsigned id, const std::string& path,
                               const eng::EffectParams& params) {
    Mix_Chunk* sound = chunk(path);
    if (sound == nullptr)
        return;
    // Level and pan are set before the channel starts, so no sample plays at the old ones;
    // with every channel busy the oldest effect gives way.
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0)
        channel = Mix_GroupOldest(-1);
    if (channel < 0 || static_cast<size_t>(channel) >= channelEffect_.size())
        return;
    Mix_Volume(channel, mixerVolume(params.gain));
    applyPan(channel, params.pan);
    if (Mix_PlayChannel(channel, sound, params.loop ? -1 : 0) < 0)
        return;
    channelEffect_[static_cast<size_t>(channel)] = id;
}

void SdlMixerAudio::stopEffect(unsigned id) {
    for (size_t channel = 0; channel < channelEffect_.size(); ++channel) {
        if (channelEffect_[channel] == id) {
            Mix_HaltChannel(static_cast<int>(channel));
            channelEffect_[channel] = 0;
        }
    }
}

bool SdlMixerAudio::isEffectPlaying(unsigned id) const {
    for (size_t channel = 0; channel < channelEffect_.size(); ++channel) {
        if (channelEffect_[channel] == id && Mix_Playing(static_cast<int>(channel)) != 0) {
            return true;
        }
    }
    return false;
}

void SdlMixerAudio::stopAllEffects() {
    Mix_HaltChannel(-1);
    std::fill(channelEffect_.begin(), channelEffect_.end(), 0u);
}

}  // namespace app
