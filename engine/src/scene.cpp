/*
 * Gives scenes and layers their size and anchor, and lets a scene carry a physics world that finds
 * bodies by walking the node tree.
 */
#include "eng/scene.h"

#include "eng/director.h"

namespace eng {

PhysicsBody* PhysicsBody::createEdgeBox(Size size, PhysicsMaterial material, float borderWidth,
                                        Vec2 offset) {
    return eng::create<PhysicsBody>(size, material, borderWidth, offset);
}

bool PhysicsBody::init(Size size, PhysicsMaterial material, float borderWidth, Vec2 offset) {
    size_ = size;
    material_ = material;
    borderWidth_ = borderWidth;
    offset_ = offset;
    return true;
}

namespace {
// Depth first, a node's own body before those of its children. The tree is walked anew on each
// bodies() call, so nodes added or removed since the last one are accounted for.
void collectBodies(Node* node, std::vector<PhysicsBody*>& out) {
    if (node->physicsBody() != nullptr)
        out.push_back(node->physicsBody());
    for (Node* child : node->children())
        collectBodies(child, out);
}
}  // namespace

std::vector<PhysicsBody*> PhysicsWorld::bodies() const {
    std::vector<PhysicsBody*> out;
    collectBodies(scene_, out);
    return out;
}

Scene::~Scene() {
    delete world_;
}

bool Scene::init(bool withPhysics) {
    setContentSize(Director::instance().winSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(true);
    // The world points back to this scene, which deletes it in its destructor.
    if (withPhysics)
        world_ = new PhysicsWorld(this);
    return true;
}

bool Layer::init() {
    setContentSize(Director::instance().visibleSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(true);
    return true;
}

}  // namespace eng
