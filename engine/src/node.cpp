/*
 * Keeps a tree of nodes, each with retained children, a transform and a lifecycle state. Children
 * come and go through insertChild and detachChild, which keep parent links, reference counts, the
 * running state and the tree version in step. Enter, exit, cleanup and visit walk the children
 * over a ChildSnapshot, so callbacks may change the tree meanwhile. Geometry setters only mark the
 * transform dirty; nodeToParentTransform and visit work it out when needed. Actions and schedules
 * live in the Director's managers, keyed by node, and run only while the node is running and not
 * paused.
 */
#include "eng/node.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "eng/action.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/log.h"
#include "eng/scene.h"
#include "eng/scheduler.h"

namespace eng {

namespace {

// Shared by all parents and counted up for each insert, so no two siblings have the same arrival
// number; the sort relies on that.
uint64_t nextArrival = 0;
// Goes up when a child is inserted or detached and when a node enters or exits. One counter serves
// all trees, so a change says that something happened, not where.
uint64_t currentTreeVersion = 0;

// The children as they were when a walk began, each kept alive for the walk. Children added
// meanwhile wait for the next walk; children removed meanwhile are skipped.
// The children of one walk, retained so a child removed mid-walk stays valid until the walk is
// done. Snapshots nest (a walk visits children that walk their own), so they share one stack of
// the engine thread instead of allocating a list per node per frame; entries are reached by
// index because a nested snapshot may grow the stack.
class ChildSnapshot {
  public:
    // Puts this walk's entries above those of the walks in progress: with 5 entries on the stack
    // and 3 children the range is [5, 8). It is fixed here, which is why later additions are not
    // visited.
    explicit ChildSnapshot(const std::vector<Node*>& children)
        : begin_(stack().size()), end_(begin_ + children.size()) {
        stack().insert(stack().end(), children.begin(), children.end());
        for (Node* child : children)
            child->retain();
    }
    // Cuts the stack back to begin_, so snapshots must end in the reverse order of their creation,
    // as local variables do.
    ~ChildSnapshot() {
        for (size_t i = begin_; i < end_; ++i)
            stack()[i]->release();
        stack().resize(begin_);
    }
    ChildSnapshot(const ChildSnapshot&) = delete;
    ChildSnapshot& operator=(const ChildSnapshot&) = delete;

    template <class Fn>
    void forEachStillUnder(const Node* parent, Fn fn) {
        for (size_t i = begin_; i < end_; ++i) {
            Node* child = stack()[i];
            // Checked right before each call, so a child removed by an earlier sibling's callback
            // is skipped, while one removed and added back here is still visited.
            if (child->parent() == parent)
                fn(child);
        }
    }

  private:
    static std::vector<Node*>& stack() {
        static std::vector<Node*> nodes;
        return nodes;
    }

