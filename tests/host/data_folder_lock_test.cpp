// Two copies of the game in one data folder, as a double click that launched it twice makes:
// the second says so and stops before it writes anything there. The lock dies with the first
// copy however it ends, so a kill -9 leaves none behind.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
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
    // Waits, at most 20 s, until the first copy holds the lock: its process id is in the lock
    // file. Woken by the folder's changes rather than by a clock.
    bool heldBy(pid_t copy) {
        const fs::path lockFile = folder / "data" / eng::FolderLock::kFileName;
        const int changes = inotify_init1(IN_CLOEXEC);
        if (changes < 0 ||
            inotify_add_watch(changes, data().c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE) < 0)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool held = false;
        while (!(held = fileText(lockFile) == std::to_string(copy))) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{changes, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0)
                break;
            char events[4096];
            [[maybe_unused]] const ssize_t drained = read(changes, events, sizeof events);
        }
        close(changes);
        return held;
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
