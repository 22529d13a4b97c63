/*
 * Runs batch downloads against a local promotion server and checks what lands on disk, which
 * callbacks run and which "download" events are recorded. A test starts a batch, then calls
 * settle() to let the transfers end and their callbacks run, and only then looks at the results.
 * Server faults are set before the batch starts. The callbacks fill lists in the fixture, so a
 * test that runs several batches clears those it checks in between.
 */
#include "eng/downloader.h"

#include <gtest/gtest.h>

#include <vector>

#include "eng/event_sink.h"
#include "engine/temp_folder.h"
#include "network_steps.h"
#include "promo_server.h"

using eng::Downloader;
using eng::DownloadError;
using net_testing::settle;
using qmtools::PromoFault;

namespace {

// The PNG signature and 200000 filler bytes, 200008 in all. It is no picture that could be
// decoded; the tests only compare its bytes.
const std::string kPicture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200000, 'p');

// The arguments of onBatchSuccess in the order they arrive. The fixture fills it by position, so
// the order of the fields matters.
struct Success {
    std::string url, path, batchId;
};

class DownloaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        served.write("pictures/one.png", kPicture);
        served.write("pictures/two.png", "second");
        ASSERT_TRUE(server.start());
        // The callbacks capture the fixture and write to its lists.
        downloader->onTaskError = [this](const DownloadError& e) { errors.push_back(e); };
        downloader->onBatchSuccess = [this](const std::string& u, const std::string& p,
                                            const std::string& b) {
            successes.push_back({u, p, b});
        };
        // Sizes and ids go into two lists in step with each other, so the same index in both
        // belongs to one report.
        downloader->onTaskProgress = [this](int64_t now, int64_t total, const std::string&,
                                            const std::string& id) {
            progress.push_back({now, total});
            progressIds.push_back(id);
        };
    }
    void TearDown() override { eng::Director::reset(); }

    std::string url(const std::string& path) const { return "http://" + server.address() + path; }

    // The address serves as the map key, as the source and as the identifier, so progress reports
    // carry the address as their id. The path has to start with a slash, because url() puts it
    // straight after the host.
    void downloadOne(const std::string& path, const std::string& as) {
        downloader->batchDownloadAsync({{url(path), {url(path), stored / as, url(path)}}}, "batch");
    }

    testing_support::TempFolder served;
    testing_support::TempFolder stored;
    // Built from served.path(), so served has to be declared before it.
    qmtools::PromoServer server{served.path()};
    std::shared_ptr<Downloader> downloader = Downloader::create();
    std::vector<DownloadError> errors;
    std::vector<Success> successes;
    std::vector<std::pair<int64_t, int64_t>> progress;
    std::vector<std::string> progressIds;
    eng::EventRecorder events;
};

TEST_F(DownloaderTest, FileArrivesWholeAndTheBatchReportsSuccessOnALaterFrame) {
    downloadOne("/pictures/one.png", "exitImage.png");
    EXPECT_TRUE(successes.empty()) << "callbacks never run inside batchDownloadAsync()";
    settle();
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0].url, url("/pictures/one.png"));
    EXPECT_EQ(successes[0].path, stored / "exitImage.png");
    EXPECT_EQ(successes[0].batchId, "batch");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(stored.read("exitImage.png"), kPicture);
    // No ".part" file may stay beside the finished one.
    EXPECT_FALSE(stored.exists("exitImage.png.part"));
    ASSERT_FALSE(progress.empty());
    // The last report has to cover the whole file, 200008 bytes.
    EXPECT_EQ(progress.back().first, static_cast<int64_t>(kPicture.size()));
    EXPECT_EQ(progressIds.back(), url("/pictures/one.png"));

    auto downloads = events.named("download");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].text("url"), url("/pictures/one.png"));
    EXPECT_TRUE(std::get<bool>(*downloads[0].field("ok")));
}

