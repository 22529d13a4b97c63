#pragma once
// One libcurl multi handle driven by one thread. The HTTP client and every downloader own one;
// destroying it abandons whatever is in flight: no `finished` runs afterwards, partial files are
// removed and the thread is joined before the destructor returns.

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace eng::detail {

inline constexpr uint64_t kMaxTransferBytes = 16ull * 1024 * 1024;
inline constexpr long kMaxRedirects = 3;
inline constexpr const char* kTransferThreadName = "eng-transfer";

struct TransferLimits {
    // Also the longest silence tolerated once connected, so a peer that accepts and then
    // stalls fails after the same time as one that never answers.
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    uint64_t maxBytes = kMaxTransferBytes;
};

struct TransferOutcome {
    // Status of the final answer after redirects; 0 when no complete answer arrived.
    long status = 0;
    std::string body;   // in-memory transfers only
    std::string error;  // empty when the transfer itself succeeded
};

struct TransferJob {
    uint64_t sequence = 0;  // given by submit()
    std::string url;
    // Empty: the body is kept in memory. Otherwise the body goes to filePath + ".part-PID" and is
    // renamed onto filePath only when the whole body arrived with a 2xx status.
    std::string filePath;
    TransferLimits limits;
    // Both run on the engine thread, at the start of a frame after the one that started the job.
    // Results that are ready together run in the order their jobs were submitted, so a run
    // whose frames wait for the network sees the same order every time.
    std::function<void(uint64_t received, uint64_t total)> progress;
    std::function<void(const TransferOutcome&)> finished;
};

class TransferWorker {
  public:
    TransferWorker();
    ~TransferWorker();
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

    // Safe from the engine thread; the job is in flight until its result has been handed to the
    // engine thread or it has been abandoned.
    void submit(TransferJob job);

    struct Active;
    // Hands a job's progress report to the engine thread.
    static void reportProgress(Active* active, uint64_t received, uint64_t total);

  private:
#ifdef __EMSCRIPTEN__
    // The browser's fetch runs the transfers (web/transfer_worker_web.cpp): no thread here.
    static void onDone(struct emscripten_fetch_t* fetch);
    void finishWith(Active* active, long status, std::string error, std::string body = {});
    void abandonAll();

    std::list<std::unique_ptr<Active>> active_;
#else
    void run();
    void startQueued();
    void finish(Active* active, int curlCode);
    void abandonAll();

    void* multi_ = nullptr;
    std::mutex mutex_;
    std::deque<TransferJob> queued_;
    bool stopping_ = false;
    // Touched by the worker thread alone (and by nobody once it is joined).
    std::list<std::unique_ptr<Active>> active_;
    std::thread thread_;
#endif
};

// The process-wide bookkeeping behind NetworkActivity. Started returns the job's sequence number.
uint64_t networkTransferStarted();
// Counts the transfer as undelivered until the token is released. Taken before the result is
// posted, and the transfer settled only after, so that a host waiting for no transfer in flight
// always finds the result posted.
std::shared_ptr<void> networkDeliveryToken();
// Runs `work` on the engine thread at the start of the next frame, among the other results
// ready by then in sequence order.
void deliverOnEngineThread(uint64_t sequence, std::function<void()> work);
void networkTransferSettled();
void networkTransferAbandoned();

// What both workers do with a finished transfer. placeDownload puts a downloaded body's
// temporary file onto `filePath` when the whole body arrived (`written`) with a 2xx status and
// removes it otherwise; it hands back the error to report, empty when the file is in place.
std::string placeDownload(const std::string& tempPath, const std::string& filePath, long status,
                          bool written);
// Hands the outcome to the job's `finished` on the engine thread, in start order, and counts
// the transfer settled.
void deliverFinished(TransferJob job, TransferOutcome outcome);

}  // namespace eng::detail
