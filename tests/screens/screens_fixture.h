#pragma once
// What every screen test stands on: a fresh director on a 960 x 640 screen, headless audio, the
// generated asset tree on the game's search paths, a settings store in a folder of its own with
// the launch defaults written, a double in the registry for every gameplay scene
// (scene_doubles.h) and a recorder that notes the simulated time of every event.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "eng/event_dispatcher.h"
#include "eng/event_sink.h"
#include "eng/math.h"
#include "eng/node.h"
#include "eng/scene.h"

struct TimedEvent {
    double time;
    eng::Event event;
};

class ScreensTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Makes `scene` the running scene at once and lets one frame pass.
    void run(eng::Scene* scene);
    void stepSeconds(double seconds);
    // The first child of the running scene as a screen of class T; null when it is another.
    template <class T>
    T* runningScreen() const;

    // Immediate delivery in design units, as the menus and buttons hear a finger.
    void touch(eng::TouchPhase phase, eng::Vec2 point);
    void tap(eng::Vec2 point);
    // The centre of the node's box in world coordinates.
    static eng::Vec2 worldCentre(eng::Node* node);

    // Names of the `screen` events in order.
    std::vector<std::string> screensBuilt() const;
    // How many `scene` replacements started.
    size_t sceneReplacements() const;
    std::vector<std::string> effectsPlayed() const;
    std::vector<std::string> logLines() const;
    std::vector<std::string> bridgeMessagesOut() const;
    // The first event named `name` whose field `key` is `value`; null when none.
    const TimedEvent* find(std::string_view name, std::string_view key,
                           std::string_view value) const;
    std::vector<TimedEvent> timed(std::string_view name) const;

    std::string dataDir_;
    std::vector<TimedEvent> events_;
    int subscription_ = 0;
};

eng::Scene* runningScene();

// The first child of `parent` of class T; null when there is none.
template <class T>
T* childOfClass(eng::Node* parent) {
    for (eng::Node* child : parent->children()) {
        if (T* found = dynamic_cast<T*>(child)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
T* ScreensTest::runningScreen() const {
    eng::Scene* scene = runningScene();
    if (scene == nullptr || scene->childCount() == 0) {
        return nullptr;
    }
    return dynamic_cast<T*>(scene->children()[0]);
}
