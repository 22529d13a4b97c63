/*
 * Counts network transfers and hands their results to the engine thread. A transfer takes a
 * sequence number when it starts, its results queue under that number, and one posted drain runs
 * all that are waiting. Two counts are kept under one mutex: transfers still in flight, and those
 * whose final result has not been dealt with. Waiting for idle watches only the first, so results
 * may still be queued when it returns.
 */
#include "eng/network_activity.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "eng/director.h"
#include "transfer_worker.h"

namespace eng {

namespace {

std::mutex g_mutex;
std::condition_variable g_settled;
int g_inFlight = 0;
int g_undelivered = 0;
uint64_t g_nextSequence = 0;
uint64_t g_nextArrival = 0;
// Results waiting for the engine thread, in the order their transfers were started (and, for
// one transfer, in the order they arrived).
std::map<std::pair<uint64_t, uint64_t>, std::function<void()>> g_ready;
bool g_drainPosted = false;

void drainReady() {
    std::map<std::pair<uint64_t, uint64_t>, std::function<void()>> taken;
    {
        std::lock_guard lock(g_mutex);
        // The work runs after the lock is released, because it may start transfers or queue
        // results, which take the same mutex. Results arriving meanwhile post a new drain.
        taken.swap(g_ready);
        g_drainPosted = false;
    }
    for (auto& [order, work] : taken)
        work();
}

}  // namespace

int NetworkActivity::inFlight() {
    std::lock_guard lock(g_mutex);
    return g_inFlight;
}

int NetworkActivity::undelivered() {
    std::lock_guard lock(g_mutex);
    return g_undelivered;
}

void NetworkActivity::waitUntilIdle() {
#ifdef __EMSCRIPTEN__
    // The browser finishes transfers on this very thread, so the wait hands it the thread.
    while (inFlight() != 0)
        emscripten_sleep(1);
#else
    std::unique_lock lock(g_mutex);
    g_settled.wait(lock, [] { return g_inFlight == 0; });
#endif
}

bool NetworkActivity::waitUntilIdleFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(g_mutex);
    // False means the limit passed with transfers still in flight.
    return g_settled.wait_for(lock, limit, [] { return g_inFlight == 0; });
}

namespace detail {

uint64_t networkTransferStarted() {
    std::lock_guard lock(g_mutex);
    ++g_inFlight;
    ++g_undelivered;
    return g_nextSequence++;
}

std::shared_ptr<void> networkDeliveryToken() {
    // The deleter runs even for a null pointer, once the last copy is gone, so the count drops
    // whether the work ran or was discarded. It takes the mutex, so a token must not die while
    // that is held.
    return std::shared_ptr<void>(nullptr, [](void*) {
        std::lock_guard lock(g_mutex);
        --g_undelivered;
    });
}

void deliverOnEngineThread(uint64_t sequence, std::function<void()> work) {
    bool postDrain = false;
    {
        std::lock_guard lock(g_mutex);
        g_ready.emplace(std::make_pair(sequence, g_nextArrival++), std::move(work));
        postDrain = !g_drainPosted;
        g_drainPosted = true;
    }
    if (!postDrain)
        return;
    // Should the director drop the drain unrun (a reset), the next result posts a new one.
    auto rearm = std::shared_ptr<void>(nullptr, [](void*) {
        std::lock_guard lock(g_mutex);
        g_drainPosted = false;
    });
    Director::instance().postToEngineThread([rearm] { drainReady(); });
}

void networkTransferSettled() {
    {
        std::lock_guard lock(g_mutex);
        --g_inFlight;
    }
    g_settled.notify_all();
}

std::string placeDownload(const std::string& tempPath, const std::string& filePath, long status,
                          bool written) {
    const bool complete = status >= 200 && status < 300;
    // The rename comes last, so a failed download leaves an existing file at the target as it was.
    if (complete && written && std::rename(tempPath.c_str(), filePath.c_str()) == 0) {
        return {};
    }
    std::remove(tempPath.c_str());
    return complete ? "cannot write " + filePath : "HTTP status " + std::to_string(status);
}

void deliverFinished(TransferJob job, TransferOutcome outcome) {
    deliverOnEngineThread(job.sequence,
                          [finished = std::move(job.finished), outcome = std::move(outcome),
                           delivery = networkDeliveryToken()] { finished(outcome); });
    // Settling comes after queuing, so whoever waits for idle can rely on the result having been
    // handed over.
    networkTransferSettled();
}

// For a transfer that ends without a result: no token exists to lower the second count, so both
// drop here.
void networkTransferAbandoned() {
    {
        std::lock_guard lock(g_mutex);
        --g_inFlight;
        --g_undelivered;
    }
    g_settled.notify_all();
}

}  // namespace detail

}  // namespace eng
