#pragma once
// Per-step tables: a scene is played by touches, and every beat of every step -- a sound, a
// timeline played or stopped at a frame, an explosion burst, a node shown or hidden, the popup --
// must happen exactly the given number of frames after the touch that started its step, and not
// on any frame before.
//
//   playSteps(log, {{"board", [&] { return tapAt(room->workingItem(1)); },
//                    {{"sounds/selection.mp3", 0}, {"BoardBg:ThingComing", 30}}}});
//
// What a beat is called:
//   "sounds/x.mp3", "sounds/x.mp3 looping"   a sound effect played
//   "stop all effects"                       every sound effect stopped
//   "music sounds/x.mp3", "music stop"       background music
//   "Node:Animation", "... looping"          a timeline played on the node of that name
//   "Node@190"                               a timeline stopped at a frame
//   "explosion"                              the scene's explosion burst again
//   "LABEL shown", "LABEL hidden"            a watched node (watchShown)
//   "LABEL at X,Y"                           a watched node moved there (watchPlace)
//   "LABEL picture P"                        a watched sprite shows picture P (watchPicture)
//   "LABEL opacity 0", "LABEL opacity 255"   a watched node's opacity got there (watchOpacity)
//   "level complete N"                       the level-complete popup with level N is up
//   any other event                          its name ("capture", "scene", "bridge")
// A beat that happens more than once in a step is listed once for each time, in order; one
// with kNever must not happen from the touch to the step's last beat.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "eng/event_sink.h"
#include "eng/node.h"
#include "eng/particle_system.h"
#include "eng/sprite.h"
#include "scenes/GamePlayScene.h"
#include "scenes_fixture.h"
#include "screens/LevelUp.h"

struct Beat {
    std::string what;
    int frames;  // after the touch's frame
};
constexpr int kNever = -1;

struct StepBeats {
    std::string touch;  // names the step in a failure
    // Does the touch and hands back the frame it counts from: a tap's press, the move that
    // finishes a rub or a drop, a release.
    std::function<int64_t()> act;
    std::vector<Beat> beats;
};

class BeatLog {
  public:
    // Made before the scene starts, so that the sounds of its start are heard.
    BeatLog() {
        subscription_ =
            eng::EventSink::subscribe([this](const eng::Event& event) { record(event); });
        ScenesTest::frameWatchers_.push_back([this] { poll(); });
    }
    // Watches the scene's explosion, its first hand hint ("hand") and its popup.
    void watchScene(GamePlayScene* scene) {
        scene_ = scene;
        if (scene->handHint() != nullptr) {
            watchShown(scene->handHint(), "hand");
            watchPlace(scene->handHint(), "hand");
        }
    }
    ~BeatLog() { eng::EventSink::unsubscribe(subscription_); }
    BeatLog(const BeatLog&) = delete;
    BeatLog& operator=(const BeatLog&) = delete;

    void watchShown(eng::Node* node, std::string label) {
        watchers_.push_back([node, label, shown = node->isVisible()](BeatLog& log) mutable {
            if (node->isVisible() != shown) {
                shown = node->isVisible();
                log.add(label + (shown ? " shown" : " hidden"));
            }
        });
    }
    // Logs where the node stands whenever it has moved since the frame before, to two decimals.
    void watchPlace(eng::Node* node, std::string label) {
        watchers_.push_back([node, label, place = node->position()](BeatLog& log) mutable {
            if (node->position() != place) {
                place = node->position();
                log.add(label + " at " + placeText(place));
            }
        });
    }
    void watchPicture(eng::Sprite* sprite, std::string label) {
        watchers_.push_back([sprite, label, picture = sprite->pictureName()](BeatLog& log) mutable {
            if (sprite->pictureName() != picture) {
                picture = sprite->pictureName();
                log.add(label + " picture " + picture);
            }
        });
    }
    // Logs when the node's opacity arrives at 0 or at 255.
    void watchOpacity(eng::Node* node, std::string label) {
        watchers_.push_back([node, label, opacity = node->opacity()](BeatLog& log) mutable {
            if (node->opacity() != opacity) {
                opacity = node->opacity();
                if (opacity == 0 || opacity == 255) {
                    log.add(label + " opacity " + std::to_string(opacity));
                }
            }
        });
    }
    static std::string placeText(eng::Vec2 point) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f,%.2f", double(point.x), double(point.y));
        return text;
    }

    // The frame of the `nth` (from 0) `what` on or after `from`; -1 when there is none.
    int64_t frameOf(const std::string& what, int64_t from, size_t nth) const {
        for (const auto& [frame, text] : entries_) {
            if (frame >= from && text == what && nth-- == 0) {
                return frame;
            }
        }
        return -1;
    }
    // Everything on or after `from`, for a failure's message.
    std::string since(int64_t from) const {
        std::string text;
        for (const auto& [frame, what] : entries_) {
            if (frame >= from) {
                text += "  +" + std::to_string(frame - from) + " " + what + "\n";
            }
        }
        return text;
    }

  private:
    void add(std::string what) { entries_.emplace_back(ScenesTest::frame(), std::move(what)); }
    void record(const eng::Event& event) {
        const bool looping = [&] {
            const eng::FieldValue* loop = event.field("loop");
            return loop != nullptr && std::holds_alternative<bool>(*loop) && std::get<bool>(*loop);
        }();
        const std::string suffix = looping ? " looping" : "";
        if (event.name == "effect") {
            if (event.text("op") == "play") {
                add(event.text("path") + suffix);
            } else if (event.text("op") == "stopAll") {
                add("stop all effects");
            }
        } else if (event.name == "music") {
            if (event.text("op") == "play") {
                add("music " + event.text("path"));
            } else if (event.text("op") == "stop") {
                add("music stop");
            }
        } else if (event.name == "anim") {
            if (const eng::FieldValue* frame = event.field("frame")) {
                const int64_t* whole = std::get_if<int64_t>(frame);
                const double* real = std::get_if<double>(frame);
                add(event.text("node") + "@" +
                    std::to_string(whole  ? *whole
                                   : real ? int64_t(*real)
                                          : -1));
            } else {
                add(event.text("node") + ":" + event.text("name") + suffix);
            }
        } else if (event.name != "log" && event.name != "set") {
            add(event.name);
        }
    }
    void poll() {
        if (scene_ == nullptr) {
            return;
        }
        // A burst restarts the emitter with nothing emitted yet; it emits from the next frame.
        eng::ParticleSystem* explosion = scene_->explosion();
        const bool burst = explosion->isActive() && explosion->emittedCount() == 0;
        if (burst && !burstBefore_) {
            add("explosion");
        }
        burstBefore_ = burst;
        for (auto& watch : watchers_) {
            watch(*this);
        }
        if (!popupLogged_) {
            if (LevelUp* popup = ScenesTest::popupOf(scene_)) {
                popupLogged_ = true;
                add("level complete " + std::to_string(popup->levelNumber()));
            }
        }
    }

    GamePlayScene* scene_ = nullptr;
    int subscription_ = 0;
    bool burstBefore_ = false;
    bool popupLogged_ = false;
    std::vector<std::function<void(BeatLog&)>> watchers_;
    std::vector<std::pair<int64_t, std::string>> entries_;
};

