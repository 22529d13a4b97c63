/*
 * Runs the engine's HTTP client against servers on the local machine and checks what a completion
 * sees for good answers, failures, redirects and shutdown. A request is handed to the shared
 * client and transferred in the background, and its completion waits for a later step of the
 * director's frames, so most tests send and then call settle() before looking. The client and the
 * director are shared by the whole process, which is why the fixture tears both down after each
 * test. The last test pins the exact frames on which completions run in simulated time.
 */
#include "eng/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>
#include <thread>

#include "eng/action.h"
#include "eng/event_dispatcher.h"
#include "eng/event_sink.h"
#include "eng/scene.h"
#include "engine/temp_folder.h"
#include "network_steps.h"
#include "promo_server.h"

using eng::HttpClient;
using eng::HttpResponse;
using net_testing::settle;
using qmtools::PromoFault;

namespace {

// Bare reference-counted object, used only as something a request can point at weakly.
class Target : public eng::Ref {};

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.write("rules.txt", "a=1|b=2");
        folder.write("big.txt", std::string(1000, 'z'));
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        // Both are process-wide, so anything left here, such as the shortened connect timeout one
        // test sets, would carry over into the next test.
        HttpClient::destroyInstance();
        eng::Director::reset();
    }

    // The path must begin with a slash, because it is joined straight to the server's address.
    std::string url(const std::string& path) const { return "http://" + server.address() + path; }

    // Sends one GET and returns what its completion saw, once the network has settled.
    std::optional<HttpResponse> get(const std::string& address) {
        // The completion writes to this local by reference, so settle() has to come before the
        // return. An empty result means the completion never ran, which differs from a response
        // with status 0.
        std::optional<HttpResponse> seen;
        HttpClient::instance()->send(
            {address, "t", [&seen](HttpClient*, const HttpResponse& r) { seen = r; }, {}});
        settle();
        return seen;
    }

    testing_support::TempFolder folder;
    // Must stay below the folder: members are built in declaration order, so the path exists when
    // the server takes it, and the server is destroyed before the folder.
    qmtools::PromoServer server{folder.path()};
    eng::EventRecorder events;
};

TEST_F(HttpClientTest, AnswerArrivesOnALaterFrameWithStatusBodyAndTag) {
    std::optional<HttpResponse> seen;
    HttpClient* client = HttpClient::instance();
    HttpClient* calledWith = nullptr;
    client->send({url("/rules.txt"),
                  "Get Response",
                  [&](HttpClient* c, const HttpResponse& r) {
                      calledWith = c;
                      seen = r;
                  },
                  {}});
    EXPECT_FALSE(seen) << "a completion never runs inside send()";
    settle();
    ASSERT_TRUE(seen);
    EXPECT_EQ(calledWith, client);
    EXPECT_EQ(seen->status, 200);
    EXPECT_EQ(seen->body, "a=1|b=2");
    EXPECT_EQ(seen->tag, "Get Response");
    EXPECT_TRUE(seen->error.empty());

    auto http = events.named("http");
    ASSERT_EQ(http.size(), 1u);
    EXPECT_EQ(http[0].text("url"), url("/rules.txt"));
    // std::get throws when the field holds another type, so this also proves that the status was
    // logged as a number and not as null.
    EXPECT_EQ(std::get<int64_t>(*http[0].field("status")), 200);
}

TEST_F(HttpClientTest, ErrorStatusIsAnAnswerWithItsBody) {
    auto missing = get(url("/nothing-here.txt"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "no such file\n");
    server.setFault(PromoFault::ServerError);
    auto failing = get(url("/rules.txt"));
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->status, 500);
    // A 500 still counts as received: the flag tells whether a whole answer came, not whether the
    // request succeeded.
    EXPECT_TRUE(failing->received());
}

