/*
 * Delivers touches and key presses to listeners in a fixed order: negative fixed priorities, then
 * scene-graph listeners from the topmost drawn node down, then positive fixed priorities.
 * Registering retains a listener and files it in fixed_ or byNode_. Removing one only clears its
 * registered flag; compact() erases and releases it once dispatching_ is back at zero, so
 * callbacks may remove listeners while a dispatch is walking its list. Queued input waits for
 * flushQueuedInput, which passes it to dispatchTouch and dispatchKey. A ListenerSnapshot holds
 * references of its own and can put its listeners back later.
 */
#include "eng/event_dispatcher.h"

#include <algorithm>
#include <iterator>

#include "eng/director.h"
#include "eng/log.h"
#include "eng/node.h"
#include "eng/scene.h"

namespace eng {

namespace {

// Whether a listener may hear events now: registered, enabled, and for a scene-graph listener
// its node on stage and not paused.
bool isActive(const EventListener* listener) {
    if (!listener->isRegistered() || !listener->isEnabled())
        return false;
    const Node* node = listener->sceneGraphNode();
    return node == nullptr || (node->isRunning() && !node->isPaused());
}

// Gives back one reference per entry. The pointers stay in the vector and may dangle afterwards,
// so the caller must not use them again.
void releaseAll(std::vector<EventListener*>& listeners) {
    for (EventListener* listener : listeners)
        listener->release();
}

}  // namespace

// claimed_ holds the ids of touches whose onTouchBegan returned true here; the later phases of a
// touch go only to listeners that hold its id.
bool EventListenerTouchOneByOne::hasClaimed(int touchId) const {
    return std::find(claimed_.begin(), claimed_.end(), touchId) != claimed_.end();
}

// Each entry carries the reference taken in registerListener, even one already unregistered and
// waiting for compact(), so all entries are released without a look at the flag.
EventDispatcher::~EventDispatcher() {
    for (EventListener* listener : fixed_)
        listener->release();
    for (auto& [node, listeners] : byNode_) {
        for (EventListener* listener : listeners)
            listener->release();
    }
}

// The half both add methods share: it takes the container's reference and sets the flag. After
// true the caller must file the listener in a container, or the reference is never given back;
// after false nothing has changed.
bool EventDispatcher::registerListener(EventListener* listener, const char* caller) {
    if (listener == nullptr) {
        logf("EventDispatcher::%s: the listener is null; nothing registered", caller);
        return false;
    }
    if (listener->registered_) {
        logf(
            "EventDispatcher::%s: the listener is registered already; a listener can be added "
            "once",
            caller);
        return false;
    }
    listener->retain();
    listener->registered_ = true;
    listener->order_ = nextOrder_++;
    return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (node == nullptr) {
        log("EventDispatcher::addEventListenerWithSceneGraphPriority: the node is null; nothing "
            "registered");
        return;
    }
    if (!registerListener(listener, "addEventListenerWithSceneGraphPriority"))
        return;
    listener->node_ = node;
    // Priority 0 marks a scene-graph registration; registerAgain tells the two kinds apart by it.
    listener->priority_ = 0;
    byNode_[node].push_back(listener);
    // The cached order lists listeners, not just nodes, so it is out of date even though the tree
    // itself did not change.
    sceneGraphOrderDirty_ = true;
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (priority == 0) {
        log("EventDispatcher::addEventListenerWithFixedPriority: priority 0 belongs to the scene "
            "graph; nothing registered");
        return;
    }
    if (!registerListener(listener, "addEventListenerWithFixedPriority"))
        return;
    listener->node_ = nullptr;
    listener->priority_ = priority;
    // Keeps fixed_ sorted, with equal priorities in order of registration: adding 1 to -5, 1, 3
    // puts it between the old 1 and the 3. listenersInOrder relies on this to split the list at
    // the first positive priority.
    auto at = std::upper_bound(fixed_.begin(), fixed_.end(), priority,
                               [](int p, const EventListener* l) { return p < l->priority_; });
    fixed_.insert(at, listener);
}

// Marks the listener as removed; a second call does nothing. Outside a dispatch the compaction at
// the end may destroy the listener, so callers must not touch it afterwards.
void EventDispatcher::unregister(EventListener* listener) {
    if (!listener->registered_)
        return;
    listener->registered_ = false;
    // Claims end with the registration; otherwise a listener added again would still receive moves
    // and ends of touches from its earlier life.
    if (auto* touch = dynamic_cast<EventListenerTouchOneByOne*>(listener))
        touch->claimed_.clear();
    needsCompaction_ = true;
    if (dispatching_ == 0)
        compact();
}

void EventDispatcher::compact() {
    if (!needsCompaction_)
        return;
    // Cleared before the releases at the end, which may unregister further listeners and so set
    // the flag again and compact in a nested call.
    needsCompaction_ = false;
    // Releasing may destroy a listener whose captures destroy nodes that remove more
    // listeners; collect first, release after the containers are consistent.
    std::vector<EventListener*> dropped;
    std::erase_if(fixed_, [&](EventListener* l) {
        if (l->registered_)
            return false;
        dropped.push_back(l);
        return true;
    });
    for (auto it = byNode_.begin(); it != byNode_.end();) {
        std::erase_if(it->second, [&](EventListener* l) {
            if (l->registered_)
                return false;
            // Someone else may still hold the listener, and it must not point at a node it no
            // longer belongs to.
            l->node_ = nullptr;
            dropped.push_back(l);
            return true;
        });
        it = it->second.empty() ? byNode_.erase(it) : std::next(it);
    }
    // sceneGraphOrder_ still holds pointers to the erased listeners. The flag makes
    // listenersInOrder rebuild it before reading them.
    sceneGraphOrderDirty_ = true;
    releaseAll(dropped);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener != nullptr)
        unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (node == nullptr)
        return;
    auto it = byNode_.find(node);
    if (it != byNode_.end()) {
        ++dispatching_;  // keep the list steady while it is walked
        for (EventListener* listener : it->second)
            unregister(listener);
        --dispatching_;
    }
    if (recursive) {
        for (Node* child : node->children())
            removeEventListenersForTarget(child, true);
    }
    // unregister could not compact while the count was raised, so it is done here. Inside a
    // running dispatch the count is still above zero and the outermost dispatch does it.
    if (dispatching_ == 0)
        compact();
}

