/*
 * Checks how a slash-separated path of names and #tags is resolved to a node, and where the centre
 * of a node lies in world coordinates. The fixture builds one small scene full of repeated names,
 * so that drawing order, visibility and longer paths each have to decide between candidates.
 */
#include <gtest/gtest.h>

#include "eng/director.h"
#include "eng/scene.h"
#include "node_path.h"

namespace {

using app::findNodeByPath;

// Adds a named node under the parent and returns it for further nesting. The pointer is not an
// owning one: the tree keeps the node alive.
eng::Node* child(eng::Node* parent, const char* name, int tag = eng::kInvalidTag, int z = 0) {
    eng::Node* node = eng::Node::create();
    node->setName(name);
    node->setTag(tag);
    parent->addChild(node, z);
    return node;
}

// The members are public because the table of cases takes pointers to them by the name
// NodePathTest, which a derived test class could not do with protected members.
class NodePathTest : public ::testing::Test {
  public:
    void SetUp() override {
        eng::Director::reset();
        scene = eng::Scene::create();
        // Keeps the scene, and with it all the nodes below, alive until the matching release in
        // TearDown.
        scene->retain();
        // Drawn after "panel" although added first: drawing order is z, not insertion.
        menu = child(scene, "menu", eng::kInvalidTag, 2);
        menuButton = child(menu, "btn", 3);
        panel = child(scene, "panel", eng::kInvalidTag, 1);
        panelButton = child(panel, "btn", 4);
        icon = child(panelButton, "icon");
        // Two popups with the same name: the hidden one is drawn first (z 3 before 4), so picking
        // the shown one proves that visibility outranks order.
        hiddenPopup = child(scene, "popup", eng::kInvalidTag, 3);
        hiddenPopup->setVisible(false);
        hiddenOk = child(hiddenPopup, "ok");
        shownPopup = child(scene, "popup", eng::kInvalidTag, 4);
        shownOk = child(shownPopup, "ok");
        // Hidden itself and with no visible rival below "middle", so it can only be found by the
        // fallback to hidden nodes.
        deep = child(child(child(scene, "outer", eng::kInvalidTag, 5), "middle"), "ok");
        deep->setVisible(false);
    }
    void TearDown() override {
        scene->release();
        eng::Director::reset();
    }

    eng::Scene* scene = nullptr;
    eng::Node *menu, *menuButton, *panel, *panelButton, *icon;
    eng::Node *hiddenPopup, *hiddenOk, *shownPopup, *shownOk, *deep;
};

TEST_F(NodePathTest, Resolves) {
    struct Case {
        const char* path;
        // A pointer to member, applied to this test's own nodes when the case is checked.
        eng::Node* NodePathTest::*expected;
    };
    const Case cases[] = {
        {"btn", &NodePathTest::panelButton},      // first in drawing order (z 1 before z 2)
        {"menu/btn", &NodePathTest::menuButton},  // the longer path tells them apart
        {"panel/btn", &NodePathTest::panelButton},
        {"panel/btn/icon", &NodePathTest::icon},
        {"icon", &NodePathTest::icon},  // found at any depth
        {"#3", &NodePathTest::menuButton},
        {"panel/#4/icon", &NodePathTest::icon},
        {"menu/#3", &NodePathTest::menuButton},
        {"popup/ok", &NodePathTest::shownOk},  // the visible chain beats the earlier one
        {"ok", &NodePathTest::shownOk},
        {"middle/ok", &NodePathTest::deep},  // no visible chain: the first one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findNodeByPath(scene, c.path), this->*c.expected) << c.path;
    }
}

TEST_F(NodePathTest, UnresolvedPathsGiveNothing) {
    // Wrong parents, an unknown tag, a reversed path and empty path parts: nothing is skipped or
    // guessed to force a match.
    for (const char* path : {"nothing", "menu/icon", "#4/btn", "#99", "panel//btn", "/menu",
                             "menu/", "", "btn/menu"}) {
        EXPECT_EQ(findNodeByPath(scene, path), nullptr) << path;
    }
    EXPECT_EQ(findNodeByPath(nullptr, "menu"), nullptr);
}

TEST_F(NodePathTest, HidingAnAncestorHidesTheChain) {
    shownPopup->setVisible(false);
    // Neither chain is fully visible now, so the first in drawing order wins, although the "ok"
    // nodes themselves were not hidden.
    EXPECT_EQ(findNodeByPath(scene, "popup/ok"), hiddenOk);
    hiddenPopup->setVisible(true);
    // The same node as before, but now because its chain is the only visible one.
    EXPECT_EQ(findNodeByPath(scene, "popup/ok"), hiddenOk);
}

TEST_F(NodePathTest, WorldCentreOfTheBoundingBox) {
    panel->setPosition(100, 50);
    panel->setScale(2.0f);
    panelButton->setContentSize({40, 20});
    panelButton->setAnchorPoint({0.5f, 0.5f});
    panelButton->setPosition(10, 10);
    eng::Vec2 centre = app::worldCentre(panelButton);
    // The anchor is the button's middle, so its centre is (10, 10) in the panel: 100 + 2 * 10 =
    // 120 and 50 + 2 * 10 = 70. Measured from a corner anchor, the size would shift the result.
    EXPECT_FLOAT_EQ(centre.x, 120.0f);
    EXPECT_FLOAT_EQ(centre.y, 70.0f);
}

}  // namespace