TEST_F(DownloaderTest, BatchOfTwoReportsSuccessOnceAfterBoth) {
    downloader->batchDownloadAsync(
        {{url("/pictures/one.png"), {url("/pictures/one.png"), stored / "a.png", "a"}},
         {url("/pictures/two.png"), {url("/pictures/two.png"), stored / "b.png", "b"}}},
        "pair");
    settle();
    // Success is reported per batch, the "download" event per file: one success against two
    // events.
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0].batchId, "pair");
    EXPECT_EQ(stored.read("a.png"), kPicture);
    EXPECT_EQ(stored.read("b.png"), "second");
    EXPECT_EQ(events.named("download").size(), 2u);
}

// A failed file is reported once, never as success, and leaves what was on disk untouched.
TEST_F(DownloaderTest, FailedFileLeavesNothingHalfWritten) {
    struct Case {
        const char* what;
        PromoFault fault;
        std::string path;
    };
    // The missing file needs no fault, since its path is simply not among the files served. The
    // other rows ask for a file that exists, so the fault alone makes them fail.
    const Case cases[] = {
        {"404", PromoFault::NotFound, "/pictures/one.png"},
        {"500", PromoFault::ServerError, "/pictures/one.png"},
        {"missing file", PromoFault::None, "/pictures/none.png"},
        {"cut short", PromoFault::Truncate, "/pictures/one.png"},
        {"over 16 MiB", PromoFault::Oversize, "/pictures/one.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.setFault(c.fault);
        errors.clear();
        successes.clear();
        events.clear();
        // Written anew for each case, so the check below shows that this failure left the earlier
        // picture alone.
        stored.write("exitImage.png", "the picture of an earlier run");
        downloadOne(c.path, "exitImage.png");
        settle();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(successes.empty());
        EXPECT_EQ(errors[0].url, url(c.path));
        EXPECT_EQ(errors[0].batchId, "batch");
        EXPECT_FALSE(errors[0].message.empty());
        EXPECT_EQ(stored.read("exitImage.png"), "the picture of an earlier run");
        EXPECT_FALSE(stored.exists("exitImage.png.part"));
        auto downloads = events.named("download");
        ASSERT_EQ(downloads.size(), 1u);
        EXPECT_FALSE(std::get<bool>(*downloads[0].field("ok")));
    }
}

TEST_F(DownloaderTest, AddressesThatAreNotHttpAreRefused) {
    served.write("secret.txt", "local file");
    // The first address names a file that does exist, so an error there comes from the kind of
    // address and not from a missing file.
    for (const std::string& address : {"file://" + served / "secret.txt", std::string("")}) {
        SCOPED_TRACE(address);
        errors.clear();
        downloader->batchDownloadAsync({{address, {address, stored / "x.png", address}}}, "b");
        settle();
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_FALSE(stored.exists("x.png"));
    }
}

TEST_F(DownloaderTest, DestroyingTheDownloaderAbandonsTransfersInFlight) {
    // Stall keeps the transfer from finishing, so it is surely still in flight when the downloader
    // is destroyed.
    server.setFault(PromoFault::Stall);
    // Taken before the transfer starts. One file adds one thread, and the count has to come back
    // to this number.
    const int threadsBefore = net_testing::transferThreadCount();
    auto doomed = Downloader::create();
    int callbacks = 0;
    doomed->onTaskError = [&](const DownloadError&) { ++callbacks; };
    doomed->onBatchSuccess = [&](const std::string&, const std::string&, const std::string&) {
        ++callbacks;
    };
    const std::string address = url("/pictures/one.png");
    doomed->batchDownloadAsync({{address, {address, stored / "exitImage.png", address}}}, "b");
    EXPECT_EQ(eng::NetworkActivity::inFlight(), 1);
    EXPECT_EQ(net_testing::transferThreadCount(), threadsBefore + 1);
    // Drops the only reference held here. Nothing may be left to deliver straight afterwards,
    // while the thread is given time to end.
    doomed.reset();
    EXPECT_EQ(eng::NetworkActivity::undelivered(), 0);
    EXPECT_EQ(net_testing::transferThreadCountSettlingAt(threadsBefore), threadsBefore);
    // Three frames give any callback still queued the chance to run and be counted.
    eng::Director::instance().stepFrames(3);
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(stored.exists("exitImage.png"));
    EXPECT_FALSE(stored.exists("exitImage.png.part"));
}

}  // namespace