void EventDispatcher::removeAllEventListeners() {
    // With the count raised, unregister only sets flags; compacting at once would erase entries
    // from the containers these loops walk.
    ++dispatching_;
    for (EventListener* listener : fixed_)
        unregister(listener);
    for (auto& [node, listeners] : byNode_) {
        for (EventListener* listener : listeners)
            unregister(listener);
    }
    --dispatching_;
    if (dispatching_ == 0)
        compact();
}

// Counts flags, not container sizes, since removed listeners stay listed until compaction: three
// entries with one removed during a dispatch count as 2.
size_t EventDispatcher::listenerCount() const {
    size_t count = 0;
    for (const EventListener* l : fixed_)
        count += l->registered_ ? 1 : 0;
    for (const auto& [node, listeners] : byNode_) {
        for (const EventListener* l : listeners)
            count += l->registered_ ? 1 : 0;
    }
    return count;
}

// Records every registered listener with its priority and node. The snapshot's own reference keeps
// a listener alive after it is removed, while the node sits in a WeakRef that registerAgain tests
// before use.
ListenerSnapshot EventDispatcher::snapshotListeners() const {
    ListenerSnapshot snapshot;
    auto keep = [&](EventListener* listener, Node* node) {
        if (!listener->registered_)
            return;
        listener->retain();
        snapshot.kept_.push_back({listener, WeakRef<Node>(node), listener->priority_});
    };
    for (EventListener* listener : fixed_)
        keep(listener, nullptr);
    for (const auto& [node, listeners] : byNode_) {
        for (EventListener* listener : listeners)
            keep(listener, const_cast<Node*>(node));
    }
    return snapshot;
}

ListenerSnapshot::~ListenerSnapshot() {
    releaseAll();
}

// The references change hands with the vector, so nothing is retained. The source is left empty,
// or its destructor would release them a second time.
ListenerSnapshot::ListenerSnapshot(ListenerSnapshot&& other) noexcept
    : kept_(std::move(other.kept_)) {
    other.kept_.clear();
}

ListenerSnapshot& ListenerSnapshot::operator=(ListenerSnapshot&& other) noexcept {
    if (this != &other) {
        // The references held so far must go before the vector is overwritten, or they would never
        // be released.
        releaseAll();
        kept_ = std::move(other.kept_);
        other.kept_.clear();
    }
    return *this;
}

void ListenerSnapshot::releaseAll() {
    for (const Registration& kept : kept_)
        kept.listener->release();
    kept_.clear();
}

