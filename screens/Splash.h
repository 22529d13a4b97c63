#pragma once
// The splash: the maker's animated logo with a sound and a podium burst. Building it resets the
// promotion keys and starts the promotion downloads; 5 s after it came on stage (the start of
// the fade into it) it gives up on whatever has not arrived and, 1 s later, fades to the main
// menu. Shown once per run.

#include "shell/ScreenFactory.h"
#include "shell/loadAd.h"

namespace eng {
class Node;
class ParticleSystem;
class Timeline;
}  // namespace eng

class Splash : public loadAd {
  public:
    static Splash* create() { return makeScreen<Splash>(); }
    static eng::Scene* createScene() { return makeScreenScene<Splash>(); }
    // Decodes the logo's pictures while the screen before it plays
    // (eng::Layout::prefetchNextScreen).
    static void prefetchPictures();

    Splash() = default;
    ~Splash() override = default;
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // Moves on to the main menu 1 s from now; only the first call does anything.
    void loadNextScene();

    bool isLeaving() const { return leaving_; }
    eng::Node* logoLayout() const { return logoLayout_; }
    eng::ParticleSystem* podiumEmitter() const { return podiumEmitter_; }

  private:
    void handOver();

    eng::Node* logoLayout_ = nullptr;
    eng::Timeline* logoTimeline_ = nullptr;
    eng::ParticleSystem* podiumEmitter_ = nullptr;
    bool leaving_ = false;
};
