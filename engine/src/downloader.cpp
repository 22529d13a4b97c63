/*
 * Downloads batches of files through a transfer worker and reports progress, errors and batch
 * success through the Downloader's callbacks. Each unit becomes one job, and the jobs of a batch
 * share a BatchProgress that counts them down. The jobs hold the Downloader weakly, so once it is
 * gone their callbacks do nothing.
 */
#include "eng/downloader.h"

#include "eng/director.h"
#include "eng/event_sink.h"
#include "eng/log.h"
#include "transfer_worker.h"

namespace eng {

namespace {

// Shared by the finished callbacks of one batch and freed with the last of them. It has no lock,
// so those callbacks must not run at the same time.
struct BatchProgress {
    std::string id;
    size_t remaining = 0;
    bool failed = false;
};

}  // namespace

struct Downloader::Impl {
    detail::TransferWorker worker;
};

Downloader::Downloader() : impl_(std::make_unique<Impl>()) {}

Downloader::~Downloader() = default;

std::shared_ptr<Downloader> Downloader::create() {
    return std::shared_ptr<Downloader>(new Downloader());
}

void Downloader::setConnectionTimeout(int seconds) {
    connectSeconds_ = seconds;
}

void Downloader::batchDownloadAsync(const DownloadUnits& units, const std::string& batchId) {
    std::weak_ptr<Downloader> self = weak_from_this();
    auto batch = std::make_shared<BatchProgress>();
    batch->id = batchId;
    batch->remaining = units.size();
    if (units.empty()) {
        // An empty batch has no job to finish it, so success is posted to the engine thread and
        // never arrives inside this call.
        Director::instance().postToEngineThread([self, batchId] {
            auto downloader = self.lock();
            if (downloader && downloader->onBatchSuccess)
                downloader->onBatchSuccess("", "", batchId);
        });
        return;
    }
    for (const auto& entry : units) {
        const DownloadUnit& unit = entry.second;
        detail::TransferJob job;
        job.url = unit.sourceUrl;
        job.filePath = unit.storagePath;
        // Read when the job is made, so a new timeout affects later batches only; 5 seconds
        // becomes 5000 ms.
        job.limits.connectTimeoutMs = connectSeconds_ * 1000L;
        job.progress = [self, unit](uint64_t received, uint64_t total) {
            // The locked pointer also keeps the Downloader alive while its callback runs.
            auto downloader = self.lock();
            if (!downloader || !downloader->onTaskProgress)
                return;
            downloader->onTaskProgress(static_cast<int64_t>(received), static_cast<int64_t>(total),
                                       unit.sourceUrl, unit.customId);
        };
        job.finished = [self, unit, batch](const detail::TransferOutcome& outcome) {
            auto downloader = self.lock();
            if (!downloader)
                return;
            const bool ok = outcome.error.empty();
            EventSink::emit("download", {{"url", unit.sourceUrl}, {"ok", ok}});
            --batch->remaining;
            if (!ok) {
                batch->failed = true;
                logf("download: %s failed: %s", unit.sourceUrl.c_str(), outcome.error.c_str());
                if (downloader->onTaskError) {
                    downloader->onTaskError(
                        DownloadError{unit.sourceUrl, unit.storagePath, unit.customId, batch->id,
                                      static_cast<int>(outcome.status), outcome.error});
                }
            }
            // Success comes at most once, from the job that finishes last, and carries that unit's
            // URL and path. If one of three units fails, the count still reaches 0 but failed
            // holds success back; the caller hears only onTaskError for that unit.
            if (batch->remaining == 0 && !batch->failed && downloader->onBatchSuccess) {
                downloader->onBatchSuccess(unit.sourceUrl, unit.storagePath, batch->id);
            }
        };
        impl_->worker.submit(std::move(job));
    }
}

}  // namespace eng