// Adds the kept listeners back in the order they were recorded, then gives up the snapshot's
// references, so a second call has nothing to do. A scene-graph listener whose node is gone is
// passed over.
void ListenerSnapshot::registerAgain(EventDispatcher& dispatcher) {
    // A listener removed but not yet dropped from its container would be listed twice.
    if (dispatcher.dispatching_ == 0)
        dispatcher.compact();
    for (const Registration& kept : kept_) {
        // Still registered, or registered anew since the snapshot: its present place stands, even
        // if its priority or node differs from the recorded one.
        if (kept.listener->isRegistered())
            continue;
        if (kept.priority != 0) {
            dispatcher.addEventListenerWithFixedPriority(kept.listener, kept.priority);
        } else if (Node* node = kept.node.get()) {
            dispatcher.addEventListenerWithSceneGraphPriority(kept.listener, node);
        }
    }
    releaseAll();
}

void EventDispatcher::collectSceneGraph(Node* node, std::vector<Node*>& order) {
    // Drawing order: children below zero, the node itself, the other children. Hidden nodes
    // keep their listeners; whether a hidden thing reacts is its own decision.
    const std::vector<Node*>& children = node->children();
    size_t i = 0;
    // Stops at the first child not below zero, so it relies on the children being sorted by z
    // order: with -2, -1, 0, 3 the first two come before the node and the others after it.
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i) {
        collectSceneGraph(children[i], order);
    }
    if (byNode_.count(node) != 0)
        order.push_back(node);
    for (; i < children.size(); ++i)
        collectSceneGraph(children[i], order);
}

// Flattens the running scene into one listener list. Nodes outside that scene are not reached, so
// their listeners are left out. With no scene the list is empty, and that result is cached like
// any other.
void EventDispatcher::rebuildSceneGraphOrder() {
    sceneGraphOrder_.clear();
    Scene* scene = Director::instance().runningScene();
    if (scene != nullptr && !byNode_.empty()) {
        std::vector<Node*> order;
        collectSceneGraph(scene, order);
        // Topmost first: the last drawn hears first.
        for (auto node = order.rbegin(); node != order.rend(); ++node) {
            // Only the nodes are reversed; the listeners of one node keep their order of
            // registration.
            for (EventListener* l : byNode_[*node])
                sceneGraphOrder_.push_back(l);
        }
    }
    sceneGraphOrderDirty_ = false;
    sceneGraphOrderTreeVersion_ = Node::treeVersion();
    sceneGraphOrderScene_ = scene;
}

// Fixed priorities -2, 1, 4 and scene listeners a, b come out as -2, a, b, 1, 4, filtered by type.
// Every listener returned is retained, so it survives callbacks that remove it, and the caller
// must release each one.
std::vector<EventListener*> EventDispatcher::listenersInOrder(EventListener::Type type) {
    if (sceneGraphOrderDirty_ || sceneGraphOrderTreeVersion_ != Node::treeVersion() ||
        sceneGraphOrderScene_ != Director::instance().runningScene()) {
        rebuildSceneGraphOrder();
    }
    std::vector<EventListener*> out;
    auto wanted = [type](const EventListener* l) { return l->type_ == type && l->registered_; };
    auto firstPositive = std::find_if(fixed_.begin(), fixed_.end(),
                                      [](const EventListener* l) { return l->priority_ > 0; });
    std::copy_if(fixed_.begin(), firstPositive, std::back_inserter(out), wanted);
    std::copy_if(sceneGraphOrder_.begin(), sceneGraphOrder_.end(), std::back_inserter(out), wanted);
    std::copy_if(firstPositive, fixed_.end(), std::back_inserter(out), wanted);
    for (EventListener* l : out)
        l->retain();
    return out;
}

