/*
 * Drives two kinds of per-frame work: timers that call a function at intervals, and actions that
 * are stepped until done. Both managers walk their lists by index while callbacks may add or
 * remove items, so removal only marks an item and sets needsCompaction_, and compact() erases the
 * marked ones once updating_ is false. Additions go at the end stamped with frame_, and update()
 * skips whatever carries the current stamp. Pausing is kept per target, not per timer or action.
 */
#include "eng/scheduler.h"

#include <algorithm>

#include "eng/action.h"
#include "eng/node.h"

namespace eng {

// --- Scheduler --------------------------------------------------------------------------------

Scheduler::~Scheduler() = default;

// Any live timer with the same key and target is cancelled first, so a pair has at most one. The
// paused argument applies to the whole target: passing false also resumes its other timers.
void Scheduler::schedule(Callback fn, const void* target, float interval, unsigned repeat,
                         float delay, bool paused, std::string_view key) {
    unschedule(key, target);
    auto timer = std::make_shared<Timer>();
    timer->target = target;
    timer->key = key;
    timer->scheduledIn = frame_;
    timer->fn = std::move(fn);
    // A negative interval becomes 0, which update() treats as once per frame.
    timer->interval = std::max(0.0f, interval);
    timer->repeatsLeft = repeat;
    timer->delayLeft = std::max(0.0f, delay);
    timers_.push_back(std::move(timer));
    if (paused) {
        paused_.insert(target);
    } else {
        paused_.erase(target);
    }
}

// Only marks the timer. It stays in timers_ until compact(), so a loop in progress keeps valid
// indices.
void Scheduler::cancel(Timer& timer) {
    timer.cancelled = true;
    // The callback may own captures that refer to the target; let them go now.
    timer.fn = nullptr;
    needsCompaction_ = true;
}

// repeatsLeft counts the calls after the first: a repeat of 2 fires with 2, 1 and 0 left, three
// calls in all, and the last one cancels the timer. kRepeatForever is not counted down.
void Scheduler::fire(Timer& timer, float dt) {
    bool last = timer.repeatsLeft == 0;
    if (!last && timer.repeatsLeft != kRepeatForever)
        --timer.repeatsLeft;
    // The copy keeps the callable alive during the call, since cancel() clears timer.fn, either
    // just below or when the callback unschedules itself.
    Callback fn = timer.fn;
    if (last)
        cancel(timer);
    fn(dt);
}

void Scheduler::unschedule(std::string_view key, const void* target) {
    for (auto& timer : timers_) {
        if (!timer->cancelled && timer->target == target && timer->key == key)
            cancel(*timer);
    }
    if (!updating_)
        compact();
}

// Unlike unschedule(), this also drops the target's paused mark.
void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& timer : timers_) {
        if (!timer->cancelled && timer->target == target)
            cancel(*timer);
    }
    paused_.erase(target);
    if (!updating_)
        compact();
}

void Scheduler::unscheduleAll() {
    for (auto& timer : timers_) {
        if (!timer->cancelled)
            cancel(*timer);
    }
    paused_.clear();
    if (!updating_)
        compact();
}

bool Scheduler::isScheduled(std::string_view key, const void* target) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const auto& timer) {
        return !timer->cancelled && timer->target == target && timer->key == key;
    });
}

void Scheduler::pauseTarget(const void* target) {
    paused_.insert(target);
}

void Scheduler::resumeTarget(const void* target) {
    paused_.erase(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    return paused_.count(target) != 0;
}

void Scheduler::compact() {
    if (!needsCompaction_)
        return;
    std::erase_if(timers_, [](const auto& timer) { return timer->cancelled; });
    needsCompaction_ = false;
}

void Scheduler::update(float frameDt) {
    double dt = static_cast<double>(frameDt) * timeScale_;
    updating_ = true;
    // Timers scheduled during this frame (a callback's are appended) first run on the next.
    size_t count = timers_.size();
    for (size_t i = 0; i < count; ++i) {
        // A callback that schedules a timer can make timers_ reallocate, so a counted copy is held
        // instead of a reference into it.
        std::shared_ptr<Timer> timer = timers_[i];
        if (timer->cancelled || timer->scheduledIn == frame_ || paused_.count(timer->target) != 0)
            continue;
        timer->elapsed += dt;
        if (timer->delayLeft > 0.0) {
            if (timer->elapsed + kTimeEpsilon < timer->delayLeft)
                continue;
            // With a delay of 0.5, an interval of 0.2 and 0.6 elapsed, 0.1 is left past the delay;
            // adding the interval makes 0.3, so the loop below fires once and keeps 0.1.
            timer->elapsed -= timer->delayLeft;
            timer->delayLeft = 0.0;
            // The delay replaces the first interval.
            timer->elapsed += timer->interval;
        }
        // An interval of 0 must not reach the loop below, where subtracting it would make no
        // progress. Such a timer fires once per frame with the time gathered since its last call.
        if (timer->interval <= 0.0) {
            float since = static_cast<float>(timer->elapsed);
            timer->elapsed = 0.0;
            fire(*timer, since);
            continue;
        }
        // Long frames fire a callback once per whole interval, carrying the rest over.
        while (!timer->cancelled && timer->elapsed + kTimeEpsilon >= timer->interval) {
            timer->elapsed -= timer->interval;
            fire(*timer, static_cast<float>(timer->interval));
        }
    }
    updating_ = false;
    compact();
}

// --- ActionManager ----------------------------------------------------------------------------

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

// Takes a reference on the action, given back in dropAt(). The paused flag is written to the
// target's entry, so it governs the target's other actions too.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr)
        return;
    Entry* entry = find(target);
    if (entry == nullptr) {
        entries_.push_back(std::make_unique<Entry>());
        entry = entries_.back().get();
        entry->target = target;
        byTarget_[target] = entry;
    }
    entry->paused = paused;
    action->retain();
    entry->actions.push_back({action, frame_});
    action->startWithTarget(target);
}

