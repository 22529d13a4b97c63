#include "eng/network_activity.h"

#include <condition_variable>
#include <mutex>

#include "transfer_worker.h"

namespace eng {

namespace {

std::mutex g_mutex;
std::condition_variable g_settled;
int g_pending = 0;

}  // namespace

int NetworkActivity::pending() {
    std::lock_guard lock(g_mutex);
    return g_pending;
}

void NetworkActivity::waitUntilIdle() {
    std::unique_lock lock(g_mutex);
    g_settled.wait(lock, [] { return g_pending == 0; });
}

bool NetworkActivity::waitUntilIdleFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(g_mutex);
    return g_settled.wait_for(lock, limit, [] { return g_pending == 0; });
}

namespace detail {

void networkTransferStarted() {
    std::lock_guard lock(g_mutex);
    ++g_pending;
}

void networkTransferSettled() {
    {
        std::lock_guard lock(g_mutex);
        --g_pending;
    }
    g_settled.notify_all();
}

}  // namespace detail

}  // namespace eng