    size_t begin_;
    size_t end_;
};

// Exact values at whole quarter turns, so a box rotated by 90 degrees stays a box of the same
// size instead of growing by float noise.
void rotationCosSin(float degrees, float& cosine, float& sine) {
    float quarterTurns = degrees / 90.0f;
    if (quarterTurns == std::floor(quarterTurns)) {
        static constexpr float kCos[4] = {1, 0, -1, 0};
        static constexpr float kSin[4] = {0, 1, 0, -1};
        // -90 degrees is -1 quarter turns; fmod leaves -1 and adding 4 gives index 3, so cosine 0
        // and sine -1. Taking fmod before the cast keeps large angles within the int.
        int index = static_cast<int>(std::fmod(quarterTurns, 4.0f));
        if (index < 0)
            index += 4;
        cosine = kCos[index];
        sine = kSin[index];
        return;
    }
    double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    cosine = static_cast<float>(std::cos(radians));
    sine = static_cast<float>(std::sin(radians));
}

}  // namespace

Node::Node() = default;

uint64_t Node::treeVersion() {
    return currentTreeVersion;
}

// Children lose only their parent link and this node's reference; one retained elsewhere lives on
// as a root. Neither onExit nor cleanup is called on them here.
Node::~Node() {
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    if (physicsBody_ != nullptr) {
        physicsBody_->setNode(nullptr);
        physicsBody_->release();
    }
    // Nothing may call back into a node that is gone.
    Director& director = Director::instance();
    director.actionManager().removeAllActionsFromTarget(this);
    director.scheduler().unscheduleAllForTarget(this);
    director.eventDispatcher().removeEventListenersForTarget(this);
}

// --- tree -------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    addChild(child, child != nullptr ? child->localZ_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Set before the insert, because insertChild may call the child's onEnter, which can then see
    // the tag.
    if (child != nullptr)
        child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, std::string_view name) {
    if (child != nullptr)
        child->name_ = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    if (child == nullptr) {
        log("Node::addChild: the child is null; nothing added");
        return;
    }
    if (child->parent_ != nullptr) {
        logf("Node::addChild: \"%s\" already has a parent; remove it from there first",
             child->name_.c_str());
        return;
    }
    // Starts at this node, so adding a node to itself is caught too. A loop of parents would keep
    // walks up the tree, such as scene(), from ending.
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (n == child) {
            logf("Node::addChild: \"%s\" cannot become its own descendant", child->name_.c_str());
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZOrder;
    child->arrival_ = ++nextArrival;
    child->markTransformDirty();
    children_.push_back(child);
    childrenDirty_ = true;
    ++currentTreeVersion;
    // The child is fully linked before it is told. It catches up on what a running parent has
    // already had: onEnter, and the end of the transition if that has passed.
    if (running_) {
        child->onEnter();
        if (transitionFinished_)
            child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child == nullptr || child->parent_ != this)
        return;
    detachChild(child, cleanup);
}

// Callers check first that the child is under this node. onExit and cleanup run while the child
// still has its parent; the release comes last because it may delete the child.
void Node::detachChild(Node* child, bool cleanup) {
    if (child->running_)
        child->onExit();
    if (cleanup)
        child->cleanup();
    child->parent_ = nullptr;
    children_.erase(std::find(children_.begin(), children_.end(), child));
    ++currentTreeVersion;
    child->release();
}

// The parent may hold the last reference, so a caller without one of its own must not touch the
// node afterwards.
void Node::removeFromParent(bool cleanup) {
    if (parent_ != nullptr)
        parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // detachChild erases from children_, so the loop cannot run over that list itself. Children
    // added by callbacks meanwhile stay.
    ChildSnapshot snapshot(children_);
    snapshot.forEachStillUnder(this, [&](Node* child) { detachChild(child, cleanup); });
}

const std::vector<Node*>& Node::children() {
    sortChildrenIfNeeded();
    return children_;
}

void Node::sortChildrenIfNeeded() {
    // Never reorder under a walk in progress; the walk has its own snapshot, but a caller
    // looking at children() from inside it expects the order the walk uses.
    if (!childrenDirty_ || walking_ > 0)
        return;
    // By z, then by arrival: (z, arrival) pairs (0, 5), (-1, 7), (0, 3) become (-1, 7), (0, 3),
    // (0, 5). No two compare equal, so std::sort not being stable does not matter.
    std::sort(children_.begin(), children_.end(), [](const Node* l, const Node* r) {
        if (l->localZ_ != r->localZ_)
            return l->localZ_ < r->localZ_;
        return l->arrival_ < r->arrival_;
    });
    childrenDirty_ = false;
}

Node* Node::childByName(std::string_view name) {
    // Direct children only. children() sorts first unless a walk is in progress, so of several
    // with the same name the one with the lowest z, then the earliest added, is found.
    for (Node* child : children()) {
        if (child->name_ == name)
            return child;
    }
    return nullptr;
}

Node* Node::childByTag(int tag) {
    for (Node* child : children()) {
        if (child->tag_ == tag)
            return child;
    }
    return nullptr;
}

Scene* Node::scene() {
    Node* root = this;
    while (root->parent_ != nullptr)
        root = root->parent_;
    // Null when the topmost node is not a Scene, as in a subtree not yet added to one.
    return dynamic_cast<Scene*>(root);
}

// --- properties -------------------------------------------------------------------------------

void Node::setPosition(Vec2 p) {
    position_ = p;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 anchor) {
    anchor_ = anchor;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool on) {
    ignoreAnchorForPosition_ = on;
    markTransformDirty();
}

void Node::setContentSize(Size size) {
    contentSize_ = size;
    markTransformDirty();
}

void Node::setScale(float s) {
    setScale(s, s);
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    markTransformDirty();
}

void Node::setScaleX(float sx) {
    setScale(sx, scaleY_);
}

void Node::setScaleY(float sy) {
    setScale(scaleX_, sy);
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setLocalZOrder(int z) {
    localZ_ = z;
    // The sort waits until children() or visit needs the order, so many changes cost one sort.
    if (parent_ != nullptr)
        parent_->childrenDirty_ = true;
}

// Needs a parent, which is read without a check. The product is scaled back and cut to a whole
// number: 128 under 128 gives 16384 / 255, so 64.
uint8_t Node::cascadedOpacity() const {
    return static_cast<uint8_t>(opacity_ * parent_->displayedOpacity() / 255);
}

Color3B Node::cascadedColor() const {
    Color3B p = parent_->displayedColor();
    return {static_cast<uint8_t>(color_.r * p.r / 255), static_cast<uint8_t>(color_.g * p.g / 255),
            static_cast<uint8_t>(color_.b * p.b / 255)};
}

// --- geometry ---------------------------------------------------------------------------------

void Node::markTransformDirty() {
    // Two flags, because they are cleared at different times: nodeToParentTransform may refresh
    // the local matrix before the next visit, which must still rebuild the world matrix.
    // Descendants are not marked; their own visit notices that the parent's matrix differs.
    transformDirty_ = true;
    worldDirty_ = true;
}

AffineTransform Node::nodeToParentTransform() const {
    if (!transformDirty_)
        return transform_;
    Vec2 anchorInPoints{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    float cosine, sine;
    rotationCosSin(rotation_, cosine, sine);
    // Clockwise rotation in a y-up frame, after the scale, around the anchor.
    AffineTransform t;
    t.a = cosine * scaleX_;
    t.b = -sine * scaleX_;
    t.c = sine * scaleY_;
    t.d = cosine * scaleY_;
    // Size 100 x 50, anchor (0.5, 0.5), position (200, 100), scale 2, no rotation: the matrix
    // takes the anchor point (50, 25) to (100, 50), so a translation of (100, 50) brings it to the
    // position. With the anchor ignored it lands at (250, 125) instead, and the translation is
    // (150, 75).
    Vec2 anchorLandsAt = ignoreAnchorForPosition_ ? position_ + anchorInPoints : position_;
    t.tx = anchorLandsAt.x - (t.a * anchorInPoints.x + t.c * anchorInPoints.y);
    t.ty = anchorLandsAt.y - (t.b * anchorInPoints.x + t.d * anchorInPoints.y);
    transform_ = t;
    transformDirty_ = false;
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform local = nodeToParentTransform();
    // Goes up the parent chain on every call, since world_ is only as fresh as the last visit.
    return parent_ != nullptr ? parent_->nodeToWorldTransform().after(local) : local;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect{0, 0, contentSize_.width, contentSize_.height});
}

// --- physics ----------------------------------------------------------------------------------

void Node::setPhysicsBody(PhysicsBody* body) {
    // Without this return, setting the same body again would clear its link to the node in the
    // release step below.
    if (body == physicsBody_)
        return;
    if (body != nullptr) {
        body->retain();
        body->setNode(this);
    }
    if (physicsBody_ != nullptr) {
        physicsBody_->setNode(nullptr);
        physicsBody_->release();
    }
    physicsBody_ = body;
}

// --- lifecycle --------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the walk: a child added by a callback is entered by insertChild and, not being in
    // the snapshot, is not entered twice.
    running_ = true;
    ++currentTreeVersion;
    applyPauseState();
    ++walking_;
    ChildSnapshot snapshot(children_);
    snapshot.forEachStillUnder(this, [](Node* child) { child->onEnter(); });
    --walking_;
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    ++walking_;
    ChildSnapshot snapshot(children_);
    snapshot.forEachStillUnder(this, [](Node* child) {
        if (child->running_)
            child->onEnterTransitionDidFinish();
    });
    --walking_;
}

void Node::onExit() {
    // Children exit first, while this node still counts as running; its own flags and pause state
    // follow.
    ++walking_;
    {
        ChildSnapshot snapshot(children_);
        snapshot.forEachStillUnder(this, [](Node* child) {
            if (child->running_)
                child->onExit();
        });
    }
    --walking_;
    running_ = false;
    transitionFinished_ = false;
    ++currentTreeVersion;
    applyPauseState();
}

void Node::cleanup() {
    ++walking_;
    {
        ChildSnapshot snapshot(children_);
        snapshot.forEachStillUnder(this, [](Node* child) { child->cleanup(); });
    }
    --walking_;
    stopAllActions();
    unscheduleAll();
    Director::instance().eventDispatcher().removeEventListenersForTarget(this);
}

void Node::applyPauseState() {
    Director& director = Director::instance();
    // Both flags must allow it: resume() outside a running scene starts nothing until onEnter
    // comes here, and a node paused by hand stays paused when it enters. Children are not touched.
    if (running_ && !paused_) {
        director.scheduler().resumeTarget(this);
        director.actionManager().resumeTarget(this);
    } else {
        director.scheduler().pauseTarget(this);
        director.actionManager().pauseTarget(this);
    }
}

void Node::pause() {
    paused_ = true;
    applyPauseState();
}

void Node::resume() {
    paused_ = false;
    applyPauseState();
}

// --- actions and schedules --------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (action == nullptr) {
        log("Node::runAction: the action is null; nothing runs");
        return nullptr;
    }
    if (action->target() != nullptr) {
        logf(
            "Node::runAction: the action runs already (on \"%s\"); an action runs on one node "
            "at a time, so this one is not started again",
            action->target()->name().c_str());
        // A non-null result therefore does not mean that this call started the action.
        return action;
    }
    // Added paused when the node is not running; onEnter resumes it through applyPauseState.
    Director::instance().actionManager().addAction(action, this, !running_ || paused_);
    return action;
}

