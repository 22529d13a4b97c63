// The generated asset tree against the names the code uses (assets/names/*.txt): a renamed node,
// animation or file fails here instead of in a playthrough.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "eng/director.h"
#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/layout.h"
#include "eng/node.h"
#include "eng/particle_system.h"
#include "eng/scene.h"
#include "eng/sprite.h"
#include "eng/texture_cache.h"
#include "eng/timeline.h"
#include "support/generated_assets.h"

namespace fs = std::filesystem;

namespace {

// Puts a fresh engine with a running scene on the generated tree and records its events, so a name
// that fails to resolve shows up as a `missing` event.
class AssetCheckerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Director::reset();
        eng::FileUtils::reset();
        testing_support::useGeneratedAssets();
        scene = eng::Scene::create();
        eng::Director::instance().runWithScene(scene);
    }
    // The director is reset before the caches are emptied, so the scene and what it shows are let
    // go first.
    void TearDown() override {
        eng::Director::reset();
        eng::TextureCache::instance().removeAll();
        eng::Layout::purgeCache();
        eng::FileUtils::reset();
    }

    // Every `missing` event since `from`, as "file: name" lines.
    std::string missingSince(size_t from) const {
        std::string lines;
        const auto& all = events.events();
        // The tests note the number of events before a step and pass it as `from`, so a report
        // covers that step alone. No `missing` event gives "", which is what they compare with.
        for (size_t i = from; i < all.size(); ++i) {
            if (all[i].name == "missing") {
                lines += "  " + all[i].text("file") + ": \"" + all[i].text("name") + "\"\n";
            }
        }
        return lines;
    }

    eng::Scene* scene = nullptr;
    eng::EventRecorder events;
};

// Accepts an ID3 tag or the eleven set bits that start an MPEG frame: 0xff, then a byte whose top
// three bits are set, so 0xfb passes and 0x1b does not. The sizes are tested first, so empty input
// gives false.
bool hasMp3Header(const std::vector<uint8_t>& bytes) {
    if (bytes.size() >= 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3')
        return true;
    return bytes.size() >= 2 && bytes[0] == 0xff && (bytes[1] & 0xe0) == 0xe0;
}

TEST_F(AssetCheckerTest, EveryGeneratedLayoutAndItsTimelineLoadsCleanly) {
    size_t layouts = 0;
    for (const auto& entry : fs::recursive_directory_iterator(QM_ASSET_DIR)) {
        if (entry.path().extension() != ".csb")
            continue;
        ++layouts;
        // The engine takes names relative to the asset root with forward slashes, as in
        // "misc/A.csb".
        const std::string file =
            fs::path(entry.path()).lexically_relative(QM_ASSET_DIR).generic_string();
        const size_t before = events.events().size();
        eng::Node* node = eng::Layout::createNode(file);
        ASSERT_NE(node, nullptr) << file;
        scene->addChild(node);
        node->runAction(eng::Timeline::create(file));
        // Checked after runAction, so it covers building the nodes, loading the timeline and
        // starting it on them.
        EXPECT_EQ(missingSince(before), "") << file;
        // Taken out again so that the layouts do not pile up in the scene.
        node->removeFromParent();
    }
    // An empty tree would leave the loop with nothing to fail on.
    EXPECT_GT(layouts, 0u);
}

// A line of a list is a kind, a name and, for some kinds, a detail: "node A.csb Board/Piece" would
// look for that path in A.csb, and "frame A.csb 12" for that frame in its timeline.
TEST_F(AssetCheckerTest, EveryNameTheCodeUsesExists) {
    std::vector<fs::path> lists;
    for (const auto& entry : fs::directory_iterator(QM_NAMES_DIR)) {
        if (entry.path().extension() == ".txt")
            lists.push_back(entry.path());
    }
    // A directory is listed in no fixed order; sorting keeps the failures in the same order
    // between runs.
    std::sort(lists.begin(), lists.end());
    ASSERT_FALSE(lists.empty());
    auto& files = eng::FileUtils::instance();
    size_t checked = 0;
    for (const fs::path& list : lists) {
        std::ifstream in(list);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            // A comment starts at "# " with the space, so a # inside a name survives. Without one,
            // find gives npos and the whole line is kept; a line that is all comment yields no
            // kind and is skipped.
            line = line.substr(0, line.find("# "));
            std::istringstream words(line);
            std::string kind, name, detail;
            if (!(words >> kind))
                continue;
            // Words that are not there leave their strings empty, which suits the kinds that need
            // a name alone.
            words >> name >> detail;
            const std::string where = list.filename().string() + ":" + std::to_string(number) +
                                      ": " + kind + " " + name + " " + detail;
            const size_t before = events.events().size();
            ++checked;
            if (kind == "layout" || kind == "node") {
                eng::Node* root = eng::Layout::createNode(name);
                ASSERT_NE(root, nullptr) << where;
                if (kind == "node") {
                    EXPECT_NE(eng::Layout::findNode(root, detail, name), nullptr) << where;
                }
            } else if (kind == "anim" || kind == "frame") {
                eng::Timeline* timeline = eng::Timeline::create(name);
                if (kind == "anim") {
                    EXPECT_TRUE(timeline->hasAnimation(detail)) << where;
                } else {
                    // The last frame counts: a duration of 10 allows 0 to 10. A detail that is no
                    // number makes stoi throw, which fails the test.
                    int frame = std::stoi(detail);
                    EXPECT_TRUE(frame >= 0 && frame <= timeline->duration())
                        << where << " (the timeline ends at " << timeline->duration() << ")";
                }
            } else if (kind == "picture") {
                eng::Sprite* sprite = eng::Sprite::create(name);
                // A picture that did not load is recognised by a sprite without width.
                EXPECT_GT(sprite->contentSize().width, 0) << where;
            } else if (kind == "particle") {
                eng::ParticleDef def;
                EXPECT_TRUE(eng::ParticleSystem::loadDef(name, def)) << where;
            } else if (kind == "sound") {
                EXPECT_TRUE(hasMp3Header(files.readBytes(name))) << where;
            } else if (kind == "file") {
                EXPECT_NE(files.fullPathForFilename(name), "") << where;
            } else {
                // A misspelt kind fails here; otherwise its line would count as checked without
                // having been tested.
                ADD_FAILURE() << where << ": unknown kind";
            }
            EXPECT_EQ(missingSince(before), "") << where;
        }
    }
    EXPECT_GT(checked, 0u);
}

// Every sound is a clip of its own: two names that play the same bytes would sound alike in a
// playthrough, so a copied source line is caught here.
TEST_F(AssetCheckerTest, EverySoundIsADistinctClip) {
    // The key is the whole content of a file, so two entries collide exactly when the bytes are
    // equal.
    std::map<std::vector<uint8_t>, std::string> clips;
    for (const auto& entry : fs::recursive_directory_iterator(QM_ASSET_DIR)) {
        if (entry.path().extension() != ".mp3")
            continue;
        const std::string file =
            fs::path(entry.path()).lexically_relative(QM_ASSET_DIR).generic_string();
        std::vector<uint8_t> bytes = eng::FileUtils::instance().readBytes(file);
        ASSERT_TRUE(hasMp3Header(bytes)) << file;
        // When nothing was added, `at` is the earlier file with these bytes. They are moved into
        // the map, so the header check has to come before.
        const auto [at, added] = clips.emplace(std::move(bytes), file);
        EXPECT_TRUE(added) << file << " has the same bytes as " << at->second;
    }
    // One clip alone would prove nothing about being distinct.
    EXPECT_GT(clips.size(), 1u);
}

}  // namespace
