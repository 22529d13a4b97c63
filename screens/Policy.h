#pragma once
// The start screen, the first scene of every run: it shows nothing and writes the launch
// defaults of the settings store, so every run starts from them, then hands over to the splash
// after a short pause.

#include "shell/ScreenFactory.h"
#include "shell/loadAd.h"

class Policy : public loadAd {
  public:
    static Policy* create() { return makeScreen<Policy>(); }
    static eng::Scene* createScene() { return makeScreenScene<Policy>(); }

    Policy() = default;
    ~Policy() override = default;
    bool init() override;
    void onEnterTransitionDidFinish() override;
};