void Node::stopAllActions() {
    Director::instance().actionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action != nullptr && action->target() == this) {
        Director::instance().actionManager().removeAction(action);
    }
}

void Node::stopActionByTag(int tag) {
    Director::instance().actionManager().removeActionByTag(tag, this);
}

Action* Node::actionByTag(int tag) {
    return Director::instance().actionManager().actionByTag(tag, this);
}

size_t Node::runningActionCount() const {
    return Director::instance().actionManager().runningActionCount(this);
}

void Node::stopAllActionsRecursive() {
    stopAllActions();
    ++walking_;
    {
        ChildSnapshot snapshot(children_);
        snapshot.forEachStillUnder(this, [](Node* child) { child->stopAllActionsRecursive(); });
    }
    --walking_;
}

void Node::schedule(std::function<void(float)> fn, float interval, std::string_view key) {
    Director::instance().scheduler().schedule(
        std::move(fn), this, interval, Scheduler::kRepeatForever, 0.0f, !running_ || paused_, key);
}

void Node::scheduleOnce(std::function<void()> fn, float delay, std::string_view key) {
    Director::instance().scheduler().schedule([fn = std::move(fn)](float) { fn(); }, this, 0.0f, 0,
                                              delay, !running_ || paused_, key);
}

void Node::unschedule(std::string_view key) {
    Director::instance().scheduler().unschedule(key, this);
}

