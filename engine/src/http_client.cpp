/*
 * Sends HTTP requests through a background worker and turns each outcome into a response for the
 * request's completion callback. send() packs the URL, the time limits and a finishing function
 * into a job; that function reports the result to EventSink before calling back. One shared client
 * is created on first use and lives until destroyInstance().
 */
#include "eng/http_client.h"

#include "eng/event_sink.h"
#include "eng/log.h"
#include "transfer_worker.h"

namespace eng {

namespace {

HttpClient* g_instance = nullptr;

}  // namespace

struct HttpClient::Impl {
    // Expires with the client, so results posted before a shutdown are dropped on arrival.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    detail::TransferWorker worker;
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() = default;

HttpClient* HttpClient::instance() {
    if (g_instance == nullptr)
        g_instance = new HttpClient();
    return g_instance;
}

// Unlike instance(), this does not create the client.
bool HttpClient::hasInstance() {
    return g_instance != nullptr;
}

void HttpClient::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void HttpClient::setTimeoutForConnect(int seconds) {
    connectSeconds_ = seconds;
}

void HttpClient::setTimeoutForRead(int seconds) {
    readSeconds_ = seconds;
}

void HttpClient::send(HttpRequest request) {
    detail::TransferJob job;
    job.url = request.url;
    // Limits are fixed when a request is sent, so later setter calls affect later requests only. 5
    // seconds become 5000 ms.
    job.limits.connectTimeoutMs = connectSeconds_ * 1000L;
    job.limits.totalTimeoutMs = readSeconds_ * 1000L;
    // The move empties the request, so its URL had to be copied into the job beforehand.
    auto shared = std::make_shared<HttpRequest>(std::move(request));
    std::weak_ptr<int> alive = impl_->alive;
    HttpClient* client = this;
    job.finished = [shared, alive, client](const detail::TransferOutcome& outcome) {
        // Must come first: the raw client pointer is usable only while this token lives.
        if (alive.expired())
            return;
        HttpResponse response;
        response.url = shared->url;
        response.tag = shared->tag;
        response.status = static_cast<int>(outcome.status);
        response.body = outcome.body;
        response.error = outcome.error;
        if (response.received()) {
            EventSink::emit("http", {{"url", response.url}, {"status", response.status}});
        } else {
            // A null status marks a request that got no answer.
            EventSink::emit("http", {{"url", response.url}, {"status", nullptr}});
            logf("http: no answer from %s: %s", response.url.c_str(), response.error.c_str());
        }
        // Checked after the event is emitted, so subscribers also hear of results whose target is
        // gone. Without a target, the completion runs unconditionally.
        if (shared->target && shared->target->expired())
            return;
        if (shared->completion)
            shared->completion(client, response);
    };
    impl_->worker.submit(std::move(job));
}

}  // namespace eng
