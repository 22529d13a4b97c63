#pragma once
// Scenes and layers: the roots the director runs and the full-screen containers screens build
// on. A scene may carry a physics world; nothing in the game moves by physics, so the world only
// keeps its bodies' shapes and materials and never simulates or reports a contact by itself.

#include <vector>

#include "eng/math.h"
#include "eng/node.h"

namespace eng {

class PhysicsWorld;

struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;
};

inline constexpr PhysicsMaterial kDefaultPhysicsMaterial{};

// A static body made of the four edges of a box centred on its node (plus `offset`).
class PhysicsBody : public Ref {
  public:
    static PhysicsBody* createEdgeBox(Size size, PhysicsMaterial material = kDefaultPhysicsMaterial,
                                      float borderWidth = 1.0f, Vec2 offset = {});
    bool init(Size size, PhysicsMaterial material, float borderWidth, Vec2 offset);

    Size size() const { return size_; }
    PhysicsMaterial material() const { return material_; }
    float borderWidth() const { return borderWidth_; }
    Vec2 offset() const { return offset_; }
    // Edge bodies never move.
    bool isDynamic() const { return false; }

    int categoryBitmask() const { return category_; }
    void setCategoryBitmask(int mask) { category_ = mask; }
    int contactTestBitmask() const { return contactTest_; }
    void setContactTestBitmask(int mask) { contactTest_ = mask; }
    int collisionBitmask() const { return collision_; }
    void setCollisionBitmask(int mask) { collision_ = mask; }

    // The node carrying the body, set by Node::setPhysicsBody.
    Node* node() const { return node_; }
    void setNode(Node* node) { node_ = node; }

  private:
    Size size_;
    PhysicsMaterial material_;
    float borderWidth_ = 1.0f;
    Vec2 offset_;
    int category_ = -1;
    int contactTest_ = 0;
    int collision_ = -1;
    Node* node_ = nullptr;
};

class PhysicsWorld {
  public:
    explicit PhysicsWorld(Scene* scene) : scene_(scene) {}
    Scene* scene() const { return scene_; }
    Vec2 gravity() const { return gravity_; }
    void setGravity(Vec2 g) { gravity_ = g; }
    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    // Bodies of the nodes currently under the scene, in drawing order.
    std::vector<PhysicsBody*> bodies() const;

  private:
    Scene* scene_;
    Vec2 gravity_{0.0f, -98.0f};
    float speed_ = 1.0f;
};

// The root of a running tree: the size of the design area, anchored at its centre.
class Scene : public Node {
  public:
    static Scene* create() { return eng::create<Scene>(); }
    static Scene* createWithPhysics() { return eng::create<Scene>(true); }
    ~Scene() override;
    bool init() override { return init(false); }
    bool init(bool withPhysics);

    // Null for a scene created without physics.
    PhysicsWorld* physicsWorld() const { return world_; }

  private:
    PhysicsWorld* world_ = nullptr;
};

// A full-screen container: the visible size, anchored at its centre, so scaling it squeezes the
// screen around the middle.
class Layer : public Node {
  public:
    static Layer* create() { return eng::create<Layer>(); }
    bool init() override;
};

}  // namespace eng
