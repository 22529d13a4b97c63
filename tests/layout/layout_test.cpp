/*
 * Loads layouts from generated fixture files and checks the node trees they become: properties,
 * nesting, lookup by path and independence between loads. Broken input goes the other way: a
 * derived fixture writes damaged bytes into a temporary folder on the search path, and the loader
 * must answer with no node, a log line and a `missing` event. The tests share the engine's layout
 * and texture caches, so they are emptied wherever an earlier load could hide the result of the
 * next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "eng/node.h"
#include "eng/particle_system.h"
#include "eng/sprite.h"
#include "eng/ui_button.h"
#include "layout_fixture.h"

using eng::Layout;
using eng::Node;

namespace {

// Binary mode keeps the byte count exact. A file that cannot be opened gives an empty string,
// which the caller has to rule out.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the old content. The stream closes on return, so the next load reads the complete
// bytes.
void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The expected values are those of the fixture's source. Paired values mostly differ, such as a
// size of 30 x 40 or a scale of 2 and 3, so swapped axes would be noticed.
TEST_F(LayoutTest, RoundTripKeepsEveryProperty) {
    Node* root = Layout::createNode("Props.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Props");
    EXPECT_EQ(root->contentSize(), eng::Size(400, 300));
    EXPECT_EQ(root->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(root->tag(), 7);

    Node* plain = root->childByName("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->position(), eng::Vec2(10, 20));
    EXPECT_EQ(plain->anchorPoint(), eng::Vec2(0.25f, 0.75f));
    EXPECT_EQ(plain->contentSize(), eng::Size(30, 40));
    EXPECT_FLOAT_EQ(plain->scaleX(), 2);
    EXPECT_FLOAT_EQ(plain->scaleY(), 3);
    EXPECT_FLOAT_EQ(plain->rotation(), 45);
    EXPECT_FALSE(plain->isVisible());
    EXPECT_EQ(plain->opacity(), 128);
    EXPECT_FALSE(plain->isCascadeOpacityEnabled());
    EXPECT_EQ(plain->color(), (eng::Color3B{0x10, 0x20, 0x30}));
    EXPECT_TRUE(plain->isCascadeColorEnabled());
    EXPECT_EQ(plain->localZOrder(), 5);
    EXPECT_FLOAT_EQ(plain->globalZOrder(), 2.5f);
    EXPECT_EQ(plain->tag(), 42);

    // The cast checks the type as well: a picture that was built as a plain node would give null.
    auto* pic = dynamic_cast<eng::Sprite*>(root->childByName("Pic"));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->pictureName(), "Pic.png");
    // The sprite shows a 16 x 16 cut that starts at 8, 8, and its content size follows the cut.
    // "Whole" comes out at its full 32 x 32.
    EXPECT_EQ(pic->textureRect(), eng::Rect(8, 8, 16, 16));
    EXPECT_EQ(pic->contentSize(), eng::Size(16, 16));
    EXPECT_EQ(pic->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(pic->isVisible());
    EXPECT_TRUE(pic->isCascadeOpacityEnabled());  // the source's default for layout nodes
    auto* whole = dynamic_cast<eng::Sprite*>(root->childByName("Whole"));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->contentSize(), eng::Size(32, 32));
    EXPECT_EQ(whole->localZOrder(), -2);

    auto* burst = dynamic_cast<eng::ParticleSystem*>(root->childByName("Burst"));
    ASSERT_NE(burst, nullptr);
    // These come from the particle definition, while the position is the node's own.
    EXPECT_EQ(burst->def().maxParticles, 10);
    EXPECT_FLOAT_EQ(burst->def().duration, 0.5f);
    EXPECT_TRUE(burst->def().additive);
    EXPECT_FLOAT_EQ(burst->def().gravity.y, -10);
    EXPECT_EQ(burst->position(), eng::Vec2(50, 60));

    auto* button = dynamic_cast<eng::UiButton*>(root->childByName("Btn"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->normalPicture(), "Btn.png");
    EXPECT_EQ(button->position(), eng::Vec2(70, 80));
    // Nothing the layout refers to was reported as missing while it was built.
    EXPECT_EQ(events.named("missing").size(), 0u);
}

// Building a layout decodes its timeline's pictures too, before any key shows them; with
// preloading off a picture waits until something asks for it.
TEST_F(LayoutTest, PicturesOfTheTimelineAreDecodedWithTheLayoutUnlessPreloadingIsOff) {
    // The setting is static and outlives a test, so the starting state is checked here and put
    // back at the end.
    ASSERT_TRUE(Layout::preloadsPictures());
    ASSERT_NE(Layout::createNode("Anim.csb"), nullptr);
    EXPECT_NE(eng::TextureCache::instance().get("Flag2.png"), nullptr);

    // Without this the picture decoded by the first load would still be found, and the second half
    // would prove nothing.
    eng::TextureCache::instance().removeAll();
    Layout::setPreloadsPictures(false);
    ASSERT_NE(Layout::createNode("Anim.csb"), nullptr);
    EXPECT_EQ(eng::TextureCache::instance().get("Flag2.png"), nullptr);
    // Still decoded with preloading off, because building the nodes asks for it.
    EXPECT_NE(eng::TextureCache::instance().get("Flag.png"), nullptr);
    Layout::setPreloadsPictures(true);
}

TEST_F(LayoutTest, NestedLayoutIsItsFilesRootUnderTheNestingName) {
    Node* root = Layout::createNode("Props.csb");
    ASSERT_NE(root, nullptr);
    Node* nested = root->childByName("Nested");
    ASSERT_NE(nested, nullptr);
    // The nesting node's properties replace the nested root's; the rest stays as its file says.
    EXPECT_EQ(nested->position(), eng::Vec2(300, 200));
    // Position, scale and tag are the nesting node's; size and anchor are still those of the
    // nested file.
    EXPECT_FLOAT_EQ(nested->scaleX(), 0.5f);
    EXPECT_EQ(nested->tag(), 9);
    EXPECT_EQ(nested->contentSize(), eng::Size(100, 50));
    EXPECT_EQ(nested->anchorPoint(), eng::Vec2(0.5f, 0));
    // The path starts below the nested root, whose own name is not part of it.
    Node* pupil = Layout::findNode(nested, "Main/faceBone/lenBone/len");
    ASSERT_NE(pupil, nullptr);
    EXPECT_EQ(pupil->position(), eng::Vec2(3, 4));
}

TEST_F(LayoutTest, RepeatedNamesInDifferentBranchesAreDistinctNodes) {
    Node* root = Layout::createNode("Props.csb");
    ASSERT_NE(root, nullptr);
    Node* first = Layout::findNode(root, "Board1/Puz1");
    Node* second = Layout::findNode(root, "Board2/Puz1");
    // A path goes down one child at a time. A search of the tree for "Puz1" alone could stop at
    // any of the three.
    Node* inner = Layout::findNode(root, "Board2/Puz1/Puz1");
    ASSERT_TRUE(first && second && inner);
    EXPECT_EQ(first->position(), eng::Vec2(1, 1));
    EXPECT_EQ(second->position(), eng::Vec2(2, 2));
    EXPECT_EQ(inner->position(), eng::Vec2(3, 3));
    // Children sit in their parent's coordinates: the second board moves its piece with it.
    EXPECT_EQ(second->convertToWorldSpace({0, 0}), root->convertToWorldSpace({202, 2}));
}

TEST_F(LayoutTest, EveryLoadIsANewTree) {
    Node* a = Layout::createNode("Props.csb");
    Node* b = Layout::createNode("Props.csb");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Moving a node of one tree must leave the other as loaded, even though both come from the
    // same file.
    a->childByName("Plain")->setPosition(0, 0);
    EXPECT_EQ(b->childByName("Plain")->position(), eng::Vec2(10, 20));
}

TEST_F(LayoutTest, MissingNodeOnAPathIsReported) {
    Node* root = Layout::createNode("Props.csb");
    ASSERT_NE(root, nullptr);
    // The third argument is the file named in the report. The event carries the whole path, not
    // just the part that was not found.
    EXPECT_EQ(Layout::findNode(root, "Board1/Nope", "Props.csb"), nullptr);
    EXPECT_EQ(countEvents("missing", "name", "Board1/Nope"), 1u);
    EXPECT_EQ(countEvents("missing", "file", "Props.csb"), 1u);
}

// Adds a writable folder to the search paths, so that damaged files are found by name next to the
// fixture tree. The base set-up has to run first, as it resets the file utilities that hold those
// paths.
class MalformedLayoutTest : public LayoutTest {
  protected:
    void SetUp() override {
        LayoutTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("qm_layout_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        eng::FileUtils::instance().addSearchPath(dir.string());
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        LayoutTest::TearDown();
    }

    // Loads `bytes` as "Bad.csb": there must be no node, a log line naming the file and a
    // `missing` event for it.
    void expectRejected(const std::string& bytes, const std::string& label) {
        writeAll((dir / "Bad.csb").string(), bytes);
        // The cases share one file name, so a cached result of the last one would keep the new
        // bytes from being read. Clearing the events makes the counts below belong to this case.
        Layout::purgeCache();
        events.clear();
        EXPECT_EQ(Layout::createNode("Bad.csb"), nullptr) << label;
        bool logged = false;
        for (const eng::Event& event : events.named("log")) {
            // One matching line among the logged ones is enough; the reason that follows the
            // prefix is left open.
            logged |= event.text("text").find("layout: Bad.csb: ") != std::string::npos;
        }
        EXPECT_TRUE(logged) << label;
        // Exactly one, so a rejection may not be reported twice. Events that name another file,
        // such as a nested one, are not counted.
        EXPECT_EQ(countEvents("missing", "file", "Bad.csb"), 1u) << label;
    }

    std::filesystem::path dir;
};

TEST_F(MalformedLayoutTest, EveryTruncationIsRejected) {
    const std::string whole = readAll(std::string(LAYOUT_FIXTURE_DIR) + "/Anim.csb");
    // If the fixture could not be read, `whole` would be empty and the loop would pass without
    // trying a single cut.
    ASSERT_GT(whole.size(), 100u);
    // The final newline is not needed; any shorter cut breaks the JSON.
    for (size_t length = 0; length + 1 < whole.size(); ++length) {
        // For a file of 200 bytes the cuts keep 0 to 198 bytes. Keeping 199 would drop the final
        // newline alone, which is still a valid layout.
        expectRejected(whole.substr(0, length), "cut at " + std::to_string(length));
    }
}

TEST_F(MalformedLayoutTest, WrongContentIsRejected) {
    // Leaves the outer object open after "root":, so a case adds the root and, as its last brace,
    // closes the document.
    const std::string head = R"({"format":"quillmarr-layout","version":1,"root":)";
    // A label and the bytes. Many cases are valid JSON with a single rule broken: opacity 300 is
    // over 255, 1e300 fits a double but not a float, key frame 2 follows 5, and an animation runs
    // to 20 in a timeline of 10. The file that nests itself relies on being saved as "Bad.csb";
    // loading it has to end in a refusal instead of recursing without end.
    const std::string cases[][2] = {
        {"garbage", "\x89PNG\r\n\x1a\n"},
        {"not an object", "[1, 2, 3]"},
        {"another format", R"({"format":"other","version":1,"root":{}})"},
        {"no root", R"({"format":"quillmarr-layout","version":1})"},
        {"unnamed node", head + R"({"type":"node"}})"},
        {"unknown type", head + R"({"type":"bone","name":"a"}})"},
        {"short position", head + R"({"type":"node","name":"a","pos":[1]}})"},
        {"opacity out of range", head + R"({"type":"node","name":"a","opacity":300}})"},
        {"number beyond a float", head + R"({"type":"node","name":"a","rot":1e300}})"},
        {"unknown property", head + R"({"type":"node","name":"a","skew":1}})"},
        {"sprite without picture", head + R"({"type":"sprite","name":"a"}})"},
        {"child not an object", head + R"({"type":"node","name":"a","children":[3]}})"},
        {"nested file missing",
         head +
             R"({"type":"node","name":"a","children":[{"type":"layout","name":"b","file":"Nope.csb"}]}})"},
        {"nests itself",
         head +
             R"({"type":"node","name":"a","children":[{"type":"layout","name":"b","file":"Bad.csb"}]}})"},
        {"key frames out of order",
         head +
             R"({"type":"node","name":"a"},"timeline":{"duration":10,"tracks":[{"node":".","property":"rotation","keys":[{"frame":5,"value":1},{"frame":2,"value":0}]}]}})"},
        {"animation past the end",
         head +
             R"({"type":"node","name":"a"},"timeline":{"duration":10,"animations":[{"name":"x","from":0,"to":20}]}})"},
    };
    for (const auto& [label, bytes] : cases)
        expectRejected(bytes, label);
}

TEST_F(LayoutTest, MissingFileGivesNoNodeAndAMissingEvent) {
    // A file that does not exist ends like a damaged one: a null node and one event that names it.
    EXPECT_EQ(Layout::createNode("NoSuch.csb"), nullptr);
    EXPECT_EQ(countEvents("missing", "file", "NoSuch.csb"), 1u);
}

}  // namespace
