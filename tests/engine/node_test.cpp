/*
 * Exercises the node tree: child order and lookup, transforms, cascading colour, lifecycle hooks,
 * object lifetime, schedules and physics bodies. Tests of pure geometry work on loose nodes, while
 * those about hooks and schedules put nodes on a running scene and step the director frame by
 * frame. JournalNode writes each hook call into a vector owned by the fixture, so the order of
 * calls can be compared as a list of strings. Timings are counted in frames at 30 to the second.
 */
#include <string>
#include <vector>

#include "eng/node.h"
#include "eng/ref.h"
#include "eng/scene.h"
#include "engine_fixture.h"

using namespace eng;

namespace {

// Compares with a tolerance, because rotated boxes go through floating-point sines and cosines.
void expectRectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3);
}

// Records its lifecycle hooks into a shared journal.
class JournalNode : public Node {
  public:
    // The node keeps only a pointer to the journal, which therefore has to outlive it. It must be
    // set before any hook runs, as the hooks use it unchecked.
    static JournalNode* create(std::string label, std::vector<std::string>* journal) {
        auto* node = eng::create<JournalNode>();
        node->label_ = std::move(label);
        node->journal_ = journal;
        return node;
    }
    void onEnter() override {
        // Written before the base call, which goes on to the children, so a parent is listed ahead
        // of its children.
        journal_->push_back("enter " + label_);
        // Runs before the base class's part, which lets a test change the tree in the middle of
        // the scene's walk over its children.
        if (onEnterHook)
            onEnterHook();
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        journal_->push_back("finish " + label_);
        Node::onEnterTransitionDidFinish();
    }
    void onExit() override {
        // The base call comes first here and in cleanup(), so children are listed before their
        // parent.
        Node::onExit();
        journal_->push_back("exit " + label_);
    }
    void cleanup() override {
        Node::cleanup();
        journal_->push_back("cleanup " + label_);
    }
    std::function<void()> onEnterHook;

  private:
    std::string label_;
    std::vector<std::string>* journal_ = nullptr;
};

}  // namespace

class NodeTest : public EngineTest {
  protected:
    std::vector<std::string> journal;  // outlives the scenes, which go in TearDown
};

TEST_F(NodeTest, ChildrenAreInZOrderWithTiesInArrivalOrder) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1, "a");
    parent->addChild(b, 0, "b");
    parent->addChild(c, 1, "c");
    parent->addChild(d, -1, "d");
    EXPECT_EQ(parent->children(), (std::vector<Node*>{d, b, a, c}));
    b->setLocalZOrder(1);
    // b now ties with a and c and takes its place by arrival, between them, rather than going to
    // the end.
    EXPECT_EQ(parent->children(), (std::vector<Node*>{d, a, b, c}));
    EXPECT_EQ(parent->childByName("c"), c);
    EXPECT_EQ(parent->childByName("missing"), nullptr);
}

TEST_F(NodeTest, ChildLookupIsOneLevelOnly) {
    Node* root = Node::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    root->addChild(middle, 0, "middle");
    middle->addChild(leaf, 0, 7);
    // The leaf is a grandchild of root, so a search from root does not reach it.
    EXPECT_EQ(root->childByTag(7), nullptr);
    EXPECT_EQ(middle->childByTag(7), leaf);
}

// Settings applied to a 100 x 50 node at (200, 100), and the box they should give in its parent's
// space.
struct BoxCase {
    Vec2 anchor;
    float scaleX, scaleY, rotation;
    Rect expected;
};

TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
    // With the anchor in the middle, the left edge is 200 - 50 = 150 and the bottom 100 - 25 = 75.
    // A quarter turn swaps the sides to 50 x 100, which gives 175 and 50. At 45 degrees each half
    // side is (50 + 25) x 0.7071 = 53.033. Turning clockwise about the corner swings the box below
    // the anchor, to y from 0 to 100. A negative scale mirrors the node, but the box keeps a
    // positive width.
    const BoxCase cases[] = {
        {{0.5f, 0.5f}, 1, 1, 0, {150, 75, 100, 50}},
        {{0, 0}, 1, 1, 0, {200, 100, 100, 50}},
        {{1, 1}, 1, 1, 0, {100, 50, 100, 50}},
        {{0, 0}, 2, 3, 0, {200, 100, 200, 150}},
        {{0.5f, 0.5f}, 0, 0, 0, {200, 100, 0, 0}},
        {{0, 0}, 0, 1, 0, {200, 100, 0, 50}},
        {{0.5f, 0.5f}, 1, 1, 90, {175, 50, 50, 100}},
        {{0.5f, 0.5f}, 1, 1, -270, {175, 50, 50, 100}},
        {{0.5f, 0.5f}, 1, 1, 45, {200 - 53.0330f, 100 - 53.0330f, 106.066f, 106.066f}},
        {{0, 0}, 1, 1, 90, {200, 0, 50, 100}},
        {{0.5f, 0.5f}, -1, 1, 0, {150, 75, 100, 50}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "anchor " << c.anchor.x << "," << c.anchor.y << " scale " << c.scaleX << ","
                     << c.scaleY << " rotation " << c.rotation);
        Node* node = Node::create();
        node->setContentSize({100, 50});
        node->setPosition(200, 100);
        node->setAnchorPoint(c.anchor);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        expectRectNear(node->boundingBox(), c.expected);
    }
}

