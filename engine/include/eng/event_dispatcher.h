#pragma once
// Input delivery. Hosts queue raw input (view pixels, key codes) from any point of the engine
// thread; the director hands it to the listeners at the start of the next frame, except while a
// scene fade runs, when queued input is dropped.
//
// Order: fixed-priority listeners below 0 (lowest first), then scene-graph listeners (the
// topmost node in drawing order first), then fixed-priority listeners above 0 (lowest first);
// equal priorities keep the order they were added in. A scene-graph listener hears nothing while
// its node is off stage or paused. Listeners may be added or removed at any time, also from
// inside a callback during dispatch: a removed listener hears nothing more, an added one hears
// the next event.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "eng/math.h"
#include "eng/ref.h"

namespace eng {

class Node;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Engine key codes the game handles; the device's back key arrives as kKeyBack.
inline constexpr int kKeyBack = 6;
inline constexpr int kKeyBackAlternative = 7;

class Touch {
  public:
    Touch(int id, Vec2 location)
        : id_(id), location_(location), previous_(location), start_(location) {}
    int id() const { return id_; }
    // Design units, origin bottom left.
    Vec2 location() const { return location_; }
    Vec2 previousLocation() const { return previous_; }
    Vec2 startLocation() const { return start_; }
    void moveTo(Vec2 location) {
        previous_ = location_;
        location_ = location;
    }

  private:
    int id_;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

class EventListener : public Ref {
  public:
    enum class Type { TouchOneByOne, Keyboard, Acceleration, PhysicsContact };

    Type type() const { return type_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // Whether the dispatcher holds it; false once removed.
    bool isRegistered() const { return registered_; }
    // The node of a scene-graph listener, null for a fixed-priority one.
    Node* sceneGraphNode() const { return node_; }
    int fixedPriority() const { return priority_; }

  protected:
    explicit EventListener(Type type) : type_(type) {}

  private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int priority_ = 0;
    uint64_t order_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
  public:
    static EventListenerTouchOneByOne* create() {
        return eng::create<EventListenerTouchOneByOne>();
    }
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool init() { return true; }

    // Returning true claims the touch: only a claimed touch's moved, ended and cancelled come
    // to this listener. A swallowing listener that claims a touch keeps it from every listener
    // after it.
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

    void setSwallowTouches(bool on) { swallow_ = on; }
    bool isSwallowTouches() const { return swallow_; }
    bool hasClaimed(int touchId) const;

  private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_;
};

class EventListenerKeyboard : public EventListener {
  public:
    static EventListenerKeyboard* create() { return eng::create<EventListenerKeyboard>(); }
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
    bool init() { return true; }

    std::function<void(int keyCode)> onKeyPressed;
    std::function<void(int keyCode)> onKeyReleased;
};

// There is no accelerometer on this machine: these listeners register but hear nothing.
class EventListenerAcceleration : public EventListener {
  public:
    struct Reading {
        double x = 0, y = 0, z = 0, timestamp = 0;
    };
    static EventListenerAcceleration* create(std::function<void(const Reading&)> fn) {
        return eng::create<EventListenerAcceleration>(std::move(fn));
    }
    EventListenerAcceleration() : EventListener(Type::Acceleration) {}
    bool init(std::function<void(const Reading&)> fn) {
        onAcceleration = std::move(fn);
        return true;
    }
    std::function<void(const Reading&)> onAcceleration;
};

// Nothing is simulated, so no contact is ever reported; the callbacks are kept for the scenes
// that register them.
class EventListenerPhysicsContact : public EventListener {
  public:
    struct Contact {};
    static EventListenerPhysicsContact* create() {
        return eng::create<EventListenerPhysicsContact>();
    }
    EventListenerPhysicsContact() : EventListener(Type::PhysicsContact) {}
    bool init() { return true; }

    std::function<bool(Contact&)> onContactBegin;
    std::function<bool(Contact&)> onContactPreSolve;
    std::function<void(Contact&)> onContactPostSolve;
};

class EventDispatcher;

// The listeners registered at one moment, kept alive so that they can be registered again as
// they were: a screen that silenced all input while it waited for something that then failed.
class ListenerSnapshot {
  public:
    ListenerSnapshot() = default;
    ~ListenerSnapshot();
    ListenerSnapshot(ListenerSnapshot&& other) noexcept;
    ListenerSnapshot& operator=(ListenerSnapshot&& other) noexcept;

    // Registers again, in their old order and places, the listeners that are no longer
    // registered; those of nodes destroyed since are dropped. Empties the snapshot.
    void registerAgain(EventDispatcher& dispatcher);
    bool empty() const { return kept_.empty(); }

  private:
    friend class EventDispatcher;
    struct Registration {
        EventListener* listener;  // retained
        WeakRef<Node> node;       // null for a fixed priority
        int priority;
    };
    void releaseAll();
    std::vector<Registration> kept_;
};

class EventDispatcher {
  public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Retains the listener. A listener can be registered once; a second registration is
    // refused with a log line.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // `priority` must not be 0 (that is the scene graph's place).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    size_t listenerCount() const;
    // Every registered listener, fixed priorities first, for ListenerSnapshot::registerAgain.
    ListenerSnapshot snapshotListeners() const;

    // Raw input from the host: view pixels (origin top left) and engine key codes. A queued key
    // is a press followed by a release.
    void queueTouch(TouchPhase phase, int id, Vec2 viewPoint);
    void queueKey(int keyCode);
    // Delivers the queued input (or drops it while a fade runs). Called by the director.
    void flushQueuedInput();
    void dropQueuedInput() { queued_.clear(); }

    // Immediate delivery in design units, whatever the director is doing; tests use these.
    void dispatchTouch(TouchPhase phase, int id, Vec2 designPoint);
    void dispatchKey(int keyCode, bool pressed);

  private:
    struct QueuedInput {
        bool isKey;
        TouchPhase phase;
        int id;  // touch id or key code
        Vec2 viewPoint;
    };
    // Listeners of `type` in delivery order, retained; the caller releases them.
    std::vector<EventListener*> listenersInOrder(EventListener::Type type);
    // Nodes under `node` that have listeners, in drawing order.
    void collectSceneGraph(Node* node, std::vector<Node*>& order);
    void rebuildSceneGraphOrder();
    friend class ListenerSnapshot;
    bool registerListener(EventListener* listener, const char* caller);
    void unregister(EventListener* listener);
    void compact();

    // Each registered listener is retained once, in exactly one of these.
    std::vector<EventListener*> fixed_;  // by priority, then order of arrival
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode_;  // in order of arrival
    std::unordered_map<int, std::unique_ptr<Touch>> touches_;
    std::vector<QueuedInput> queued_;
    // Scene-graph listeners in delivery order, rebuilt when the listeners, the trees or the
    // running scene change; not retained (the containers above hold them).
    std::vector<EventListener*> sceneGraphOrder_;
    bool sceneGraphOrderDirty_ = true;
    uint64_t sceneGraphOrderTreeVersion_ = 0;
    const Node* sceneGraphOrderScene_ = nullptr;
    uint64_t nextOrder_ = 0;
    int dispatching_ = 0;  // > 0 while listeners are being called
    bool needsCompaction_ = false;
};

}  // namespace eng
