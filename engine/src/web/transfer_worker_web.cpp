// Transfers in the browser: emscripten_fetch on the page's own thread. The browser runs them and
// calls back between frames, so there is no worker thread, no lock and nothing queued: a job
// starts when it is submitted. Results reach the engine thread through the same ordered
// delivery as on the desktop.

#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "../transfer_worker.h"

namespace eng::detail {

struct TransferWorker::Active {
    TransferJob job;
    TransferWorker* worker = nullptr;
    emscripten_fetch_t* fetch = nullptr;
    uint64_t lastReported = 0;
};

namespace {

using Active = TransferWorker::Active;

std::string lowerHost(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return {};
    size_t start = scheme + 3;
    const size_t at = url.find('@', start);
    const size_t end = url.find_first_of("/?#", start);
    if (at != std::string::npos && (end == std::string::npos || at < end))
        start = at + 1;
    std::string host =
        url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!host.empty() && host.front() == '[') {
        host = host.substr(0, host.find(']') + 1);
    } else if (const size_t colon = host.rfind(':'); colon != std::string::npos) {
        host.resize(colon);
    }
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!host.empty() && host.back() == '.')
        host.pop_back();
    return host;
}

// Names under ".invalid" never resolve (RFC 6761); the game's default promotion server is such
// a name so that a fresh start sends nothing, so no request is made for one.
bool isReservedInvalidHost(const std::string& url) {
    const std::string name = lowerHost(url);
    const std::string tld = ".invalid";
    return name == "invalid" || (name.size() > tld.size() &&
                                 name.compare(name.size() - tld.size(), tld.size(), tld) == 0);
}

// Addresses come from downloaded rules: never let them reach anything but the web.
bool isWebAddress(const std::string& url) {
    std::string scheme = url.substr(0, url.find("://"));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return url.find("://") != std::string::npos && (scheme == "http" || scheme == "https");
}

}  // namespace

TransferWorker::TransferWorker() = default;

TransferWorker::~TransferWorker() {
    abandonAll();
}

void TransferWorker::reportProgress(Active* active, uint64_t received, uint64_t total) {
    deliverOnEngineThread(active->job.sequence, [progress = active->job.progress, received, total] {
        progress(received, total);
    });
}

void TransferWorker::submit(TransferJob job) {
    job.sequence = networkTransferStarted();
    auto owned = std::make_unique<Active>();
    Active* a = owned.get();
    a->job = std::move(job);
    a->worker = this;
    active_.push_back(std::move(owned));
    if (isReservedInvalidHost(a->job.url)) {
        finishWith(a, 0, "host under the reserved .invalid domain, not looked up");
        return;
    }
    if (!isWebAddress(a->job.url)) {
        finishWith(a, 0, "only http and https addresses are fetched");
        return;
    }

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(a->job.limits.totalTimeoutMs);
    attr.userData = a;
    attr.onsuccess = [](emscripten_fetch_t* fetch) { onDone(fetch); };
    attr.onerror = [](emscripten_fetch_t* fetch) { onDone(fetch); };
    attr.onprogress = [](emscripten_fetch_t* fetch) {
        auto* active = static_cast<Active*>(fetch->userData);
        if (active == nullptr || !active->job.progress)
            return;
        constexpr uint64_t kReportStep = 64 * 1024;
        const uint64_t received = fetch->dataOffset + fetch->numBytes;
        const uint64_t total = fetch->totalBytes;
        if (received > active->lastReported &&
            (received - active->lastReported >= kReportStep || received == total)) {
            active->lastReported = received;
            reportProgress(active, received, total);
        }
    };
    a->fetch = emscripten_fetch(&attr, a->job.url.c_str());
}

void TransferWorker::onDone(emscripten_fetch_t* fetch) {
    auto* a = static_cast<Active*>(fetch->userData);
    if (a == nullptr) {
        emscripten_fetch_close(fetch);
        return;
    }
    const long status = fetch->status;
    std::string body(fetch->data, static_cast<size_t>(fetch->numBytes));
    emscripten_fetch_close(fetch);
    a->fetch = nullptr;
    if (status == 0) {
        a->worker->finishWith(a, 0, "no answer from " + a->job.url);
    } else if (body.size() > a->job.limits.maxBytes) {
        a->worker->finishWith(
            a, 0, "body larger than " + std::to_string(a->job.limits.maxBytes) + " bytes");
    } else {
        a->worker->finishWith(a, status, "", std::move(body));
    }
}

void TransferWorker::finishWith(Active* a, long status, std::string error, std::string body) {
    TransferOutcome outcome;
    outcome.status = error.empty() ? status : 0;
    outcome.error = std::move(error);
    if (!a->job.filePath.empty() && outcome.error.empty()) {
        const std::string tempPath = a->job.filePath + ".part";
        bool written = false;
        if (status >= 200 && status < 300) {
            FILE* file = std::fopen(tempPath.c_str(), "wb");
            written =
                file != nullptr && std::fwrite(body.data(), 1, body.size(), file) == body.size();
            written = file != nullptr && std::fclose(file) == 0 && written;
        }
        outcome.error = placeDownload(tempPath, a->job.filePath, status, written);
        body.clear();
    }
    outcome.body = std::move(body);
    TransferJob job = std::move(a->job);
    active_.remove_if([a](const std::unique_ptr<Active>& p) { return p.get() == a; });
    deliverFinished(std::move(job), std::move(outcome));
}

void TransferWorker::abandonAll() {
    for (auto& a : active_) {
        // A fetch in flight is not closed here: this emscripten's close frees it while the
        // browser's request goes on and later writes into it. Its callback finds no transfer to
        // finish and closes it then.
        if (a->fetch != nullptr)
            a->fetch->userData = nullptr;
        networkTransferAbandoned();
    }
    active_.clear();
}

}  // namespace eng::detail
