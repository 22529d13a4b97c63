#include "eng/background_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "eng/director.h"
#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/scheduler.h"
#include "eng/settings_store.h"
#include "engine/temp_folder.h"

namespace {

using eng::BackgroundWork;
using eng::Director;

class BackgroundWorkTest : public ::testing::Test {
  protected:
    void TearDown() override { Director::reset(); }
};

// The work runs on another thread, the reports on the engine thread, one job after another in
// the order they were handed over, and only when settled.
TEST_F(BackgroundWorkTest, ReportsRunInOrderOnTheEngineThreadWhenSettled) {
    const std::thread::id engine = std::this_thread::get_id();
    std::vector<std::string> done;
    std::atomic<int> worked{0};
    std::vector<std::thread::id> workers(3);
    for (int i = 0; i < 3; ++i) {
        BackgroundWork::post(
            [&, i] {
                // Each job starts only after the one before it has finished.
                EXPECT_EQ(worked.load(), i);
                workers[size_t(i)] = std::this_thread::get_id();
                ++worked;
            },
            [&, i] {
                EXPECT_EQ(std::this_thread::get_id(), engine);
                done.push_back("job " + std::to_string(i));
                // A report may hand over more work and settle again; order is kept.
                if (i == 0) {
                    BackgroundWork::post([] {}, [&] { done.push_back("more"); });
                    BackgroundWork::settle();
                }
            });
    }
    EXPECT_TRUE(done.empty());
    BackgroundWork::settle();
    EXPECT_EQ(done, (std::vector<std::string>{"job 0", "job 1", "job 2", "more"}));
    for (const std::thread::id& worker : workers)
        EXPECT_NE(worker, engine);
}

// What a frame hands over reports back before the next frame starts, in the frame's own number.
TEST_F(BackgroundWorkTest, AFramesWorkReportsInThatFrameBeforeTheNextOne) {
    std::vector<uint64_t> reportedIn;
    uint64_t handedOverIn = 0;
    Director& director = Director::instance();
    director.scheduler().schedule(
        [&](float) {
            handedOverIn = director.frameIndex();
            BackgroundWork::post([] {}, [&] { reportedIn.push_back(director.frameIndex()); });
        },
        this, 0.0f, 0, 0.0f, false, "hand over");
    director.stepFrames(2);
    ASSERT_EQ(reportedIn.size(), 1u);
    EXPECT_EQ(reportedIn[0], handedOverIn);
}

// A settings write that cannot reach the disk says so in the frame that made it.
TEST_F(BackgroundWorkTest, ASettingsWriteFailureIsLoggedInTheFrameOfTheWrite) {
    testing_support::TempFolder folder;
    folder.write("blocker", "a file where the folder should be");
    eng::FileUtils::instance().setWritablePath(folder / "blocker/data");
    eng::SettingsStore::instance().reloadFromDisk();
    Director& director = Director::instance();
    std::vector<uint64_t> loggedIn;
    const int subscription = eng::EventSink::subscribe([&](const eng::Event& event) {
        if (event.name == "log" && event.text("text").find("cannot write") != std::string::npos)
            loggedIn.push_back(director.frameIndex());
    });
    uint64_t writtenIn = 0;
    director.scheduler().schedule(
        [&](float) {
            writtenIn = director.frameIndex();
            eng::SettingsStore::instance().setInt("coins", 3);
        },
        this, 0.0f, 0, 0.0f, false, "write");
    director.stepFrames(2);
    eng::EventSink::unsubscribe(subscription);
    EXPECT_EQ(loggedIn, std::vector<uint64_t>{writtenIn});
    eng::FileUtils::reset();
}

}  // namespace
