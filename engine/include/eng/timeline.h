#pragma once
// The timeline of a layout file, run as an action on the node it animates (the node made from
// the same file, or the node that nests that file in another layout):
//
//   Timeline* timeline = Timeline::create("Girl1.csb");
//   girl->runAction(timeline);
//   timeline->gotoFrameAndPause(0);
//   ...
//   timeline->play("BreathAni", false);
//
// Timeline time runs at 60 frames a second (times the time speed), whatever the frame rate of
// the game: an animation from frame 10 to frame 70 lasts one second. A track addresses a node
// below the target by child names ("Main/faceBone"), and its keys ease from one to the next
// (position, scale, rotation, opacity and colour interpolate; visibility and picture switch at
// their keys). A play, a stop at a frame and a loop's wrap show the frame on every track; a
// step touches a node only while its track tweens or when the step reaches one of its keys, so
// what the code does to a node in between (hides it, moves it) holds until the next key. A track
// marked not to hold (a layout's "hold": false) is shown only by the animations that share frames
// with its keys, and by a stop at a frame between its first and last keys: parts that share one
// timeline leave each other where they are.
//
// A play takes its first step on the frame after the one it happened in (between frames: on the
// coming one), so an animation of D seconds ends exactly ceil(30 D) frames later, whatever
// started it. A one-shot animation holds its last frame when it ends; a looping one wraps to its
// start and keeps the time left over. A timeline never finishes by itself: it stays on its node
// until the node's actions are stopped, so later plays need no new action.
//
// Every play and every stop-at-frame reports an `anim` event:
//   {"node": target's name, "name": animation, "loop": bool}   or
//   {"node": target's name, "goto": true, "frame": frame}
// (before the timeline runs on a node the event waits until it does, so it names the node).
// An unknown animation, or a track whose node is not below the target, gives a log line and a
// `missing` event {"file": layout file, "name": animation or node path}; nothing else happens.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eng/action.h"
#include "eng/event_sink.h"

namespace eng {

namespace layout_document {
struct Document;
}

class Timeline : public Action {
  public:
    static constexpr float kFramesPerSecond = 60.0f;

    // Never null: a file that cannot be loaded gives an empty timeline (the loader has reported
    // it) on which every play reports the animation as missing.
    static Timeline* create(std::string_view file);

    // Starts the named animation from its first frame.
    void play(std::string_view animation, bool loop);
    // Stops whatever plays, jumps to `frame` and pauses there. A frame outside the timeline is
    // reported like a missing animation (`missing` {"file", "name": "frame N"}) and clamped.
    void gotoFrameAndPause(int frame);
    void pause();
    void resume();
    bool isPlaying() const { return playing_; }
    // 1 is normal speed; 0.5 plays at half speed.
    void setTimeSpeed(float speed);
    float timeSpeed() const { return speed_; }

    float currentFrame() const { return float(frame_); }
    int startFrame() const { return from_; }
    int endFrame() const { return to_; }
    bool isLooping() const { return loop_; }
    // The last frame of the whole timeline.
    int duration() const;
    const std::string& file() const { return file_; }
    bool hasAnimation(std::string_view name) const;
    // The frame range of an animation; false when there is none of that name.
    bool animationRange(std::string_view name, int& from, int& to) const;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

    // Used by eng::create.
    Timeline();
    ~Timeline() override;
    bool init(std::string_view file);

  private:
    struct Binding;
    void bindTracks();
    // Shows the current frame on every track; with `since`, only on the tracks that a step
    // from that frame changes.
    void applyFrame(double since = -1);
    void report(std::vector<EventField> fields);

    std::string file_;
    std::shared_ptr<const layout_document::Document> document_;
    std::vector<Binding> bindings_;
    std::vector<std::vector<EventField>> pendingReports_;
    double frame_ = 0;
    int from_ = 0;
    int to_ = 0;
    // The frames of the last play (or the frame of the last stop): tracks that do not hold show
    // only where they share frames with them.
    int shownFrom_ = 0;
    int shownTo_ = 0;
    float speed_ = 1;
    bool loop_ = false;
    bool playing_ = false;
    bool positioned_ = false;  // a play or goto happened, so the tracks have a frame to show
    // The director's frame count at the last play: that frame's step is not the animation's.
    uint64_t playedIn_ = ~uint64_t(0);
};

}  // namespace eng
