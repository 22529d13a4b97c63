#pragma once
// What the host shows until the game's first screen exists: a few shapes that move, and a tap
// that makes a burst where the finger touched and sends the marker there. With autoplay it taps
// by itself through the same input queue as a finger, captures the screen after every tap when
// given a folder for shots, and ends the run after a few seconds.

#include <string>

#include "app_hooks.h"
#include "eng/math.h"
#include "eng/node.h"

namespace eng {
class Scene;
}

namespace app {

// A solid rectangle of the node's content size, in its colour and displayed opacity.
class ColorRect : public eng::Node {
  public:
    static ColorRect* create(eng::Size size, eng::Color3B color);
    bool init(eng::Size size, eng::Color3B color);
    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld) override;
};

class DemoScene {
  public:
    // Node names a script can reach: "demo/marker", "demo/box1" .. "demo/box3", "demo/target".
    // `shotsFolder` "" takes no shots.
    static eng::Scene* createScene(bool autoplay, const std::string& shotsFolder);
};

class DemoApplication final : public AppHooks {
  public:
    DemoApplication(bool autoplay, std::string shotsFolder)
        : autoplay_(autoplay), shotsFolder_(std::move(shotsFolder)) {}
    void initSurfaceAttributes() override;
    bool didFinishLaunching() override;
    // Going to the background only stops the frame loop, coming back restarts it.
    void didEnterBackground() override;
    void willEnterForeground() override;

  private:
    bool autoplay_;
    std::string shotsFolder_;
};

}  // namespace app
