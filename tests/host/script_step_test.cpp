// The script's `step NAME` plays the running scene's steps as they come: it waits for each to be
// armed and does its gesture on its target, so a script needs no timing of its own.

#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <string>

#include "event_log_summary.h"
#include "headless_script_run.h"
#include "host.h"

namespace {

class ScriptStepTest : public ::testing::Test {
  protected:
    // Runs `steps` once the classroom has started from scene selection.
    int runInClassroom(const std::string& steps) {
        std::ofstream(options.scriptPath)
            << "wait 8\ntapnode Play\nwait 2\ntapnode btn1\nwait 0.6\n"
            << steps << "quit\n";
        return app::Host(options).run();
    }

    HeadlessScriptRun run{"script_step"};
    app::Options& options = run.options;
};

TEST_F(ScriptStepTest, TheClassroomsStepsPlayedByNameReachTheLevelCompletePopup) {
    ASSERT_EQ(runInClassroom("step board\nstep chalk\nstep duster\nstep second chalk\n"
                             "step calendar\nstep pencil\nstep phone\nstep dial\nwait 14.5\n"),
              0);
    const EventLogSummary log = summariseEventLog(options.eventsPath);
    EXPECT_EQ(log.missing, 0);
    EXPECT_NE(std::find(log.screens.begin(), log.screens.end(), "LevelUp"), log.screens.end());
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

}  // namespace
