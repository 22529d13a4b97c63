/*
 * Gives each screen test a stage of its own and turns the engine's events into answers. SetUp
 * prepares the stage and the registry and subscribes last; from then on each event is stored in
 * events_ with its simulated time, and the query methods filter that list. Tests move time with
 * run and stepSeconds, while touch and tap deliver at once without a frame. TearDown undoes the
 * setup, beginning with the subscription.
 */
#include "screens_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "eng/audio.h"
#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/http_client.h"
#include "eng/layout.h"
#include "eng/ref.h"
#include "eng/scene.h"
#include "eng/settings_store.h"
#include "eng/texture_cache.h"
#include "promo/Promotion.h"
#include "scene_doubles.h"
#include "settings/SettingsKeys.h"
#include "shell/GameSceneRegistry.h"
#include "support/game_stage.h"

eng::Scene* runningScene() {
    return eng::Director::instance().runningScene();
}

void ScreensTest::SetUp() {
    // A writable array and not a pointer to a literal, because mkdtemp replaces the X characters
    // in place.
    char pattern[] = "/tmp/screens-test-XXXXXX";
    dataDir_ = mkdtemp(pattern);
    testing_support::stageFreshLaunch(dataDir_);
    // The registry outlives a single test, so builders added by an earlier one are dropped before
    // the doubles go in.
    GameSceneRegistry::clear();
    addSceneDoubles();

    // Subscribing after the staging keeps its events out of events_. The callback holds this, so
    // it must be unsubscribed before the fixture is destroyed.
    subscription_ = eng::EventSink::subscribe([this](const eng::Event& event) {
        events_.push_back({eng::Director::instance().simulatedTime(), event});
    });
}

void ScreensTest::TearDown() {
    eng::EventSink::unsubscribe(subscription_);
    testing_support::leaveStage();
    std::filesystem::remove_all(dataDir_);
}

void ScreensTest::run(eng::Scene* scene) {
    eng::Director::instance().runWithScene(scene);
    eng::Director::instance().stepFrame();
}

void ScreensTest::stepSeconds(double seconds) {
    eng::Director::instance().stepSeconds(seconds);
}

void ScreensTest::touch(eng::TouchPhase phase, eng::Vec2 point) {
    eng::Director::instance().eventDispatcher().dispatchTouch(phase, 1, point);
}

void ScreensTest::tap(eng::Vec2 point) {
    touch(eng::TouchPhase::Began, point);
    touch(eng::TouchPhase::Ended, point);
}

eng::Vec2 ScreensTest::worldCentre(eng::Node* node) {
    // The bounding box is in the parent's coordinates, so the parent does the conversion. With an
    // unscaled parent whose origin is at (30, 10), a centre of (100, 50) becomes (130, 60). A node
    // without a parent needs none.
    const eng::Vec2 centre = node->boundingBox().center();
    return node->parent() == nullptr ? centre : node->parent()->convertToWorldSpace(centre);
}

std::vector<std::string> ScreensTest::screensBuilt() const {
    std::vector<std::string> names;
    for (const TimedEvent& timedEvent : timed("screen")) {
        names.push_back(timedEvent.event.text("name"));
    }
    return names;
}

size_t ScreensTest::sceneReplacements() const {
    size_t count = 0;
    for (const TimedEvent& timedEvent : timed("scene")) {
        // Only replacements count; the scene that run() starts is not one of them, so a test
        // begins at zero.
        count += timedEvent.event.text("op") == "replace" ? 1 : 0;
    }
    return count;
}

std::vector<std::string> ScreensTest::effectsPlayed() const {
    std::vector<std::string> paths;
    for (const TimedEvent& timedEvent : timed("effect")) {
        if (timedEvent.event.text("op") == "play") {
            paths.push_back(timedEvent.event.text("path"));
        }
    }
    return paths;
}

std::vector<std::string> ScreensTest::logLines() const {
    std::vector<std::string> lines;
    for (const TimedEvent& timedEvent : timed("log")) {
        lines.push_back(timedEvent.event.text("text"));
    }
    return lines;
}

std::vector<std::string> ScreensTest::bridgeMessagesOut() const {
    std::vector<std::string> texts;
    for (const TimedEvent& timedEvent : timed("bridge")) {
        if (timedEvent.event.text("dir") == "out") {
            texts.push_back(timedEvent.event.text("json"));
        }
    }
    return texts;
}

const TimedEvent* ScreensTest::find(std::string_view name, std::string_view key,
                                    std::string_view value) const {
    for (const TimedEvent& timedEvent : events_) {
        if (timedEvent.event.name == name && timedEvent.event.text(key) == value) {
            // The pointer leads into events_, so it is good only until the list grows or is
            // cleared. Read it before stepping on or sending touches.
            return &timedEvent;
        }
    }
    return nullptr;
}

std::vector<TimedEvent> ScreensTest::timed(std::string_view name) const {
    std::vector<TimedEvent> found;
    for (const TimedEvent& timedEvent : events_) {
        if (timedEvent.event.name == name) {
            // Copies the events in the order they arrived, so unlike the result of find() the list
            // stays valid while more are recorded.
            found.push_back(timedEvent);
        }
    }
    return found;
}
