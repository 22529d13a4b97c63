// The whole game played by its own demo: launch, main menu, scene selection, every scene of the
// chain through its level-complete popup (the make-up through its own next), the party's camera,
// the photo screen saving into the gallery, and home to the main menu.

#include <gtest/gtest.h>
#include <jansson.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay.h"
#include "event_log_summary.h"
#include "host.h"
#include "scenes/GamePlaySceneSettings.h"
#include "scenes/GamePlayScenes.h"
#include "script.h"
#include "shell/GameSceneRegistry.h"

namespace {

namespace fs = std::filesystem;

class WholeGameAutoplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("whole_game." + std::to_string(::getpid()));
        fs::create_directories(folder);
        options.headless = true;
        options.demo = false;
        options.dataDir = (folder / "data").string();
        options.eventsPath = (folder / "events.jsonl").string();
        options.scriptPath = (folder / "autoplay.script").string();
        options.galleryDir = (folder / "gallery").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    // The demo's own script, with the node tree written beside every level-complete shot.
    void writeAutoplayScript() {
        std::ofstream script(options.scriptPath);
        std::istringstream lines{app::autoplayScript((folder / "shots").string())};
        for (std::string line; std::getline(lines, line);) {
            script << line << '\n';
            if (line.starts_with("shot ") && line.ends_with("-level-complete.png")) {
                script << "tree " << line.substr(5) << ".json\n";
                popupTrees.push_back(line.substr(5) + ".json");
            }
        }
    }

    // The picture of the first node of that name in the tree, depth first.
    static std::string textureOf(json_t* node, std::string_view name) {
        const char* own = json_string_value(json_object_get(node, "name"));
        if (own != nullptr && own == name) {
            const char* texture = json_string_value(json_object_get(node, "texture"));
            return texture != nullptr ? texture : "";
        }
        size_t index;
        json_t* child;
        json_array_foreach(json_object_get(node, "children"), index, child) {
            const std::string found = textureOf(child, name);
            if (!found.empty()) {
                return found;
            }
        }
        return "";
    }

    fs::path folder;
    app::Options options;
    std::vector<std::string> popupTrees;
};

TEST_F(WholeGameAutoplayTest, PlaysEverySceneToThePhotoScreenSavesItAndGoesHome) {
    fs::create_directories(folder / "shots");
    writeAutoplayScript();
    EXPECT_EQ(app::Host(options).run(), 0);

    // What the chain builds, in order: each scene with its exit dialog and, but for the make-up
    // and the party, its popup.
    std::vector<std::string> expected = {
        "Policy", "Splash", "MainMenu", "mainAd", "GamePlaySceneSelection", "exitMenu"};
    std::vector<int> levels;
    for (const GamePlaySceneRow& scene : gamePlayScenes()) {
        ASSERT_FALSE(scene.autoplaySteps().empty()) << scene.frame.className;
        expected.insert(expected.end(), {std::string(scene.frame.className), "exitMenu"});
        const int level = scene.frame.levelNumber;
        if (level != 0) {
            expected.push_back("LevelUp");
            levels.push_back(level);
        }
    }
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 4, 5, 7, 8, 9}));
    expected.insert(expected.end(), {"GamePlaySceneSnapShot", "exitMenu", "MainMenu", "mainAd"});

    const EventLogSummary run = summariseEventLog(options.eventsPath);
    EXPECT_EQ(run.screens, expected);
    EXPECT_EQ(run.missing, 0);
    // The photo screen's save comes last (the make-up may have saved photos before): the newest
    // picture of the gallery is the party's photo as the photo screen captured it.
    const auto saves = std::count(run.bridgeOut.begin(), run.bridgeOut.end(),
                                  R"({"calling_method_name":"savePhoto"})");
    ASSERT_GE(saves, 1);
    char newest[32];
    std::snprintf(newest, sizeof newest, "Quillmarr_%04d.png", int(saves));
    EXPECT_EQ(fileBytes(folder / "gallery" / newest),
              fileBytes(folder / "data" / "GalleryImageName.png"));
    EXPECT_GT(fileBytes(folder / "gallery" / newest).size(), 0u);

    // Every popup shows its level over the scene's task book with its tick picture.
    ASSERT_EQ(popupTrees.size(), levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i]);
        json_error_t error;
        json_t* tree = json_load_file(popupTrees[i].c_str(), 0, &error);
        ASSERT_NE(tree, nullptr) << error.text;
        const std::string level = std::to_string(levels[i]);
        EXPECT_EQ(textureOf(tree, "levelNo"), "levelupNumebrs/" + level + ".png");
        EXPECT_EQ(textureOf(tree, "book"), "TickBook/" + level + ".png");
        json_decref(tree);
    }
    for (const char* shot : {"01-main-menu.png", "02-scene-selection.png", "03-classroom.png"}) {
        EXPECT_TRUE(fs::exists(folder / "shots" / shot)) << shot;
    }
}

// Played one at a time, the plays are the whole script's lines: the same commands on the same
// line numbers, shots numbered on from the play before, and the end after the last play only.
TEST(AutoplayPlaysTest, OnePlayAtATimeIsTheWholeScript) {
    constexpr int kPlays = 3;
    const std::string shots = "/tmp/shots";
    app::ScriptError error;
    const std::optional<app::Script> whole =
        app::Script::parse(app::autoplayScript(shots, kPlays), "autoplay", &error);
    ASSERT_TRUE(whole);
    std::vector<app::ScriptCommand> parts;
    for (int play = 0; play < kPlays; ++play) {
        const app::AutoplayPlay steps = app::autoplayPlay(shots, play, kPlays);
        const std::optional<app::Script> part =
            app::Script::parse(steps.text, "autoplay", &error, steps.firstLine);
        ASSERT_TRUE(part) << play;
        EXPECT_EQ(part->commands().back().op == app::ScriptOp::Quit, play + 1 == kPlays) << play;
        parts.insert(parts.end(), part->commands().begin(), part->commands().end());
    }
    ASSERT_EQ(parts.size(), whole->commands().size());
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].line, whole->commands()[i].line) << i;
        EXPECT_EQ(parts[i].source, whole->commands()[i].source) << i;
    }
}

}  // namespace
