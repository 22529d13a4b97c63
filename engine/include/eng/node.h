#pragma once
// The node tree. Lifecycle hooks run in this order for a node and its subtree:
//   onEnter (parent first, then children)          -- the node joins a running scene
//   onEnterTransitionDidFinish (parent first)      -- the fade into its scene has ended
//   onExit (children first, then parent)           -- the node leaves the running scene
//   cleanup (children first)                       -- actions, schedules and listeners dropped
// A node's actions, schedules and listeners are paused while it is not on a running scene.
// The children list is guarded while it is walked: children added or removed from inside a
// hook or a visit take effect for the next walk, never mid-iteration.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/math.h"
#include "eng/ref.h"

namespace eng {

class Action;
class PhysicsBody;
class Renderer;
class Scene;

inline constexpr int kInvalidTag = -1;

class Node : public Ref {
  public:
    Node();
    ~Node() override;
    static Node* create() { return eng::create<Node>(); }
    virtual bool init() { return true; }

    // --- tree ---------------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, std::string_view name);
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* parent() const { return parent_; }
    // Children in drawing order: local z-order, ties in the order they were added.
    const std::vector<Node*>& children();
    size_t childCount() const { return children_.size(); }
    // Direct children only; the first match in drawing order.
    Node* childByName(std::string_view name);
    Node* childByTag(int tag);
    // The scene this node is attached to, if any.
    Scene* scene();

    // --- properties ---------------------------------------------------------------------------
    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_ = name; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    Vec2 position() const { return position_; }
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition({x, y}); }
    Vec2 anchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 anchor);
    // When on (scenes and layers), the position places the content's origin rather than the
    // anchor; scale and rotation still turn around the anchor.
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }
    void setIgnoreAnchorPointForPosition(bool on);
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // The uniform scale; meaningful when both axes agree.
    float scale() const { return scaleX_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    // Degrees, clockwise.
    float rotation() const { return rotation_; }
    void setRotation(float degrees);
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    int localZOrder() const { return localZ_; }
    void setLocalZOrder(int z);
    float globalZOrder() const { return globalZ_; }
    void setGlobalZOrder(float z) { globalZ_ = z; }

    // Opacity 0..255. With cascading on, a child's displayed opacity is its own times its
    // parent's displayed opacity / 255.
    uint8_t opacity() const { return opacity_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t displayedOpacity() const {
        return parent_ == nullptr || !parent_->cascadeOpacity_ ? opacity_ : cascadedOpacity();
    }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    Color3B color() const { return color_; }
    virtual void setColor(Color3B c) { color_ = c; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    Color3B displayedColor() const {
        return parent_ == nullptr || !parent_->cascadeColor_ ? color_ : cascadedColor();
    }

    // --- geometry -----------------------------------------------------------------------------
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // The content rectangle carried through the node-to-parent transform (parent coordinates).
    Rect boundingBox() const;

    // --- physics ------------------------------------------------------------------------------
    // Retains the body (null removes it).
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* physicsBody() const { return physicsBody_; }

    // --- lifecycle ----------------------------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- actions and schedules ----------------------------------------------------------------
    // Takes the action (retains it) and starts it now if the node is running, else at entry.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* actionByTag(int tag);
    size_t runningActionCount() const;
    // Stops every action of this node and of all its descendants.
    void stopAllActionsRecursive();

    // Calls `fn(dt)` every `interval` seconds (0: every frame) under `key`; a second schedule
    // with the same key replaces the first.
    void schedule(std::function<void(float)> fn, float interval, std::string_view key);
    void scheduleOnce(std::function<void()> fn, float delay, std::string_view key);
    void unschedule(std::string_view key);
    void unscheduleAll();
    bool isScheduled(std::string_view key) const;

    // Pauses actions, schedules and listeners of this node alone.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // --- drawing ------------------------------------------------------------------------------
    // Walks the subtree in drawing order: children with negative z, this node, the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    // Submits this node's own drawing. Plain nodes draw nothing.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);

    // Order of arrival among siblings; increases with every addChild in the process.
    uint64_t arrivalOrder() const { return arrival_; }
    // Changes whenever any tree gains, loses or reorders a child or a node enters or exits, so
    // whoever caches a drawing order knows when to rebuild it.
    static uint64_t treeVersion();

  protected:
    void sortChildrenIfNeeded();

  private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    void markTransformDirty();
    uint8_t cascadedOpacity() const;
    Color3B cascadedColor() const;
    // Actions and schedules run only while the node is on stage and not paused.
    void applyPauseState();

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool childrenDirty_ = false;
    int walking_ = 0;  // > 0 while the children list is being iterated

    std::string name_;
    int tag_ = kInvalidTag;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool visible_ = true;
    int localZ_ = 0;
    float globalZ_ = 0.0f;
    uint8_t opacity_ = 255;
    bool cascadeOpacity_ = false;
    Color3B color_;
    bool cascadeColor_ = false;
    uint64_t arrival_ = 0;

    bool ignoreAnchorForPosition_ = false;
    PhysicsBody* physicsBody_ = nullptr;

    bool running_ = false;
    bool transitionFinished_ = false;  // a child added now gets onEnterTransitionDidFinish too
    bool paused_ = false;

    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
    // The node-to-world transform of the last visit and the parent's it was made from: a node
    // that neither moved nor had an ancestor move keeps it.
    AffineTransform world_;
    AffineTransform worldParent_;
    bool worldDirty_ = true;
};

}  // namespace eng
