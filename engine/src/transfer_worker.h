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
    std::string url;
    // Empty: the body is kept in memory. Otherwise the body goes to filePath + ".part" and is
    // renamed onto filePath only when the whole body arrived with a 2xx status.
    std::string filePath;
    TransferLimits limits;
    // Both run on the worker thread.
    std::function<void(uint64_t received, uint64_t total)> progress;
    std::function<void(TransferOutcome)> finished;
};

class TransferWorker {
  public:
    TransferWorker();
    ~TransferWorker();
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

    // Safe from the engine thread; the job counts as pending network activity until its
    // `finished` has returned or it has been abandoned.
    void submit(TransferJob job);

    struct Active;

  private:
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
};

// The process-wide count behind NetworkActivity.
void networkTransferStarted();
void networkTransferSettled();

}  // namespace eng::detail