// Rubs the finger to and fro over `target` until `done` holds, at most `moves` moves; the frame
// of the move after which it held, -1 when it never did.
inline int64_t rubUntil(eng::Node* target, const std::function<bool()>& done, int moves = 400) {
    const eng::Vec2 middle = ScenesTest::centre(target);
    for (int move = 0; move < moves && !done(); ++move) {
        ScenesTest::moveTo({middle.x + (move % 2 == 0 ? -2.0f : 2.0f), middle.y});
    }
    return done() ? ScenesTest::frame() : -1;
}

// Moves the finger, already down, in even steps from `from` towards `to` until `done` holds; the
// frame of the move after which it held, -1 when it never did.
inline int64_t moveUntil(eng::Vec2 from, eng::Vec2 to, const std::function<bool()>& done,
                         int moves = 12) {
    for (int move = 1; move <= moves && !done(); ++move) {
        ScenesTest::moveTo(from + (to - from) * (float(move) / float(moves)));
    }
    return done() ? ScenesTest::frame() : -1;
}

// The beats of a girl's idle loop, `cycles` rounds of it from `start` frames on: each wait, then
// its animation on the girl's node (none for ""), added to `beats`.
struct IdleBeat {
    double seconds;
    const char* animation;
};
inline void addIdleLoop(std::vector<Beat>& beats, const std::string& girl,
                        std::initializer_list<IdleBeat> loop, int start = 0, int cycles = 2) {
    int at = start;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        for (const IdleBeat& beat : loop) {
            at += ScenesTest::framesOf(beat.seconds);
            if (*beat.animation != '\0') {
                beats.push_back({girl + ":" + beat.animation, at});
            }
        }
    }
}

// The finger goes down on the node; the frame of the press.
inline int64_t pressOn(eng::Node* node) {
    ScenesTest::press(ScenesTest::centre(node));
    return ScenesTest::frame();
}
// The finger, down on the node, moves it a little away from `awayFrom` and lets go there; the
// frame of the release.
inline int64_t letGoAwayFrom(eng::Node* node, eng::Vec2 awayFrom) {
    const eng::Vec2 from = ScenesTest::centre(node);
    const eng::Vec2 away = from + (from - awayFrom) * 0.1f;
    ScenesTest::moveTo(away);
    ScenesTest::release(away);
    return ScenesTest::frame();
}

// Runs the steps in order: each step's touch, then frames up to its last beat; then every beat
// must be found on its own frame.
inline void playSteps(const BeatLog& log, const std::vector<StepBeats>& steps) {
    for (const StepBeats& step : steps) {
        SCOPED_TRACE("step \"" + step.touch + "\"");
        const int64_t touch = step.act();
        int last = 0;
        for (const Beat& beat : step.beats) {
            last = std::max(last, beat.frames);
        }
        ScenesTest::stepFrames(int(std::max<int64_t>(0, touch + last - ScenesTest::frame())));
        // The n-th time a beat is listed is the n-th time it happens, in the order of its frames.
        std::vector<Beat> beats = step.beats;
        std::stable_sort(beats.begin(), beats.end(), [](const Beat& a, const Beat& b) {
            return (a.frames == kNever ? INT32_MAX : a.frames) <
                   (b.frames == kNever ? INT32_MAX : b.frames);
        });
        std::map<std::string, size_t> seen;
        for (const Beat& beat : beats) {
            int64_t at = log.frameOf(beat.what, touch, seen[beat.what]++);
            if (beat.frames == kNever && at > touch + last) {
                at = -1;
            }
            EXPECT_EQ(at < 0 ? -1 : at - touch, beat.frames)
                << "\"" << beat.what << "\" (-1: never) after the touch; the step's log:\n"
                << log.since(touch);
        }
    }
}
