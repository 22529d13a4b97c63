#pragma once
// The sound service every screen carries: background music and effects through the engine's
// audio engine, honouring the two switches of the settings store, and the sound on/off button.
// The switches are copied when the service is built, so a change made elsewhere is seen only by
// services built afterwards; screens are rebuilt at every scene change, which is enough.
// A plain mix-in without virtual operations.

#include <memory>
#include <string>
#include <string_view>

#include "eng/math.h"

namespace eng {
class Layer;
class Menu;
class MenuItemImage;
class Ref;
class SettingsStore;
}  // namespace eng

class Music {
  public:
    // Reads both switches and applies the music switch to the volume at once.
    Music();
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Starts the track looping, unless music is switched off.
    void playbackGroundMusic(std::string_view path);
    // Stops the track (its data stays loaded), unless music is switched off: a muted track
    // keeps running silently.
    void stopbackGroundMusic();
    void setbackGroundMusicVolume(float volume);
    bool isBackGroundMusicPlaying() const;

    // 0 when effects are switched off; nothing is played then.
    unsigned playEffect(std::string_view path, bool loop);
    // A 0 id (effects off) is harmless.
    void stopEffect(unsigned effectId);
    void stopAllEffect();
    // The layer waits `delaySeconds`, then plays the effect once.
    void playEffectWithDelay(std::string_view path, float delaySeconds, eng::Layer* layer);

    // The button's action: flips the music switch (store and volume) and the button's picture.
    // Mutes by volume, so a running track is heard again at once when switched back on.
    void toggleSound();
    void menuSoundCallback(eng::Ref* sender);
    // Puts the sound button at `position` on `layer`, in a menu of its own at z-order 2.
    void addSoundButton(eng::Vec2 position, eng::Layer* layer);
    void addSoundButton(float x, float y, eng::Layer* layer);

    bool soundState() const { return soundState_; }
    bool effectState() const { return effectState_; }
    eng::MenuItemImage* soundButton() const { return soundButton_; }
    eng::Menu* buttonMenu() const { return buttonMenu_; }

  private:
    bool soundState_ = false;
    bool effectState_ = false;
    eng::MenuItemImage* soundButton_ = nullptr;  // owned by the button menu
    eng::Menu* buttonMenu_ = nullptr;            // owned by the layer it was added to
    eng::SettingsStore* store_ = nullptr;
    // The button's callback may outlive this service when the button sits on another layer;
    // it checks this token before touching the service.
    std::shared_ptr<char> lifeToken_ = std::make_shared<char>();
};
