#pragma once
// HTTP GET on libcurl. Requests run on the client's own transfer thread; every completion runs on
// the engine thread at the start of a later frame (posted through Director::postToEngineThread),
// never inside send(). Each completed request is reported as an `http` event {url, status}, with
// status null when no answer arrived.
//
// Bounds on what a peer can make us do: only http and https are fetched, at most 3 redirects are
// followed (and only to http or https), a body larger than 16 MiB fails, a connected server that
// stays silent for the connect timeout fails, and the read timeout bounds the whole request.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "eng/ref.h"

namespace eng {

class HttpClient;

struct HttpResponse {
    std::string url;  // as requested
    std::string tag;
    // Status of the final answer after redirects; 0 when no whole answer arrived (refused,
    // timed out, cut short, larger than the cap, not http or https).
    int status = 0;
    std::string body;
    std::string error;  // why no answer arrived; empty otherwise
    bool received() const { return status != 0; }
};

using HttpCompletion = std::function<void(HttpClient* client, const HttpResponse& response)>;

struct HttpRequest {
    std::string url;  // a full URL
    std::string tag;
    HttpCompletion completion;
    // When set, the completion is dropped if this object has been destroyed by the time the
    // answer arrives, so a screen that is gone is never called back.
    std::optional<WeakRef<Ref>> target;
};

class HttpClient {
  public:
    // The shared client, created on first use.
    static HttpClient* instance();
    static bool hasInstance();
    // Abandons every pending request: none of their completions ever runs, no transfer thread
    // is left behind. The next instance() makes a fresh client.
    static void destroyInstance();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void send(HttpRequest request);

    // Both govern the requests sent afterwards. The connect timeout is also the longest silence
    // tolerated from a server that accepted the connection.
    void setTimeoutForConnect(int seconds);
    int timeoutForConnect() const { return connectSeconds_; }
    void setTimeoutForRead(int seconds);
    int timeoutForRead() const { return readSeconds_; }

  private:
    HttpClient();
    ~HttpClient();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int connectSeconds_ = 10;
    int readSeconds_ = 30;
};

}  // namespace eng