void Node::unscheduleAll() {
    Director::instance().scheduler().unscheduleAllForTarget(this);
}

bool Node::isScheduled(std::string_view key) const {
    return Director::instance().scheduler().isScheduled(key, this);
}

// --- drawing ----------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    // Hides the whole subtree. Changes made meanwhile stay marked and are picked up by the next
    // visible visit.
    if (!visible_)
        return;
    // The same bits of the parent's transform make the same bits of this one.
    if (worldDirty_ || std::memcmp(&parentToWorld, &worldParent_, sizeof parentToWorld) != 0) {
        world_ = parentToWorld.after(nodeToParentTransform());
        worldParent_ = parentToWorld;
        worldDirty_ = false;
    }
    // Most nodes drawn are leaves (a scene's sprites): no children to order or keep alive, and
    // no walk of them to guard.
    if (children_.empty()) {
        draw(renderer, world_);
        return;
    }
    // Children's visits may reach this node again (a target drawing a tree it is in).
    const AffineTransform nodeToWorld = world_;
    // Must come before walking_ goes up, since sorting is refused during a walk.
    sortChildrenIfNeeded();
    ++walking_;
    {
        ChildSnapshot snapshot(children_);
        bool selfDrawn = false;
        snapshot.forEachStillUnder(this, [&](Node* child) {
            // Children below z 0 lie behind the node, the others in front: z -5, -1, 0, 2 gives
            // -5, -1, the node, 0, 2.
            if (!selfDrawn && child->localZ_ >= 0) {
                draw(renderer, nodeToWorld);
                selfDrawn = true;
            }
            child->visit(renderer, nodeToWorld);
        });
        // Reached undrawn when all visited children had a negative z, or none was left to visit.
        if (!selfDrawn)
            draw(renderer, nodeToWorld);
    }
    --walking_;
}

void Node::draw(Renderer&, const AffineTransform&) {}

}  // namespace eng
