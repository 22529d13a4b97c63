/*
 * Answers GET requests from a folder through a single catch-all handler, which can spoil the
 * answer in a chosen way. The constructors install that handler, then start() or run() binds the
 * port and serves, the first on its own thread and the second on the caller's. Handlers run on the
 * HTTP library's threads, so the fault settings and the stop flag are shared under one mutex. A
 * condition variable lets stop() wake stalled answers before it waits for the serving thread.
 */
#include "promo_server.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qmtools {

namespace {

constexpr size_t kOversizeBytes = 17u * 1024 * 1024;

// The length test comes first because the subtraction would wrap around for a text shorter than
// the tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string contentTypeFor(const std::string& path) {
    if (endsWith(path, ".png"))
        return "image/png";
    if (endsWith(path, ".xml"))
        return "text/xml";
    return "text/plain";
}

bool isRulesFile(const std::string& path) {
    return endsWith(path, ".xml") || endsWith(path, ".txt");
}

// Only plain relative names below the root are served.
bool isSafeRequestPath(const std::string& path) {
    if (path.empty() || path.front() != '/')
        return false;
    if (path.find("..") != std::string::npos || path.find('\\') != std::string::npos)
        return false;
    return path.find('\0') == std::string::npos;
}

bool readFile(const std::filesystem::path& file, std::string& content) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    content = bytes.str();
    return true;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not expanded again. The searched text must not be empty, or the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

// An unknown name returns false and leaves fault as it was.
bool parsePromoFault(const std::string& text, PromoFault& fault) {
    static const std::pair<const char*, PromoFault> kNames[] = {
        {"none", PromoFault::None},         {"404", PromoFault::NotFound},
        {"500", PromoFault::ServerError},   {"stall", PromoFault::Stall},
        {"truncate", PromoFault::Truncate}, {"not-png", PromoFault::NotPng},
        {"oversize", PromoFault::Oversize},
    };
    for (const auto& [name, value] : kNames) {
        if (text == name) {
            fault = value;
            return true;
        }
    }
    return false;
}

PromoServer::PromoServer(PromoServerDef def)
    : def_(std::move(def)), server_(std::make_unique<httplib::Server>()) {
    // One request a connection: an idle kept-alive connection would hold stop() up for seconds.
    server_->set_keep_alive_max_count(1);
    installRoutes();
}

// Builds the definition in place and delegates to the other constructor; the default port 0 is
// what asks for a free port.
PromoServer::PromoServer(std::string root)
    : PromoServer([&root] {
          PromoServerDef def;
          def.root = std::move(root);
          return def;
      }()) {}

// The thread must be joined before the members go, since destroying a joinable std::thread ends
// the program.
PromoServer::~PromoServer() {
    stop();
}

std::string PromoServer::address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

// A request already past its copy of the settings keeps the old fault; later ones see the new one.
// The stall length is not changed.
void PromoServer::setFault(PromoFault fault, std::string pathContains) {
    std::lock_guard lock(mutex_);
    def_.fault = fault;
    def_.faultPathContains = std::move(pathContains);
}

// port_ gets its value before serving begins, so handlers can build the address from it without
// the lock.
bool PromoServer::bind() {
    if (def_.port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        return port_ > 0;
    }
    port_ = def_.port;
    return server_->bind_to_port("127.0.0.1", def_.port);
}

bool PromoServer::start() {
    if (!bind())
        return false;
    // Binding happened on the caller's thread, so a port in use is reported by start() itself
    // rather than lost in here.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The socket already listens, so clients may connect at once; but a stop() that came before
    // the accept loop started would be missed.
    while (!server_->is_running())
        std::this_thread::yield();
    return true;
}

bool PromoServer::run() {
    return bind() && server_->listen_after_bind();
}

void PromoServer::stop() {
    {
        // The flag is set under the mutex so that a handler between testing it and going to sleep
        // cannot miss the wake-up. It is not cleared again, so later stalls on this object end at
        // once.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Stalled handlers are woken first: the listen loop waits for its workers when it ends, so the
    // join below would otherwise last as long as the stall.
    released_.notify_all();
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

void PromoServer::installRoutes() {
    server_->Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        // Counted before the fault is chosen, so requests answered with an error count too.
        ++requests_;
        PromoFault fault;
        int stallSeconds;
        {
            // The settings are copied and the lock released, so setFault() and other requests are
            // not held up while this answer is prepared.
            std::lock_guard lock(mutex_);
            const bool hit = def_.faultPathContains.empty() ||
                             request.path.find(def_.faultPathContains) != std::string::npos;
            fault = hit ? def_.fault : PromoFault::None;
            stallSeconds = def_.stallSeconds;
        }
        if (fault == PromoFault::NotFound || fault == PromoFault::ServerError) {
            response.status = fault == PromoFault::NotFound ? 404 : 500;
            response.set_content("promotion server told to fail\n", "text/plain");
            return;
        }
        // Waiting gives the mutex back, so other requests go on. When the time is up or stop() is
        // called, the request continues to the ordinary file answer below.
        if (fault == PromoFault::Stall) {
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, std::chrono::seconds(stallSeconds),
                               [this] { return stopping_; });
        }
        // This answer does not look at the folder, so a path with no file behind it gets the large
        // body as well.
        if (fault == PromoFault::Oversize) {
            response.set_chunked_content_provider(
                "application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                    static const std::string chunk(64 * 1024, 'x');
                    // The offset is the number of bytes sent so far. With chunks of 64 KiB the
                    // limit is reached after 272 of them.
                    if (offset >= kOversizeBytes) {
                        sink.done();
                        return true;
                    }
                    return sink.write(chunk.data(), chunk.size());
                });
            return;
        }
        std::string body;
        const std::filesystem::path file =
            std::filesystem::path(def_.root) / request.path.substr(1);
        // The regular file test turns away folders, so a request for "/" gets a 404 instead of a
        // listing.
        if (!isSafeRequestPath(request.path) || !std::filesystem::is_regular_file(file) ||
            !readFile(file, body)) {
            response.status = 404;
            response.set_content("no such file\n", "text/plain");
            return;
        }
        if (isRulesFile(request.path))
            replaceAll(body, "{server}", address());
        // The content type still comes from the path, so the HTML text is sent labelled as
        // image/png.
        if (fault == PromoFault::NotPng && endsWith(request.path, ".png")) {
            body = "<html>this is not a picture</html>\n";
        }
        if (fault == PromoFault::Truncate) {
            // The provider runs after this handler has returned, so the body is kept alive by the
            // shared pointer it captures. A 1000-byte body is announced as 1000 bytes but 500 are
            // written.
            auto whole = std::make_shared<std::string>(std::move(body));
            response.set_content_provider(
                whole->size(), contentTypeFor(request.path),
                [whole](size_t, size_t, httplib::DataSink& sink) {
                    sink.write(whole->data(), whole->size() / 2);
                    return false;  // closes the connection with the body cut short
                });
            return;
        }
        response.set_content(body, contentTypeFor(request.path).c_str());
    });
}

}  // namespace qmtools
