#pragma once
// The last class of the screen base chain: the effects toolkit and scene replacement (through
// Animations), the screen's sound service (the Music mix-in) and the interstitial overlay.
// Every screen class derives from it and builds itself through makeScreen / makeScreenScene
// (ScreenFactory.h).
//
// Screens are allocated by the engine's factory, which cannot zero an object with virtual
// operations, so every field here starts from its default member initialiser instead.

#include <string>
#include <vector>

#include "eng/math.h"
#include "shell/Animations.h"
#include "shell/Music.h"

namespace eng {
class Menu;
class ParticleSystem;
class ProgressTimer;
class Sprite;
}  // namespace eng

class loadAd : public Animations, public Music {
  public:
    loadAd() = default;
    ~loadAd() override = default;

    void loadInterAd(eng::Layer* layer, eng::Menu* menu);
    void showImage();
    // The overlay's pictures, which every gameplay scene shows as it starts.
    static const std::vector<std::string>& overlayPictures();
    void returnFromAD(eng::Node* sender, void* parameters);
    void onCloseReturn(eng::Node* sender, void* parameters);

    // A screen that leaves while its overlay is up takes the overlay's "isOnLoading" with it,
    // so the next screen's exit dialog squeezes as usual.
    void onExit() override;

  protected:
    // The timing of the overlay: "useCase" 1 or 2 runs the bar's fill and, beside it, the
    // screen's wait for the show step; 3 runs one short sequence on the screen. Any other value
    // (the promotion rules may send one) runs as 2, after a log line, so the overlay always ends.
    void startTiming(int useCase, int loadSeconds, int showSeconds);
    // Replaces "returnFromAD" by "onCloseReturn" and asks for the interstitial.
    void showStep();
    void endStep();
    void squeezeStep(const char* line);
    // Removes the overlay once; after that no part of it is touched again.
    void closeStep();

    eng::Layer* hostLayer_ = nullptr;
    eng::Menu* hostMenu_ = nullptr;
    eng::Sprite* overlayRoot_ = nullptr;
    eng::Sprite* strip_ = nullptr;
    eng::Sprite* textBackground_ = nullptr;
    eng::Sprite* pubPicture_ = nullptr;
    eng::Sprite* title_ = nullptr;
    eng::Vec2 barPosition_;
    eng::Vec2 textPosition_;
    eng::Vec2 pubPosition_;
    eng::Vec2 titlePosition_;
    eng::ParticleSystem* particleEffect_ = nullptr;
    eng::ProgressTimer* progressBar_ = nullptr;
};
