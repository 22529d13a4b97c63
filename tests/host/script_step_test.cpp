// The script's `step NAME` plays the running scene's steps as they come: it waits for each to be
// armed and does its gesture on its target, so a script needs no timing of its own.

#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "event_log_summary.h"
#include "headless_script_run.h"
#include "host.h"

namespace {

class ScriptStepTest : public ::testing::Test {
  protected:
    // Runs `steps` once scene selection's scene `number` has started.
    int runInScene(int number, const std::string& steps) {
        std::ofstream(options.scriptPath)
            << "wait 8\ntapnode Play\nwait 2\ntapnode btn" << number << "\nwait 0.6\n"
            << steps << "quit\n";
        return app::Host(options).run();
    }
    int runInClassroom(const std::string& steps) { return runInScene(1, steps); }

    // The frames at which the script's commands `cmd` began, from the event log.
    std::vector<long> commandFrames(const std::string& cmd) const {
        std::vector<long> frames;
        std::ifstream log(options.eventsPath);
        const std::string event = R"(,"ev":"step","line":)";
        for (std::string line; std::getline(log, line);) {
            const size_t at = line.find(event);
            if (at != std::string::npos && line.ends_with(R"("cmd":")" + cmd + "\"}")) {
                const size_t frame = line.find(R"("f":)") + 4;
                frames.push_back(std::stol(line.substr(frame, at - frame)));
            }
        }
        return frames;
    }

    void expectTheLevelCompletePopupWithoutMissingAssets() const {
        const EventLogSummary log = summariseEventLog(options.eventsPath);
        EXPECT_EQ(log.missing, 0);
        EXPECT_NE(std::find(log.screens.begin(), log.screens.end(), "LevelUp"), log.screens.end());
    }

    HeadlessScriptRun run{"script_step"};
    app::Options& options = run.options;
};

TEST_F(ScriptStepTest, TheClassroomsStepsPlayedByNameReachTheLevelCompletePopup) {
    ASSERT_EQ(runInClassroom("step board\nstep chalk\nstep duster\nstep second chalk\n"
                             "step calendar\nstep pencil\nstep phone\nstep dial\nwait 14.5\n"),
              0);
    expectTheLevelCompletePopupWithoutMissingAssets();
}

TEST_F(ScriptStepTest, AStepTheSceneLacksOrOneNeverArmedIsAScriptError) {
    // The chalk is armed only after the board: it waits its 60 s for nothing.
    for (const char* steps : {"step blackboard\n", "step chalk\n"}) {
        EXPECT_EQ(runInClassroom(steps), 2) << steps;
    }
}

TEST_F(ScriptStepTest, AStepOutsideAGameplaySceneIsAScriptError) {
    std::ofstream(options.scriptPath) << "wait 8\nstep board\nquit\n";
    EXPECT_EQ(app::Host(options).run(), 2);
}

// The sponge rubs both water spots on one counter: the step carries it over the first until a
// move counts nothing there, then over the second until the step is done.
TEST_F(ScriptStepTest, TheFirstClassesStepsPlayedByNameWipeBothSpotsAndReachThePopup) {
    ASSERT_EQ(runInScene(3,
                         "step book\nstep open book\nstep shower\nstep scissors\n"
                         "step comb\nstep hair 1\nstep hair 2\nstep hair 3\nstep brush\n"
                         "step sponge\nstep item 1\nstep item 2\nstep item 3\nwait 6.2\n"),
              0);
    expectTheLevelCompletePopupWithoutMissingAssets();
}

// `await` only waits: the board is never tapped, so the chalk is never armed; a step already
// armed is awaited in no frame at all.
TEST_F(ScriptStepTest, AwaitWaitsUntilTheStepIsArmedWithoutPlayingIt) {
    EXPECT_EQ(runInClassroom("await board\nawait board\nframes 1\nstep chalk\n"), 2);
    const std::vector<long> awaits = commandFrames("await board");
    ASSERT_EQ(awaits.size(), 2u);
    EXPECT_GT(awaits[1], awaits[0]);
    EXPECT_EQ(commandFrames("frames 1"), std::vector<long>{awaits[1]});
}

// A rub let go half way keeps its moves: the duster picked up again finishes the wrong answer.
TEST_F(ScriptStepTest, ARubLetGoHalfWayIsDoneByTheNextStep) {
    ASSERT_EQ(runInClassroom("step board\nstep chalk\nletgo 100 duster\nwait 0.5\n"
                             "step duster\nstep second chalk\nstep calendar\nstep pencil\n"
                             "step phone\nstep dial\nwait 14.5\n"),
              0);
    expectTheLevelCompletePopupWithoutMissingAssets();
}

TEST_F(ScriptStepTest, LettingGoATapIsAScriptError) {
    EXPECT_EQ(runInClassroom("letgo 5 board\n"), 2);
}

}  // namespace
