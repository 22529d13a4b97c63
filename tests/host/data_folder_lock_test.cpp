// Two copies of the game in one data folder, as a double click that launched it twice makes:
// the second says so and stops before it writes anything there. The lock dies with the first
// copy however it ends, so a kill -9 leaves none behind.

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>

#include "eng/folder_lock.h"
#include "program_run.h"
#include "support/file_text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::fileText;

class DataFolderLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("quillmarr-lock." + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
    }
    void TearDown() override { fs::remove_all(folder); }

    // A copy that plays headless at the game's pace until it is stopped.
    pid_t startFirstCopy() {
        return host_testing::startProgram({"--headless", "--no-java", "--data-dir", data()},
                                          folder / "first.out");
    }
    // Waits until the first copy holds the lock: its process id is in the lock file.
    bool heldBy(pid_t copy) {
        const fs::path lockFile = folder / "data" / eng::FolderLock::kFileName;
        for (int attempt = 0; attempt < 20000; ++attempt) {
            if (fileText(lockFile) == std::to_string(copy))
                return true;
            usleep(1000);
        }
        return false;
    }
    std::string data() const { return (folder / "data").string(); }

    fs::path folder;
};

TEST_F(DataFolderLockTest, ASecondCopyInTheSameFolderSaysSoAndStops) {
    const pid_t first = startFirstCopy();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(heldBy(first)) << fileText(folder / "first.out");

    const fs::path events = folder / "second.jsonl";
    EXPECT_EQ(host_testing::runProgram({"--headless", "--autoplay", "--no-java", "--data-dir",
                                        data(), "--events", events.string()},
                                       folder / "second.out"),
              1);
    const std::string said = "quillmarr: the data folder " + data() +
                             "/ is in use by another copy of the game (process " +
                             std::to_string(first) + "); this one stops";
    EXPECT_NE(fileText(folder / "second.out").find(said), std::string::npos)
        << fileText(folder / "second.out");
    EXPECT_NE(fileText(events).find("\"ev\":\"log\",\"text\":\"" + said + "\""), std::string::npos)
        << "the line is in the event log too";
    EXPECT_EQ(fileText(events).find("\"ev\":\"set\""), std::string::npos)
        << "the second copy wrote nothing to the store";

    // Killed outright, the first copy leaves no lock: the next one plays.
    kill(first, SIGKILL);
    EXPECT_EQ(host_testing::waitForProgram(first), 128 + SIGKILL);
    EXPECT_EQ(host_testing::runProgram({"--headless", "--autoplay", "--no-java", "--data-dir",
                                        data(), "--events", events.string()},
                                       folder / "third.out"),
              0)
        << fileText(folder / "third.out");
}

}  // namespace
