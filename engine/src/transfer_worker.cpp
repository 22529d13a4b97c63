/*
 * Runs HTTP transfers on one background thread that drives a libcurl multi handle. A submitted job
 * waits in a queue guarded by the mutex until the thread's loop moves it into the active list and
 * gives it an easy handle. libcurl's callbacks then collect the body in memory or in a temporary
 * file, and finishing a transfer turns libcurl's result into an outcome that is posted to the
 * engine thread. Only the queue and the stop flag are shared under the lock. The active list
 * belongs to the worker thread, and destruction joins that thread before touching the rest.
 */
#include "transfer_worker.h"

#include <curl/curl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace eng::detail {

namespace {

// libcurl's global setup belongs to the process, not to one worker, so however many workers are
// constructed it runs once.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// State of one started transfer. libcurl keeps raw pointers to it and to errorText, so it lives on
// the heap at a fixed address and must outlive its easy handle.
struct TransferWorker::Active {
    TransferJob job;
    CURL* easy = nullptr;
    std::string body;
    std::string tempPath;
    FILE* file = nullptr;
    uint64_t received = 0;
    uint64_t lastReported = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

using Active = TransferWorker::Active;

// With a limit of 100 and 90 bytes received, a chunk of 10 is accepted and a chunk of 11 is
// refused whole. The flag set before a short return lets describeFailure name the real cause
// instead of a general write error.
size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* active = static_cast<Active*>(user);
    const size_t length = size * count;
    // A body without a Content-Length is only caught here; returning short aborts the transfer.
    if (active->received + length > active->job.limits.maxBytes) {
        active->tooLarge = true;
        return 0;
    }
    active->received += length;
    if (active->file != nullptr) {
        if (std::fwrite(data, 1, length, active->file) != length) {
            active->writeFailed = true;
            return 0;
        }
    } else {
        active->body.append(data, length);
    }
    return length;
}

// For a body of 100000 bytes, a report goes out once 65536 or more have arrived and a last one at
// 100000, although that step is smaller. When the length is unknown, total is 0 and only the 64
// KiB rule applies.
int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* active = static_cast<Active*>(user);
    const auto received = static_cast<uint64_t>(now);
    const auto expected = static_cast<uint64_t>(total);
    // libcurl calls this many times a second even when nothing moves; report real steps only.
    constexpr uint64_t kReportStep = 64 * 1024;
    const bool moved = received > active->lastReported;
    if (moved && (received - active->lastReported >= kReportStep || received == expected)) {
        active->lastReported = received;
        TransferWorker::reportProgress(active, received, expected);
    }
    // Any other value would make libcurl abort the transfer.
    return 0;
}

// Names under ".invalid" can never resolve (RFC 6761); asking a resolver anyway would still send
// a query out, and the game's default promotion server is such a name precisely so that a fresh
// start sends nothing.
bool isReservedInvalidHost(const std::string& url) {
    CURLU* parsed = curl_url();
    char* host = nullptr;
    bool reserved = false;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        std::string name(host);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // A trailing dot only marks the name as fully qualified, so "promo.invalid." is treated as
        // "promo.invalid".
        if (!name.empty() && name.back() == '.')
            name.pop_back();
        const std::string tld = ".invalid";
        reserved =
            name == "invalid" || (name.size() > tld.size() &&
                                  name.compare(name.size() - tld.size(), tld.size(), tld) == 0);
    }
    curl_free(host);
    curl_url_cleanup(parsed);
    return reserved;
}

// The most specific cause wins. CURLE_FILESIZE_EXCEEDED covers a body whose announced length is
// already too large, where onData never gets to set tooLarge.
std::string describeFailure(const Active& active, int curlCode) {
    if (active.tooLarge || curlCode == CURLE_FILESIZE_EXCEEDED) {
        return "body larger than " + std::to_string(active.job.limits.maxBytes) + " bytes";
    }
    if (active.writeFailed)
        return "cannot write " + active.tempPath;
    if (active.errorText[0] != '\0')
        return active.errorText;
    return curl_easy_strerror(static_cast<CURLcode>(curlCode));
}

}  // namespace

TransferWorker::TransferWorker() {
    initCurlOnce();
    multi_ = curl_multi_init();
    // Started only after multi_ is set, because run() reads it at once.
    thread_ = std::thread([this] { run(); });
    // Named so that a leftover transfer thread is easy to spot (and to count in tests).
    pthread_setname_np(thread_.native_handle(), kTransferThreadName);
}

