// Each scene's own autoplay steps, run through the program's script path from scene selection,
// bring the scene to its level-complete popup (or, without one, to the next scene) without a
// missing asset.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "event_log_summary.h"
#include "headless_script_run.h"
#include "host.h"
#include "scenes/GamePlayScenes.h"

namespace {

// One scene to play. The number picks its button, its steps and its temporary folder, while
// className is the name looked for among the logged screens and also names the test.
struct SceneRun {
    int number;
    const char* className;
    // The screen the steps end on; none: the level-complete popup.
    const char* endsOn = nullptr;
};

class SceneAutoplayTest : public ::testing::TestWithParam<SceneRun> {
  protected:
    // The scene's steps from scene selection's button, without their pictures.
    void writeScript(int number) {
        std::ofstream script(options.scriptPath);
        script << "wait 8\ntapnode Play\nwait 2\ntapnode btn" << number << "\nwait 0.6\n";
        std::istringstream steps{std::string(gamePlayScenes()[number - 1].autoplaySteps())};
        for (std::string line; std::getline(steps, line);) {
            if (!line.starts_with("shot "))
                script << line << '\n';
        }
        script << "wait 0.5\nquit\n";
    }

    HeadlessScriptRun run{"scene_autoplay." + std::to_string(GetParam().number)};
    app::Options& options = run.options;
};

TEST_P(SceneAutoplayTest, TheStepsReachTheLevelCompletePopupOrTheNextScene) {
    ASSERT_FALSE(gamePlayScenes()[GetParam().number - 1].autoplaySteps().empty());
    writeScript(GetParam().number);
    EXPECT_EQ(app::Host(options).run(), 0);
    const EventLogSummary log = summariseEventLog(options.eventsPath);
    EXPECT_EQ(log.missing, 0);
    const std::string endsOn = GetParam().endsOn ? GetParam().endsOn : "LevelUp";
    const auto scene = std::find(log.screens.begin(), log.screens.end(), GetParam().className);
    ASSERT_NE(scene, log.screens.end());
    EXPECT_NE(std::find(std::next(scene), log.screens.end(), endsOn), log.screens.end());
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneAutoplayTest,
    ::testing::Values(SceneRun{2, "GamePlayScenceItemMagazine"},
                      SceneRun{3, "GamePlayScenceFirstClass"},
                      SceneRun{4, "GamePlayScenceHairStyling"}, SceneRun{5, "GamePlayScenceSpa"},
                      SceneRun{6, "GamePlayScenceMakeUp", "GamePlayScenceTailorShop"},
                      SceneRun{8, "GamePlayScenceShoeaMaking"},
                      SceneRun{9, "GamePlayScenceJewelleryMaking"},
                      SceneRun{10, "GamePlayScenceParty", "GamePlaySceneSnapShot"}),
    [](const auto& info) { return std::string(info.param.className); });

}  // namespace
