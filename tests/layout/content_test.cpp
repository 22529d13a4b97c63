// What the shell screens' code assumes of their layouts beyond names: tap targets whose boxes
// in their parents' coordinates are where they are seen, and dialogs whose hidden parts wait
// out of view.

#include <gtest/gtest.h>

#include <string>

#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/layout.h"
#include "eng/node.h"
#include "eng/scene.h"
#include "eng/texture_cache.h"
#include "eng/timeline.h"
#include "support/generated_assets.h"

namespace {

// The whole design area, in world coordinates.
constexpr eng::Rect kScreen(0, 0, 960, 640);

// Runs layouts in a live scene, so that boxes can be measured in world coordinates at chosen
// moments of their animations.
class ShellContentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Director::reset();
        eng::FileUtils::reset();
        testing_support::useGeneratedAssets();
        scene = eng::Scene::create();
        eng::Director::instance().runWithScene(scene);
    }
    void TearDown() override {
        eng::Director::reset();
        eng::TextureCache::instance().removeAll();
        eng::Layout::purgeCache();
        eng::FileUtils::reset();
    }

    // The layout as the screens place it, with its timeline running on it.
    eng::Node* place(const std::string& file) {
        eng::Node* root = eng::Layout::createNode(file);
        EXPECT_NE(root, nullptr) << file;
        // ASSERT macros cannot be used in a function that returns a value, so the failure is noted
        // here and the null tells the caller to stop.
        if (root == nullptr)
            return nullptr;
        // A root of 960 x 640 centred on 480, 320 has its corner at 0, 0, since 480 - 0.5 * 960 =
        // 0; its own coordinates are then the screen's.
        root->setPosition(480, 320);
        root->setAnchorPoint({0.5f, 0.5f});
        scene->addChild(root);
        // `timeline` follows the layout placed last. Layouts placed earlier stay in the scene, but
        // a test can no longer steer them through it.
        timeline = eng::Timeline::create(file);
        root->runAction(timeline);
        return root;
    }

    // boundingBox() is in the parent's coordinates, so it is the parent's transform that takes it
    // to the world. The node must have a parent.
    static eng::Rect worldBox(eng::Node* node) {
        return node->parent()->nodeToWorldTransform().apply(node->boundingBox());
    }
    // Any overlap counts, so a part that still shows an edge is on screen.
    static bool onScreen(eng::Node* node) { return worldBox(node).intersectsRect(kScreen); }

    eng::Scene* scene = nullptr;
    eng::Timeline* timeline = nullptr;
};

TEST_F(ShellContentTest, TapTargetsAreWhereTheyAreSeen) {
    const std::pair<const char*, std::vector<std::string>> screens[] = {
        {"MainMenu.csb", {"Play", "moreFun", "Girl1", "Girl2", "Girl3"}},
        {"SelectionScence.csb",
         {"bg/btn1", "bg/btn2", "bg/btn3", "bg/btn4", "bg/btn5", "bg/btn6", "bg/btn7", "bg/btn8",
          "bg/btn9", "bg/btn10"}},
        {"mainAd.csb", {"newImg", "privacyBtn"}},
        {"Book.csb", {"book"}},
    };
    for (const auto& [file, paths] : screens) {
        eng::Node* root = place(file);
        ASSERT_NE(root, nullptr);
        for (const std::string& path : paths) {
            eng::Node* node = eng::Layout::findNode(root, path, file);
            ASSERT_NE(node, nullptr) << file << " " << path;
            // Equal boxes mean that the parents add no shift, scale or turn. A tap in screen
            // coordinates can then be compared with boundingBox() directly, even for a nested path
            // such as "bg/btn1".
            EXPECT_EQ(node->boundingBox(), worldBox(node)) << file << " " << path;
            // The centre is what has to be on the screen; a target may reach over the edge.
            EXPECT_TRUE(kScreen.containsPoint(node->boundingBox().center())) << file << " " << path;
        }
    }
}