// Every way of not getting a whole answer gives status 0, an error text and an `http` event
// whose status is null.
TEST_F(HttpClientTest, NoWholeAnswerIsStatusZero) {
    struct Case {
        const char* what;
        PromoFault fault;
        std::string path;
    };
    HttpClient::instance()->setTimeoutForConnect(1);
    // Holds the scheme, host and port together, ready for a path to be appended.
    const std::string closedPort = "http://127.0.0.1:" + std::to_string(net_testing::closedPort());
    const Case cases[] = {
        {"body cut short", PromoFault::Truncate, "/big.txt"},
        {"body over 16 MiB", PromoFault::Oversize, "/big.txt"},
        {"server silent past the timeout", PromoFault::Stall, "/big.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.setFault(c.fault);
        // Drops the events of the case before, so the count of one below belongs to this request
        // alone.
        events.clear();
        auto seen = get(url(c.path));
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->status, 0);
        EXPECT_FALSE(seen->received());
        EXPECT_FALSE(seen->error.empty());
        EXPECT_TRUE(seen->body.size() < 17u * 1024 * 1024);
        auto http = events.named("http");
        ASSERT_EQ(http.size(), 1u);
        // The check lies in std::get, which throws unless the field holds null.
        EXPECT_EQ(std::get<std::nullptr_t>(*http[0].field("status")), nullptr);
    }
    // With the fault cleared, the failures below come from the addresses themselves: nothing
    // listens on the port, a file address is not HTTP, and names under .invalid are reserved never
    // to resolve.
    server.setFault(PromoFault::None);
    for (const std::string& address :
         {closedPort + "/rules.txt", std::string("file:///etc/hostname"),
          std::string("http://promotion.example.invalid/rules.txt"), std::string("")}) {
        SCOPED_TRACE(address);
        auto seen = get(address);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->status, 0);
        EXPECT_FALSE(seen->error.empty());
    }
}

