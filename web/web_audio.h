#pragma once
// Sound in the page through Web Audio: the music and the effects are decoded by the browser
// from the asset files. What the game can ask of the backend (is the music playing) follows the
// calls, as the headless backend does, so a page run takes the same path as a desktop run
// whatever the browser does with the sound.

#include <string>

#include "eng/audio.h"

namespace web {

class WebAudio final : public eng::AudioBackend {
  public:
    WebAudio();

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override { return musicPlaying_; }
    void playEffect(unsigned id, const std::string& path, const eng::EffectParams& params) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;

    // Browsers start a page's sound only from a gesture of the player.
    static void resumeAfterGesture();
    // The game in the background (a hidden page): its sound is held until it comes back.
    static void setAway(bool away);

  private:
    bool musicPlaying_ = false;
};

}  // namespace web