// The slot is nulled before stop() and release(), so a call back into this manager cannot find and
// drop the same action twice. Outside an update or bulk removal, compact() may free the entry
// itself, so callers must not touch it afterwards.
void ActionManager::dropAt(Entry& entry, size_t index) {
    Action* action = entry.actions[index].action;
    entry.actions[index].action = nullptr;
    needsCompaction_ = true;
    action->stop();
    action->release();
    if (!updating_)
        compact();
}

void ActionManager::removeAction(Action* action) {
    // Null also marks a dropped slot, so a search for it could match one of those.
    if (action == nullptr)
        return;
    for (auto& entry : entries_) {
        auto it =
            std::find_if(entry->actions.begin(), entry->actions.end(),
                         [action](const Running& running) { return running.action == action; });
        if (it != entry->actions.end()) {
            dropAt(*entry, static_cast<size_t>(it - entry->actions.begin()));
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (entry == nullptr)
        return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i].action != nullptr && entry->actions[i].action->tag() == tag) {
            dropAt(*entry, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* entry = find(target);
    if (entry == nullptr)
        return;
    // The old value is put back, rather than false, because this may run from a callback inside
    // update(), whose indices must stay valid.
    bool wasUpdating = updating_;
    updating_ = true;  // compact once, after the loop
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i].action != nullptr)
            dropAt(*entry, i);
    }
    updating_ = wasUpdating;
    if (!updating_)
        compact();
}

void ActionManager::removeAllActions() {
    bool wasUpdating = updating_;
    updating_ = true;
    for (size_t e = 0; e < entries_.size(); ++e) {
        Entry& entry = *entries_[e];
        for (size_t i = 0; i < entry.actions.size(); ++i) {
            if (entry.actions[i].action != nullptr)
                dropAt(entry, i);
        }
    }
    updating_ = wasUpdating;
    if (!updating_)
        compact();
}

Action* ActionManager::actionByTag(int tag, const Node* target) const {
    Entry* entry = find(target);
    if (entry == nullptr)
        return nullptr;
    for (const Running& running : entry->actions) {
        if (running.action != nullptr && running.action->tag() == tag)
            return running.action;
    }
    return nullptr;
}

size_t ActionManager::runningActionCount(const Node* target) const {
    Entry* entry = find(target);
    if (entry == nullptr)
        return 0;
    return static_cast<size_t>(std::count_if(entry->actions.begin(), entry->actions.end(),
                                             [](const Running& r) { return r.action != nullptr; }));
}

size_t ActionManager::totalActionCount() const {
    size_t total = 0;
    for (const auto& entry : entries_)
        total += runningActionCount(entry->target);
    return total;
}

// Without an entry nothing is recorded, so a pause set before the target's first action has no
// effect.
void ActionManager::pauseTarget(Node* target) {
    if (Entry* entry = find(target))
        entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* entry = find(target))
        entry->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Entry* entry = find(target);
    return entry != nullptr && entry->paused;
}

void ActionManager::compact() {
    if (!needsCompaction_)
        return;
    // The byTarget_ item goes before its Entry is destroyed below, or the map would keep a
    // dangling pointer.
    for (auto& entry : entries_) {
        std::erase_if(entry->actions, [](const Running& r) { return r.action == nullptr; });
        if (entry->actions.empty())
            byTarget_.erase(entry->target);
    }
    std::erase_if(entries_, [](const auto& entry) { return entry->actions.empty(); });
    needsCompaction_ = false;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Actions added during this frame (a callback's sit past these counts) start on the next.
    size_t entryCount = entries_.size();
    for (size_t e = 0; e < entryCount; ++e) {
        // Entries are held by unique_ptr, so this reference survives entries_ growing. Its actions
        // may reallocate during a step, hence the access by index.
        Entry& entry = *entries_[e];
        size_t actionCount = entry.actions.size();
        // The pause is tested each round, so a step that pauses its own target holds back that
        // target's remaining actions at once.
        for (size_t i = 0; i < actionCount && !entry.paused; ++i) {
            Action* action = entry.actions[i].action;
            if (action == nullptr || entry.actions[i].addedIn == frame_)
                continue;
            // A callback may stop this very action; it stays alive until the step returns.
            action->retain();
            action->step(dt);
            // The step may already have removed the action; its slot is then null, and dropAt()
            // would call stop() through it.
            if (entry.actions[i].action == action && action->isDone())
                dropAt(entry, i);
            action->release();
        }
    }
    updating_ = false;
    compact();
}

}  // namespace eng