TEST_F(ShellContentTest, ExitDialogButtonsAreOutOfViewWhileClosed) {
    const std::pair<const char*, std::vector<std::string>> dialogs[] = {
        {"exitMenu.csb", {"yes", "no"}},
        {"exitMenuLand.csb", {"yes", "no", "rateus", "exitAd_0", "exitAd_1"}},
    };
    for (const auto& [file, buttons] : dialogs) {
        eng::Node* root = place(file);
        ASSERT_NE(root, nullptr);
        eng::Node* text = root->childByName("text");
        ASSERT_NE(text, nullptr);
        // Checks the whole set of buttons against one expectation. The ASSERT inside leaves this
        // lambda only, and the steps after it still run.
        auto expectAll = [&](bool seen, const char* when) {
            for (const std::string& name : buttons) {
                eng::Node* button = text->childByName(name);
                ASSERT_NE(button, nullptr) << file << " " << name;
                EXPECT_EQ(onScreen(button), seen) << file << " " << name << " " << when;
            }
        };
        // Frame 0 is the closed dialog. The animations then play once, without looping, and the
        // second stepped after play() has to be enough for them to reach their end, as the boxes
        // are read straight away.
        timeline->gotoFrameAndPause(0);
        expectAll(false, "at frame 0");
        timeline->play("exitIn", false);
        eng::Director::instance().stepSeconds(1);
        expectAll(true, "after exitIn");
        timeline->play("exitOut", false);
        eng::Director::instance().stepSeconds(1);
        expectAll(false, "after exitOut");
    }
}

TEST_F(ShellContentTest, PromotionPopupsWaitOutOfViewAndRestWhereTheyAreTested) {
    eng::Node* root = place("mainAd.csb");
    ASSERT_NE(root, nullptr);
    eng::Node* ad = root->childByName("ad");
    eng::Node* modal = root->childByName("modal");
    ASSERT_TRUE(ad && modal);
    // These sit in "modal"; the ad has a "cross" of its own, which is looked up separately below.
    const char* const modalParts[] = {"cross", "link", "btnOk"};
    timeline->gotoFrameAndPause(0);
    EXPECT_FALSE(onScreen(ad));
    for (const char* part : modalParts)
        EXPECT_FALSE(onScreen(modal->childByName(part))) << part;

    timeline->play("adIncoming", false);
    eng::Director::instance().stepSeconds(1);
    // Stricter than onScreen(): an ad that had come only part of the way in could overlap the
    // screen and still have its centre outside.
    EXPECT_TRUE(kScreen.containsPoint(worldBox(ad).center()));
    EXPECT_TRUE(kScreen.containsPoint(worldBox(ad->childByName("cross")).center()));
    timeline->play("adOutGoing", false);
    eng::Director::instance().stepSeconds(1);
    EXPECT_FALSE(onScreen(ad));

    // The privacy popup's parts are tested in screen coordinates against boxes in "modal".
    timeline->play("policyInComing", false);
    eng::Director::instance().stepSeconds(1);
    // With "modal" at the origin its children's boxes can match the screen's; a shifted popup
    // would be drawn in one place and tested in another.
    EXPECT_EQ(modal->position(), eng::Vec2(0, 0));
    for (const char* part : modalParts) {
        eng::Node* node = modal->childByName(part);
        EXPECT_EQ(node->boundingBox(), worldBox(node)) << part;
    }
    // Closing has to take the parts out again, or taps could still meet a popup that is meant to
    // be gone.
    timeline->play("policyOutGoing", false);
    eng::Director::instance().stepSeconds(1);
    for (const char* part : modalParts)
        EXPECT_FALSE(onScreen(modal->childByName(part))) << part;
}

// Girl3 has one more bone above the face than the other two, hence the longer path.
TEST_F(ShellContentTest, GirlsPupilsSitOnTheirEyes) {
    for (const char* file : {"Girl1.csb", "Girl2.csb", "Girl3.csb"}) {
        eng::Node* girl = place(file);
        ASSERT_NE(girl, nullptr);
        const std::string bones =
            std::string(file) == "Girl3.csb" ? "Main/BodyBone/faceBone" : "Main/faceBone";
        eng::Node* pupils = eng::Layout::findNode(girl, bones + "/lenBone/len", file);
        eng::Node* eyes = eng::Layout::findNode(girl, bones + "/lenBone/eyes", file);
        ASSERT_TRUE(pupils && eyes) << file;
        // The eye follow moves the pupils up to 5 units; they stay on the whites.
        eng::Rect whites = worldBox(eyes);
        // Offsets are in the pupils' parent's units, while the test compares world boxes, so any
        // scale of the bones is taken into account.
        for (eng::Vec2 offset : {eng::Vec2(5, 0), eng::Vec2(-5, 0), eng::Vec2(0, 4)}) {
            pupils->setPosition(pupils->position() + offset);
            EXPECT_TRUE(whites.containsPoint(worldBox(pupils).center())) << file;
            // Put back before the next offset. Otherwise -5 after +5 would end at the starting
            // point and the left side would go untested.
            pupils->setPosition(pupils->position() - offset);
        }
    }
}

}  // namespace
