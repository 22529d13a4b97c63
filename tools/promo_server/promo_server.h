#pragma once
// A local stand-in for the makers' promotion server: serves a folder over HTTP on 127.0.0.1 only,
// and can be told to misbehave the ways a real server or network does. Used by the development
// tool `qm-promo-server` and by the network tests, which start one on a free port.
//
// In the rules texts (".xml" and ".txt" files) every "{server}" is replaced by the address the
// server listens on, "127.0.0.1:PORT", so the picture addresses they name point back at it.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace qmtools {

enum class PromoFault {
    None,
    NotFound,     // answer 404
    ServerError,  // answer 500
    Stall,        // accept, then say nothing for stallSeconds before answering
    Truncate,     // announce the whole length, send half the body, close
    NotPng,       // answer pictures (".png") with bytes that are no picture
    Oversize,     // answer with a body larger than the game accepts (17 MiB)
};

struct PromoServerDef {
    std::string root;  // the folder served
    int port = 0;      // 0: any free port
    PromoFault fault = PromoFault::None;
    // The fault hits only paths containing this text; empty: every path.
    std::string faultPathContains;
    int stallSeconds = 6;  // longer than the game's 4 s timeout
};

class PromoServer {
  public:
    explicit PromoServer(PromoServerDef def);
    // Serves `root` on a free port, behaving.
    explicit PromoServer(std::string root);
    // Stops at once, releasing any stalled answer.
    ~PromoServer();
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    // Binds and starts serving on a thread of its own; false when the port cannot be bound.
    bool start();
    // Blocks serving until stop() is called from elsewhere (the command-line tool).
    bool run();
    void stop();

    int port() const { return port_; }
    // "127.0.0.1:PORT", the value for the game's promotion server setting.
    std::string address() const;
    // Requests answered or refused so far, for tests that check that nothing was asked.
    int requestCount() const { return requests_; }

    void setFault(PromoFault fault, std::string pathContains = "");

  private:
    bool bind();
    void installRoutes();

    PromoServerDef def_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
};

// Parses "404", "500", "stall", "truncate", "not-png", "oversize" or "none".
bool parsePromoFault(const std::string& text, PromoFault& fault);

}  // namespace qmtools
