/*
 * Turns game requests for music and effects into events and backend calls. Each play, stop or
 * volume request is first emitted to the event sink, then passed to the current backend, so the
 * event stream reads the same whichever backend is installed. The engine itself keeps just the
 * music volume and the last effect id; what is playing is the backend's knowledge. The headless
 * backend makes no sound: it logs the calls it gets and keeps a model of the music and effects
 * that would be playing.
 */
#include "eng/audio.h"

#include <algorithm>

#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/log.h"

namespace eng {
namespace {

AudioEngine* gInstance = nullptr;

}  // namespace

AudioEngine& AudioEngine::instance() {
    if (gInstance == nullptr)
        gInstance = new AudioEngine();
    return *gInstance;
}

// In place, so that references to the instance stay good.
void AudioEngine::reset() {
    AudioEngine& audio = instance();
    audio.backend_ = std::make_unique<HeadlessAudio>();
    audio.musicVolume_ = 1.0f;
    audio.lastEffectId_ = 0;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<HeadlessAudio>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // A null backend falls back to the headless one, so the other methods can use the pointer
    // unchecked. The volume is sent again below because the new backend has not heard earlier
    // settings.
    backend_ = backend ? std::move(backend) : std::make_unique<HeadlessAudio>();
    backend_->setMusicVolume(musicVolume_);
}

HeadlessAudio* AudioEngine::headless() {
    // Null while another kind of backend is installed. The pointer is good until the next
    // setBackend or reset, which destroys the object.
    return dynamic_cast<HeadlessAudio*>(backend_.get());
}

// A missing sound is the asset tree's fault, not the caller's: it is reported and the call goes
// on, so that a run behaves the same with or without the sound files.
void AudioEngine::checkFileExists(std::string_view path) const {
    if (FileUtils::instance().isFileExist(path))
        return;
    logTagged("audio", "missing sound file " + std::string(path));
    EventSink::emit("missing", {{"file", path}, {"name", ""}});
}

void AudioEngine::playBackgroundMusic(std::string_view path, bool loop) {
    EventSink::emit("music", {{"op", "play"}, {"path", path}, {"loop", loop}});
    checkFileExists(path);
    backend_->playMusic(std::string(path), loop);
}

void AudioEngine::stopBackgroundMusic() {
    EventSink::emit("music", {{"op", "stop"}});
    backend_->stopMusic();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // Clamped before it is stored, so the event, the backend and any later backend get the same
    // number: 1.7 becomes 1.0 for all three.
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    EventSink::emit("music", {{"op", "volume"}, {"value", musicVolume_}});
    backend_->setMusicVolume(musicVolume_);
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return backend_->isMusicPlaying();
}

unsigned AudioEngine::playEffect(std::string_view path, bool loop, float pitch, float pan,
                                 float gain) {
    // 0 means "no effect" to callers, so the count skips it when it wraps.
    if (++lastEffectId_ == 0)
        ++lastEffectId_;
    // The engine numbers effects, not the backend; after a reset the first is 1. An id is returned
    // even when the file is missing.
    const unsigned id = lastEffectId_;
    EventSink::emit("effect", {{"op", "play"}, {"path", path}, {"loop", loop}, {"id", id}});
    checkFileExists(path);
    backend_->playEffect(id, std::string(path), EffectParams{loop, pitch, pan, gain});
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    EventSink::emit("effect", {{"op", "stop"}, {"id", id}});
    backend_->stopEffect(id);
}

void AudioEngine::stopAllEffects() {
    EventSink::emit("effect", {{"op", "stopAll"}});
    backend_->stopAllEffects();
}

void HeadlessAudio::record(Call::Kind kind, const std::string& path, unsigned id,
                           const EffectParams& params, float value) {
    Call call{};
    call.kind = kind;
    call.path = path;
    call.loop = params.loop;
    call.value = value;
    call.id = id;
    call.params = params;
    calls_.push_back(std::move(call));
    if (calls_.size() > kRecordedCalls)
        calls_.pop_front();
}

void HeadlessAudio::playMusic(const std::string& path, bool loop) {
    // The log entry takes its loop flag from the effect parameters, so music hands its own over
    // that way.
    EffectParams params;
    params.loop = loop;
    record(Call::Kind::PlayMusic, path, 0, params, 0.0f);
    musicPath_ = path;
    musicLoop_ = loop;
    musicPlaying_ = true;
}

void HeadlessAudio::stopMusic() {
    record(Call::Kind::StopMusic, {}, 0, {}, 0.0f);
    // The path and loop flag stay, still naming the last music played.
    musicPlaying_ = false;
}

void HeadlessAudio::setMusicVolume(float volume) {
    record(Call::Kind::MusicVolume, {}, 0, {}, volume);
    musicVolume_ = volume;
}

void HeadlessAudio::playEffect(unsigned id, const std::string& path, const EffectParams& params) {
    record(Call::Kind::PlayEffect, path, id, params, 0.0f);
    if (effects_.size() >= kMaxEffects) {
        // Ids grow with every play, so the first non-looping entry is the oldest one.
        auto oldest = std::find_if(effects_.begin(), effects_.end(),
                                   [](const auto& entry) { return !entry.second.params.loop; });
        // When every entry loops, none is dropped and the map grows past the limit. With 4 looping
        // and 5 and 6 not, 5 goes.
        if (oldest != effects_.end())
            effects_.erase(oldest);
    }
    effects_[id] = Effect{path, params};
}

void HeadlessAudio::stopEffect(unsigned id) {
    record(Call::Kind::StopEffect, {}, id, {}, 0.0f);
    // An id already dropped or never given erases nothing, though the call is still logged.
    effects_.erase(id);
}

void HeadlessAudio::stopAllEffects() {
    record(Call::Kind::StopAllEffects, {}, 0, {}, 0.0f);
    effects_.clear();
}

}  // namespace eng
