#pragma once
// Batches of file downloads on libcurl. Each file is written to "<storage path>.part-PID" (a name
// of the downloading process's own) and renamed onto its storage path only when its whole body
// arrived with a 2xx status, so a reader never sees half a file; a failed file leaves nothing
// behind. The bounds of the HTTP client apply
// (http and https only, 3 redirects, 16 MiB, silence as long as the connect timeout).
//
// Callbacks run on the engine thread at the start of a later frame, never inside
// batchDownloadAsync(), and never after the downloader is destroyed (destroying it abandons the
// transfers in flight). Every finished file is reported as a `download` event {url, ok}.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace eng {

struct DownloadUnit {
    std::string sourceUrl;
    std::string storagePath;
    std::string customId;
};

// Keyed by source URL.
using DownloadUnits = std::unordered_map<std::string, DownloadUnit>;

struct DownloadError {
    std::string url;
    std::string storagePath;
    std::string customId;
    std::string batchId;
    int status = 0;  // HTTP status of the answer; 0 when none arrived
    std::string message;
};

class Downloader : public std::enable_shared_from_this<Downloader> {
  public:
    using ErrorCallback = std::function<void(const DownloadError& error)>;
    using ProgressCallback = std::function<void(
        int64_t downloaded, int64_t total, const std::string& url, const std::string& customId)>;
    // Called once per batch, after every file of it arrived: with the URL and storage path of
    // the file that finished last (of the only file, in a batch of one) and the batch id.
    using SuccessCallback = std::function<void(
        const std::string& url, const std::string& storagePath, const std::string& batchId)>;

    // The shared handle its owners keep; the last one to let go abandons the transfers.
    static std::shared_ptr<Downloader> create();
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // One call per failed file; a batch with a failed file never reports success.
    ErrorCallback onTaskError;
    ProgressCallback onTaskProgress;
    SuccessCallback onBatchSuccess;

    // Governs the batches started afterwards.
    void setConnectionTimeout(int seconds);
    int connectionTimeout() const { return connectSeconds_; }

    void batchDownloadAsync(const DownloadUnits& units, const std::string& batchId);

  private:
    Downloader();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int connectSeconds_ = 10;
};

}  // namespace eng