TEST_F(NodeTest, ScaleZeroShrinksTheBoxToAPointThatStillContainsItself) {
    Node* button = Node::create();
    button->setContentSize({80, 80});
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(60, 580);
    button->setScale(0);
    Rect box = button->boundingBox();
    // The edges of a rectangle count as inside, so a box without size still contains its one
    // point.
    EXPECT_TRUE(box.containsPoint({60, 580}));
    EXPECT_FALSE(box.containsPoint({61, 580}));
}

TEST_F(NodeTest, RotationIsClockwise) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setRotation(90);
    Node* child = Node::create();
    child->setPosition(10, 0);
    parent->addChild(child);
    Vec2 world = child->convertToWorldSpace({0, 0});
    // A clockwise quarter turn points the parent's x axis down, so 10 along it lands 10 below
    // (100, 100).
    EXPECT_NEAR(world.x, 100, 1e-4);
    EXPECT_NEAR(world.y, 90, 1e-4);
}

TEST_F(NodeTest, ConversionsRoundTripThroughNestedTransforms) {
    Node* root = Node::create();
    root->setPosition(30, 40);
    root->setScale(2, 0.5f);
    Node* inner = Node::create();
    inner->setContentSize({50, 50});
    inner->setAnchorPoint({0.5f, 0.5f});
    inner->setPosition(-20, 10);
    inner->setRotation(30);
    root->addChild(inner);
    for (Vec2 p : {Vec2{0, 0}, Vec2{12.5f, -3}, Vec2{400, 300}}) {
        Vec2 back = inner->convertToNodeSpace(inner->convertToWorldSpace(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
    // (25, 25) is the anchor of the 50 x 50 node, so rotation leaves it at the node's position
    // (-20, 10). The root's scale and offset then take it to (-10, 45).
    Vec2 anchorInWorld = inner->convertToWorldSpace({25, 25});
    EXPECT_NEAR(anchorInWorld.x, 30 + 2 * -20, 1e-3);
    EXPECT_NEAR(anchorInWorld.y, 40 + 0.5f * 10, 1e-3);
}

TEST_F(NodeTest, LayerScalesAroundTheMiddleOfTheScreen) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->contentSize(), Size(960, 640));
    layer->setScaleY(0.5f);
    // Half the height around the middle at 320 leaves y from 160 to 480, so the top edge comes
    // down from 640 to 480.
    expectRectNear(layer->boundingBox(), {0, 160, 960, 320});
    Vec2 top = layer->convertToWorldSpace({480, 640});
    EXPECT_NEAR(top.y, 480, 1e-3);
}

TEST_F(NodeTest, CascadingOpacityAndColourComeFromTheParent) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    parent->setColor({255, 0, 128});
    // Cascading is off by default: the child shows its own values whatever the parent has.
    EXPECT_EQ(child->displayedOpacity(), 128);
    EXPECT_EQ(child->displayedColor(), Color3B::white());
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    // 128 x 128 / 255 is about 64.25, which gives 64. The child's own colour is white, so the
    // product is the parent's colour.
    EXPECT_EQ(child->displayedOpacity(), 64);
    EXPECT_EQ(child->displayedColor(), (Color3B{255, 0, 128}));
}

TEST_F(NodeTest, LifecycleHooksRunInTheirDocumentedOrder) {
    Scene* first = Scene::create();
    JournalNode* parent = JournalNode::create("parent", &journal);
    parent->addChild(JournalNode::create("child", &journal));
    first->addChild(parent);
    director().runWithScene(first);
    // The whole tree enters before any node is told that the transition has finished.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter parent", "enter child", "finish parent",
                                                 "finish child"}));
    journal.clear();
    director().replaceScene(Scene::create(), 0.5f);
    // No frame is stepped after the replacement, so the old scene has to exit and clean up within
    // the call, in spite of the half-second transition.
    EXPECT_EQ(journal, (std::vector<std::string>{"exit child", "exit parent", "cleanup child",
                                                 "cleanup parent"}));
}

TEST_F(NodeTest, NodeAddedToARunningTreeCatchesUpOnItsHooks) {
    Scene* scene = runNewScene();
    scene->addChild(JournalNode::create("late", &journal));
    // The scene is already running and past its transition, so addChild() brings both hooks at
    // once.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter late", "finish late"}));
}

