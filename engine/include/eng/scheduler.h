#pragma once
// Frame time for everything that waits: scheduled callbacks (keyed per target) and the actions
// of nodes. The director advances both by exactly one frame interval per frame, actions first.
// Work added during a frame (after beginFrame: from input, a network completion, a Java-side
// answer, an action's or a callback's step) first runs on the next frame, so a delay of D
// seconds fires exactly ceil(D / interval) frames after the frame that started it; work added
// between frames first runs on the coming one. Work removed during a frame is never run again,
// not even later in the same frame.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class Action;
class ActionManager;
class Node;

// Time comparisons tolerate this much float accumulation: 30 frames of 1/30 s reach 1 s.
inline constexpr double kTimeEpsilon = 1e-6;

class Scheduler {
  public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = ~0u;

    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls `fn` every `interval` seconds (0: every frame), the first time after `delay` (or
    // after one interval without a delay), then `repeat` more times (kRepeatForever: until
    // unscheduled). A second schedule
    // with the same target and key replaces the first. `fn` gets the time since its last call.
    // `paused` sets the target's state for all its callbacks.
    void schedule(Callback fn, const void* target, float interval, unsigned repeat, float delay,
                  bool paused, std::string_view key);
    void schedule(Callback fn, const void* target, float interval, bool paused,
                  std::string_view key) {
        schedule(std::move(fn), target, interval, kRepeatForever, 0.0f, paused, key);
    }
    void unschedule(std::string_view key, const void* target);
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();
    bool isScheduled(std::string_view key, const void* target) const;

    // A paused target's callbacks keep their time; they continue when it resumes.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Scales every interval handed to update (1: real time).
    void setTimeScale(float scale) { timeScale_ = scale; }
    float timeScale() const { return timeScale_; }

    // A frame begins: what is scheduled from now on first runs in the next frame's update.
    void beginFrame() { ++frame_; }
    // Advances every scheduled callback by `dt` seconds, but those scheduled during this frame.
    void update(float dt);

  private:
    struct Timer {
        const void* target;
        uint64_t scheduledIn;  // the frame count when it was scheduled
        std::string key;
        Callback fn;
        double interval;
        unsigned repeatsLeft;  // calls after the next one; kRepeatForever for no end
        double delayLeft;
        double elapsed = 0.0;
        bool cancelled = false;
    };
    void cancel(Timer& timer);
    // Counts one firing off the timer's repeats, cancelling it when it was the last, then runs
    // the callback (which may schedule or cancel anything, this timer included).
    void fire(Timer& timer, float dt);
    void compact();

    std::vector<std::shared_ptr<Timer>> timers_;  // in the order they were scheduled
    std::unordered_set<const void*> paused_;
    float timeScale_ = 1.0f;
    uint64_t frame_ = 0;
    bool updating_ = false;
    bool needsCompaction_ = false;
};

// The running actions of every node. Actions of a paused node keep their state and continue
// when it resumes; an action added to a node not on stage starts at the node's entry.
class ActionManager {
  public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Retains the action and starts it on `target` now (its time advances only while the
    // target is not paused).
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* actionByTag(int tag, const Node* target) const;
    size_t runningActionCount(const Node* target) const;
    size_t totalActionCount() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // A frame begins: actions added from now on take their first step in the next frame's update.
    void beginFrame() { ++frame_; }
    // Steps every running action by `dt` seconds, but those added during this frame.
    void update(float dt);

  private:
    struct Running {
        Action* action;    // null once stopped, until compaction
        uint64_t addedIn;  // the frame count when it was added
    };
    struct Entry {
        Node* target;
        std::vector<Running> actions;
        bool paused = false;
    };
    Entry* find(const Node* target) const;
    void dropAt(Entry& entry, size_t index);
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;  // in the order targets got their first action
    std::unordered_map<const Node*, Entry*> byTarget_;
    uint64_t frame_ = 0;
    bool updating_ = false;
    bool needsCompaction_ = false;
};

}  // namespace eng
