/*
 * Plays music and effects through the process-wide audio engine, filtered by two switches copied
 * at construction. Music is muted by volume, whereas effects are skipped altogether when off. The
 * button calls menuSoundCallback(), which leads to toggleSound(), and that updates the store, the
 * copy, the volume and the picture together. Callbacks left with a layer check lifeToken_ before
 * using the service.
 */
#include "shell/Music.h"

#include "eng/action.h"
#include "eng/audio.h"
#include "eng/menu.h"
#include "eng/scene.h"
#include "eng/settings_store.h"
#include "eng/sprite.h"
#include "settings/SettingsKeys.h"

namespace {

constexpr const char* kSoundOnPicture = "soundOn.png";
constexpr const char* kSoundOffPicture = "soundOff.png";
constexpr int kButtonMenuZOrder = 2;

eng::AudioEngine& audio() {
    return eng::AudioEngine::instance();
}

}  // namespace

Music::Music()
    : soundState_(settings::soundState.read(false)),
      effectState_(settings::effectState.read(false)),
      store_(&eng::SettingsStore::instance()) {
    // The volume belongs to the shared engine, so building any Music object resets a level set
    // earlier through setbackGroundMusicVolume().
    audio().setBackgroundMusicVolume(soundState_ ? 1.0f : 0.0f);
}

Music::~Music() = default;

void Music::playbackGroundMusic(std::string_view path) {
    // A request made while music is off is not remembered: toggleSound() only raises the volume
    // and starts no track.
    if (soundState_) {
        audio().playBackgroundMusic(path, true);
    }
}

void Music::stopbackGroundMusic() {
    if (soundState_) {
        audio().stopBackgroundMusic();
    }
}

void Music::setbackGroundMusicVolume(float volume) {
    audio().setBackgroundMusicVolume(volume);
}

bool Music::isBackGroundMusicPlaying() const {
    return audio().isBackgroundMusicPlaying();
}

unsigned Music::playEffect(std::string_view path, bool loop) {
    if (!effectState_) {
        return 0;
    }
    return audio().playEffect(path, loop, 1.0f, 0.0f, 1.0f);
}

void Music::stopEffect(unsigned effectId) {
    audio().stopEffect(effectId);
}

void Music::stopAllEffect() {
    audio().stopAllEffects();
}

void Music::playEffectWithDelay(std::string_view path, float delaySeconds, eng::Layer* layer) {
    // The layer may outlive this service; the token expires with the service, so the callback can
    // tell before it uses `this`.
    std::weak_ptr<char> alive = lifeToken_;
    layer->runAction(
        eng::Sequence::create(eng::DelayTime::create(delaySeconds),
                              eng::CallFunc::create([this, alive, file = std::string(path)] {
                                  if (!alive.expired()) {
                                      playEffect(file, false);
                                  }
                              })));
}

void Music::toggleSound() {
    // While the gate is closed, as during a scene change, a press changes nothing.
    if (!settings::touchState.read(true)) {
        return;
    }
    const char* picture = nullptr;
    if (soundState_) {
        store_->setBool(settings::soundState.name(), false);
        soundState_ = false;
        audio().setBackgroundMusicVolume(0.0f);
        picture = kSoundOffPicture;
    } else {
        store_->setBool(settings::soundState.name(), true);
        soundState_ = true;
        audio().setBackgroundMusicVolume(1.0f);
        picture = kSoundOnPicture;
    }
    // The switch can be flipped without a button; only the picture update needs one.
    if (soundButton_ != nullptr) {
        eng::Sprite* image = eng::Sprite::create(picture);
        soundButton_->setNormalImage(image);
        soundButton_->setSelectedImage(image);
    }
}

void Music::menuSoundCallback(eng::Ref* sender) {
    // Only the latest button counts: a second addSoundButton() replaces soundButton_, and presses
    // on the earlier one are then ignored.
    if (sender != nullptr && sender == soundButton_) {
        toggleSound();
    }
}

void Music::addSoundButton(eng::Vec2 position, eng::Layer* layer) {
    const char* picture = soundState_ ? kSoundOnPicture : kSoundOffPicture;
    std::weak_ptr<char> alive = lifeToken_;
    soundButton_ = eng::MenuItemImage::create(picture, picture, [this, alive](eng::Ref* sender) {
        if (!alive.expired()) {
            menuSoundCallback(sender);
        }
    });
    soundButton_->setPosition(position);
    buttonMenu_ = eng::Menu::create(soundButton_);
    // With the menu at the layer's origin, the button's position can be given in layer
    // coordinates.
    buttonMenu_->setPosition(0, 0);
    layer->addChild(buttonMenu_, kButtonMenuZOrder);
}

void Music::addSoundButton(float x, float y, eng::Layer* layer) {
    addSoundButton(eng::Vec2(x, y), layer);
}