// Began offers the touch down the list, and listeners that accept it record a claim. Moved, Ended
// and Cancelled reach only those claimants. touches_ owns the Touch from its beginning to its end.
void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 designPoint) {
    Touch* touch = nullptr;
    if (phase == TouchPhase::Began) {
        // A touch that began again without ending (a host that lost an end) starts over:
        // nobody keeps a claim on the old one.
        if (touches_.count(id) != 0) {
            for (EventListener* l : listenersInOrder(EventListener::Type::TouchOneByOne)) {
                std::erase(static_cast<EventListenerTouchOneByOne*>(l)->claimed_, id);
                l->release();
            }
        }
        auto& slot = touches_[id];
        slot = std::make_unique<Touch>(id, designPoint);
        touch = slot.get();
    } else {
        auto it = touches_.find(id);
        if (it == touches_.end())
            return;  // its beginning was never delivered
        touch = it->second.get();
        touch->moveTo(designPoint);
    }
    // The touch outlives the dispatch even if a callback begins another with the same id.
    std::unique_ptr<Touch> finished;
    // The map entry goes before the callbacks run, so a touch begun with this id inside one gets
    // an entry that this dispatch does not erase.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        finished = std::move(touches_[id]);
        touches_.erase(id);
    }

    // A count, not a flag, because a callback may dispatch again; only the outermost dispatch
    // compacts.
    ++dispatching_;
    std::vector<EventListener*> listeners = listenersInOrder(EventListener::Type::TouchOneByOne);
    for (EventListener* base : listeners) {
        auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
        if (phase == TouchPhase::Began) {
            if (!isActive(listener) || !listener->onTouchBegan)
                continue;
            bool claimed = listener->onTouchBegan(touch);
            // The callback may have removed its own listener. A claim stored now would come after
            // the clearing in unregister and still be there if the listener were added again.
            if (!claimed || !listener->registered_)
                continue;
            listener->claimed_.push_back(id);
            if (listener->swallow_)
                break;
            continue;
        }
        if (!listener->hasClaimed(id))
            continue;
        bool ending = phase != TouchPhase::Moved;
        // Dropped before the activity check, so a listener that is paused or disabled when the
        // touch ends loses its claim without a callback, and a later touch with the same id starts
        // unclaimed.
        if (ending)
            std::erase(listener->claimed_, id);
        if (!isActive(listener))
            continue;
        switch (phase) {
            case TouchPhase::Moved:
                if (listener->onTouchMoved)
                    listener->onTouchMoved(touch);
                break;
            case TouchPhase::Ended:
                if (listener->onTouchEnded)
                    listener->onTouchEnded(touch);
                break;
            case TouchPhase::Cancelled:
                if (listener->onTouchCancelled)
                    listener->onTouchCancelled(touch);
                break;
            // Began never gets this far, as its branch above always leaves the loop body; the case
            // only completes the switch.
            case TouchPhase::Began:
                break;
        }
        // Began stopped at a swallowing claimant, and the later phases do the same. An inactive
        // one was skipped above and does not stop the walk.
        if (listener->swallow_)
            break;
    }
    // Released while the count is still raised: removals set off by a destroyed listener then only
    // set flags and are compacted together afterwards.
    releaseAll(listeners);
    --dispatching_;
    if (dispatching_ == 0)
        compact();
}

// Keys have no claims and no swallowing, so each active listener hears them. Activity is checked
// just before each call, so a callback can silence listeners further down; one added during the
// walk waits for the next key.
void EventDispatcher::dispatchKey(int keyCode, bool pressed) {
    ++dispatching_;
    std::vector<EventListener*> listeners = listenersInOrder(EventListener::Type::Keyboard);
    for (EventListener* base : listeners) {
        if (!isActive(base))
            continue;
        auto* listener = static_cast<EventListenerKeyboard*>(base);
        auto& callback = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (callback)
            callback(keyCode);
    }
    releaseAll(listeners);
    --dispatching_;
    if (dispatching_ == 0)
        compact();
}

// The point stays in view coordinates and is converted at the flush, with the view in place by
// then.
void EventDispatcher::queueTouch(TouchPhase phase, int id, Vec2 viewPoint) {
    queued_.push_back({false, phase, id, viewPoint});
}

// One entry stands for a press and its release; the phase and the point are only fillers.
void EventDispatcher::queueKey(int keyCode) {
    queued_.push_back({true, TouchPhase::Began, keyCode, {}});
}

void EventDispatcher::flushQueuedInput() {
    std::vector<QueuedInput> input;
    // Input queued by a callback lands in the emptied queued_ and waits for the next flush, so the
    // loop never walks a growing vector.
    input.swap(queued_);
    Director& director = Director::instance();
    for (const QueuedInput& item : input) {
        // A fade started by an earlier item drops the rest as well.
        if (director.isInTransition())
            return;
        if (item.isKey) {
            dispatchKey(item.id, true);
            dispatchKey(item.id, false);
            continue;
        }
        View* view = director.view();
        Vec2 design = view != nullptr ? view->viewToDesign(item.viewPoint) : item.viewPoint;
        dispatchTouch(item.phase, item.id, design);
    }
}

}  // namespace eng