TEST_F(NodeTest, ChildrenChangedInsideAHookTakeEffectWithoutBreakingTheWalk) {
    Scene* scene = Scene::create();
    JournalNode* first = JournalNode::create("first", &journal);
    JournalNode* second = JournalNode::create("second", &journal);
    scene->addChild(first);
    scene->addChild(second);
    first->onEnterHook = [&] {
        // second goes before its turn in the walk, so it gets cleanup but neither enter nor exit.
        // The added node enters straight away and must not be entered again when the walk goes on.
        second->removeFromParent();
        scene->addChild(JournalNode::create("added", &journal));
    };
    director().runWithScene(scene);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter first", "cleanup second", "enter added",
                                                 "finish first", "finish added"}));
    EXPECT_EQ(scene->childCount(), 2u);
}

TEST_F(NodeTest, ParentsOwnChildrenAndWeakRefsSeeThemGo) {
    Node* parent = Node::create();
    // Keeps the parent alive through the drain below; the release at the end balances it.
    parent->retain();
    Node* child = Node::create();
    parent->addChild(child);
    WeakRef<Node> weak(child);
    // Drops the references held since create(), so from here only the parent keeps the child alive
    // and removing it destroys it.
    AutoreleasePool::drain();
    EXPECT_EQ(weak.get(), child);
    parent->removeChild(child);
    EXPECT_TRUE(weak.expired());
    parent->release();
}

TEST_F(NodeTest, AutoreleasedObjectsLastUntilTheFrameEnds) {
    WeakRef<Node> loose(Node::create());
    Node* kept = Node::create();
    runNewScene()->addChild(kept);
    WeakRef<Node> owned(kept);
    EXPECT_FALSE(loose.expired());
    director().stepFrame();
    // Nothing took this node over, so it went with the pool; the other is owned by the scene.
    EXPECT_TRUE(loose.expired());
    EXPECT_FALSE(owned.expired());
}

TEST_F(NodeTest, SchedulesOfANodeThatIsGoneNeverRun) {
    Scene* scene = runNewScene();
    Node* node = Node::create();
    scene->addChild(node);
    int calls = 0;
    node->scheduleOnce([&] { ++calls; }, 0.1f, "later");
    EXPECT_TRUE(node->isScheduled("later"));
    node->removeFromParent();
    // The delay of 0.1 s is 3 frames, so ten frames would show the call if the schedule had
    // outlived the removal.
    director().stepFrames(10);
    EXPECT_EQ(calls, 0);
}

TEST_F(NodeTest, ScheduleRepeatsUntilUnscheduledAndSameKeyReplaces) {
    Scene* scene = runNewScene();
    std::vector<uint64_t> frames;
    scene->schedule([&](float) { frames.push_back(director().frameIndex()); }, 0.5f, "tick");
    // The same key replaces the first schedule, and the added 1000 shows which callback ran. At 15
    // frames an interval it runs on frames 15 and 30; nothing follows at 45 or 60 once it is
    // unscheduled.
    scene->schedule([&](float) { frames.push_back(1000 + director().frameIndex()); }, 0.5f, "tick");
    director().stepFrames(31);
    scene->unschedule("tick");
    director().stepFrames(30);
    EXPECT_EQ(frames, (std::vector<uint64_t>{1015, 1030}));
}

TEST_F(NodeTest, PausedNodeKeepsItsScheduleTime) {
    Scene* scene = runNewScene();
    int calls = 0;
    scene->scheduleOnce([&] { ++calls; }, 1.0f, "once");
    director().stepFrames(20);
    scene->pause();
    director().stepFrames(100);
    EXPECT_EQ(calls, 0);
    scene->resume();
    // One second is 30 frames. 20 passed before the pause, the 100 paused ones do not count, and
    // these 9 make 29, one short.
    director().stepFrames(9);
    EXPECT_EQ(calls, 0);
    director().stepFrame();
    EXPECT_EQ(calls, 1);
}

TEST_F(NodeTest, PhysicsSceneKeepsAnEdgeBoxBody) {
    Scene* scene = Scene::createWithPhysics();
    ASSERT_NE(scene->physicsWorld(), nullptr);
    EXPECT_EQ(Scene::create()->physicsWorld(), nullptr);
    Node* edge = Node::create();
    edge->setPosition(480, 320);
    PhysicsBody* body = PhysicsBody::createEdgeBox({960, 640}, kDefaultPhysicsMaterial, 3);
    // The body is attached before the node joins the scene, so adding the node is what has to
    // enter it in the world's list.
    edge->setPhysicsBody(body);
    scene->addChild(edge);
    EXPECT_FLOAT_EQ(body->material().density, 0.1f);
    EXPECT_FLOAT_EQ(body->material().restitution, 0.5f);
    EXPECT_FLOAT_EQ(body->material().friction, 0.5f);
    EXPECT_FLOAT_EQ(body->borderWidth(), 3);
    EXPECT_EQ(body->offset(), Vec2(0, 0));
    EXPECT_EQ(body->node(), edge);
    EXPECT_EQ(scene->physicsWorld()->bodies(), std::vector<PhysicsBody*>{body});
}