// The wakeup ends a poll that could otherwise hold up the join. Jobs still queued were counted as
// started in submit(), so each is counted as abandoned here; run() has already done so for the
// active ones. The multi handle goes last, when no easy handle is attached to it.
TransferWorker::~TransferWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    thread_.join();
    for (size_t i = 0; i < queued_.size(); ++i)
        networkTransferAbandoned();
    queued_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void TransferWorker::reportProgress(Active* active, uint64_t received, uint64_t total) {
    // The callback is copied into the closure because the Active may be gone by the time the
    // engine thread runs it.
    deliverOnEngineThread(active->job.sequence, [progress = active->job.progress, received, total] {
        progress(received, total);
    });
}

void TransferWorker::submit(TransferJob job) {
    // Numbered before queueing, so results can be ordered by submission however the transfers
    // overlap.
    job.sequence = networkTransferStarted();
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(job));
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void TransferWorker::run() {
    auto* multi = static_cast<CURLM*>(multi_);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
        }
        startQueued();
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Active* done = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
            // The result is passed by value, since removing the easy handle inside finish()
            // invalidates the message.
            finish(done, message->data.result);
        }
        // Sleeps until there is socket activity, a wakeup from submit() or the destructor, or one
        // second has passed.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    abandonAll();
}

void TransferWorker::startQueued() {
    std::deque<TransferJob> jobs;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue in one swap keeps the lock short, so submit() does not wait while
        // files are opened.
        jobs.swap(queued_);
    }
    for (TransferJob& job : jobs) {
        auto owned = std::make_unique<Active>();
        Active* a = owned.get();
        a->job = std::move(job);
        // Listed before anything can fail, because finish() removes the entry from this list.
        active_.push_back(std::move(owned));

        if (isReservedInvalidHost(a->job.url)) {
            std::snprintf(a->errorText, sizeof a->errorText, "%s",
                          "host under the reserved .invalid domain, not looked up");
            finish(a, CURLE_COULDNT_RESOLVE_HOST);
            continue;
        }
        if (!a->job.filePath.empty()) {
            // A name of this process's own, so two processes downloading into one folder never
            // write into each other's file.
            a->tempPath = a->job.filePath + ".part-" + std::to_string(::getpid());
            a->file = std::fopen(a->tempPath.c_str(), "wb");
            if (a->file == nullptr) {
                a->writeFailed = true;
                finish(a, CURLE_WRITE_ERROR);
                continue;
            }
        }
        const TransferLimits& limits = a->job.limits;
        CURL* easy = curl_easy_init();
        a->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, a->job.url.c_str());
        // Lets run() get back from a finished easy handle to its Active.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, a);
        // Keeps libcurl from using signals for timeouts, which is unsuitable off the main thread.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, a->errorText);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "quillmarr");
        // Addresses come from downloaded rules: never let them reach file://, ftp:// and the rest.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Whole seconds, rounded up: 1500 ms gives 2. The minimum of 1 matters because 0 would
        // turn the stall check off.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                         std::max(1L, (limits.connectTimeoutMs + 999) / 1000));
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, a);
        if (a->job.progress) {
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, a);
        }
        curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
    }
}

// Also ends jobs that never got an easy handle or a file. An HTTP error such as 404 is not a
// transfer failure: an in-memory job gets its status and body with an empty error.
void TransferWorker::finish(Active* a, int curlCode) {
    TransferOutcome outcome;
    long status = 0;
    if (a->easy != nullptr)
        curl_easy_getinfo(a->easy, CURLINFO_RESPONSE_CODE, &status);
    if (curlCode == CURLE_OK) {
        outcome.status = status;
    } else {
        outcome.error = describeFailure(*a, curlCode);
    }
    if (a->file != nullptr) {
        // Buffered bytes may reach the disk only on closing, so a failed close means the body was
        // not fully written.
        const bool closed = std::fclose(a->file) == 0;
        a->file = nullptr;
        if (outcome.error.empty()) {
            outcome.error = placeDownload(a->tempPath, a->job.filePath, status, closed);
        } else {
            std::remove(a->tempPath.c_str());
        }
    }
    outcome.body = std::move(a->body);
    if (a->easy != nullptr) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), a->easy);
        curl_easy_cleanup(a->easy);
        a->easy = nullptr;
    }
    // Moved out first, because the next line destroys the Active and leaves `a` dangling.
    TransferJob job = std::move(a->job);
    active_.remove_if([a](const std::unique_ptr<Active>& p) { return p.get() == a; });
    deliverFinished(std::move(job), std::move(outcome));
}

// Called on the worker thread as run() ends. Each easy handle is cleaned up before its file is
// closed, so no callback can write to a closed file.
void TransferWorker::abandonAll() {
    for (auto& a : active_) {
        if (a->easy != nullptr) {
            curl_multi_remove_handle(static_cast<CURLM*>(multi_), a->easy);
            curl_easy_cleanup(a->easy);
        }
        if (a->file != nullptr) {
            std::fclose(a->file);
            std::remove(a->tempPath.c_str());
        }
        networkTransferAbandoned();
    }
    active_.clear();
}

}  // namespace eng::detail