TEST_F(HttpClientTest, RedirectsAreBoundedAndStayOnHttp) {
    httplib::Server redirecting;
    // One request per connection, so no idle connection is kept open that could delay the stop and
    // join below.
    redirecting.set_keep_alive_max_count(1);
    redirecting.Get("/loop",
                    [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
    redirecting.Get("/to-file", [](const httplib::Request&, httplib::Response& r) {
        r.set_redirect("file:///etc/hostname");
    });
    int hops = 0;
    redirecting.Get(R"(/hop(\d))", [&hops](const httplib::Request& q, httplib::Response& r) {
        ++hops;
        // The route matches exactly one digit, so the conversion cannot fail. From /hop3 the chain
        // is 3, 2, 1, 0: three redirects, then the page.
        const int n = std::stoi(q.matches[1]);
        if (n == 0) {
            r.set_content("landed", "text/plain");
        } else {
            r.set_redirect("/hop" + std::to_string(n - 1));
        }
    });
    // The port is bound before the thread starts, so its number is known here and cannot clash
    // with one in use.
    const int port = redirecting.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { redirecting.listen_after_bind(); });
    // Stopping a server that is not yet running has no effect, and the join would then wait
    // forever.
    while (!redirecting.is_running())
        std::this_thread::yield();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    auto threeHops = get(base + "/hop3");
    auto loop = get(base + "/loop");
    auto toFile = get(base + "/to-file");
    // Stop and join come before the first ASSERT, since a failed one returns early and destroying
    // a thread that is still joinable ends the process.
    redirecting.stop();
    serving.join();

    ASSERT_TRUE(threeHops && loop && toFile);
    EXPECT_EQ(threeHops->status, 200);
    EXPECT_EQ(threeHops->body, "landed");
    EXPECT_EQ(loop->status, 0);
    EXPECT_EQ(toFile->status, 0);
}

TEST_F(HttpClientTest, ShutdownWithRequestsInFlightRunsNoCompletionAndLeavesNoThread) {
    server.setFault(PromoFault::Stall);
    // Counted before the first use of the client, so the client's own thread is not part of the
    // baseline.
    const int threadsBefore = net_testing::transferThreadCount();
    int completions = 0;
    for (int i = 0; i < 3; ++i) {
        HttpClient::instance()->send(
            {url("/rules.txt"), "t", [&](HttpClient*, const HttpResponse&) { ++completions; }, {}});
    }
    EXPECT_EQ(eng::NetworkActivity::inFlight(), 3);
    // Three requests add a single thread: the client runs its transfers together on one.
    EXPECT_EQ(net_testing::transferThreadCount(), threadsBefore + 1);
    HttpClient::destroyInstance();
    EXPECT_EQ(eng::NetworkActivity::undelivered(), 0);
    EXPECT_EQ(net_testing::transferThreadCountSettlingAt(threadsBefore), threadsBefore);
    // Gives any completion that had survived the shutdown frames in which to run and be counted.
    eng::Director::instance().stepFrames(3);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(events.named("http").empty());
    EXPECT_FALSE(HttpClient::hasInstance());
}

TEST_F(HttpClientTest, AnswerThatArrivedBeforeShutdownIsNotDeliveredAfterIt) {
    int completions = 0;
    HttpClient::instance()->send(
        {url("/rules.txt"), "t", [&](HttpClient*, const HttpResponse&) { ++completions; }, {}});
    // Waits without stepping a frame, so the answer is in but not handed over; settle() would have
    // delivered it.
    ASSERT_TRUE(eng::NetworkActivity::waitUntilIdleFor(net_testing::kHangLimit));
    HttpClient::destroyInstance();
    eng::Director::instance().stepFrames(2);
    EXPECT_EQ(completions, 0);
}

TEST_F(HttpClientTest, CompletionForADestroyedTargetIsDropped) {
    auto* kept = new Target();
    auto* gone = new Target();
    int keptCalls = 0;
    int goneCalls = 0;
    HttpClient::instance()->send({url("/rules.txt"), "t",
                                  [&](HttpClient*, const HttpResponse&) { ++keptCalls; },
                                  eng::WeakRef<eng::Ref>(kept)});
    HttpClient::instance()->send({url("/rules.txt"), "t",
                                  [&](HttpClient*, const HttpResponse&) { ++goneCalls; },
                                  eng::WeakRef<eng::Ref>(gone)});
    // The request refers to the object only weakly, so this drops the last reference and destroys
    // it while its request is still pending.
    gone->release();
    settle();
    EXPECT_EQ(keptCalls, 1);
    EXPECT_EQ(goneCalls, 0);
    kept->release();
}

// A run in simulated time picks completions up at one point of the frame, after the transfers in
// flight have settled: a request sent from a touch handler is answered in the touch's own frame,
// one sent from an action's callback on the next, in every run, however fast the server is; and
// a delay the completion starts is exact.
TEST_F(HttpClientTest, EveryRunAnswersOnTheSameFrames) {
    struct Frames {
        // -1 stands for a moment that never came, so a missing callback shows up as a wrong frame
        // number.
        int64_t touch = -1, touchAnswer = -1, callback = -1, callbackAnswer = -1, delayFired = -1;
        bool operator==(const Frames&) const = default;
    };
    const std::string address = url("/rules.txt");
    auto run = [&address] {
        // Starts the frame count afresh, which makes the numbers of separate runs comparable. The
        // settling mode is set again on the new director.
        eng::Director::reset();
        eng::Director& director = eng::Director::instance();
        director.setSettlesTransfers(true);
        eng::Scene* scene = eng::Scene::create();
        director.runWithScene(scene);
        auto now = [&director] { return static_cast<int64_t>(director.frameIndex()); };
        Frames frames;
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&](eng::Touch*) {
            frames.touch = now();
            HttpClient::instance()->send(
                {address,
                 "touch",
                 [&](HttpClient*, const HttpResponse&) {
                     frames.touchAnswer = now();
                     scene->runAction(eng::Sequence::create(
                         eng::DelayTime::create(1.0f),
                         eng::CallFunc::create([&] { frames.delayFired = now(); })));
                 },
                 {}});
            // An action started while input is delivered first runs on the following frame, so its
            // request goes out one frame after the touch's.
            scene->runAction(eng::CallFunc::create([&] {
                frames.callback = now();
                HttpClient::instance()->send(
                    {address,
                     "callback",
                     [&](HttpClient*, const HttpResponse&) { frames.callbackAnswer = now(); },
                     {}});
            }));
            return true;
        };
        director.eventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene);
        director.stepFrames(3);
        // Queued after frame 3, so the touch is delivered on frame 4.
        director.eventDispatcher().queueTouch(eng::TouchPhase::Began, 1, {480, 320});
        // Runs up to frame 43, well past frame 34, where the delay fires: 4 plus 30 frames for one
        // second. The callbacks hold the local results by reference, so they must have run before
        // the return.
        director.stepFrames(40);
        HttpClient::destroyInstance();
        return frames;
    };
    const Frames first = run();
    EXPECT_EQ(first.touch, 4);
    EXPECT_EQ(first.touchAnswer, 4) << "sent while input is delivered: picked up in that frame";
    EXPECT_EQ(first.callback, 5);
    EXPECT_EQ(first.callbackAnswer, 6) << "sent from the scheduler: picked up on the next frame";
    EXPECT_EQ(first.delayFired, 34) << "1 s after the frame of the completion";
    // The first run was checked against fixed numbers, so equality holds these twenty to the same
    // frames.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(run() == first) << "run " << i;
    }
}

}  // namespace
