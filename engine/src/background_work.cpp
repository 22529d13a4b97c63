#include "eng/background_work.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <pthread.h>
#define ENG_BACKGROUND_THREAD 1
#endif

namespace eng {
namespace {

struct Job {
    std::function<void()> work;
    std::function<void()> then;
    bool reports = false;
};

class Worker {
  public:
    void post(Job job) {
#ifdef ENG_BACKGROUND_THREAD
        std::lock_guard lock(mutex_);
        if (!started_) {
            std::thread thread([this] { run(); });
            // Named so that it is easy to tell apart in a profile.
            pthread_setname_np(thread.native_handle(), "qm-background");
            // Never joined: it waits for work for as long as the process lives.
            thread.detach();
            started_ = true;
        }
        ++posted_;
        if (job.reports)
            lastReporting_ = posted_;
        queue_.push_back(std::move(job));
        wake_.notify_one();
#else
        job.work();
        if (job.then) {
            std::lock_guard lock(mutex_);
            finished_.push_back(std::move(job.then));
        }
#endif
    }

    void wait(bool chores) {
        std::unique_lock lock(mutex_);
#ifdef ENG_BACKGROUND_THREAD
        const uint64_t until = chores ? posted_ : lastReporting_;
        done_.wait(lock, [&] { return completed_ >= until; });
#else
        (void)chores;
#endif
        // One at a time: a report may settle again (and hand over more work), and the reports
        // still run in order.
        while (!finished_.empty()) {
            std::function<void()> then = std::move(finished_.front());
            finished_.pop_front();
            lock.unlock();
            then();
            lock.lock();
        }
    }

  private:
#ifdef ENG_BACKGROUND_THREAD
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !queue_.empty(); });
            Job job = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            job.work();
            job.work = nullptr;  // whatever it holds goes here, not on the engine thread's time
            lock.lock();
            if (job.then)
                finished_.push_back(std::move(job.then));
            ++completed_;
            done_.notify_all();
        }
    }

    bool started_ = false;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job> queue_;
    uint64_t posted_ = 0;
    uint64_t completed_ = 0;
    uint64_t lastReporting_ = 0;  // the number of the last job posted with a report
#endif
    std::mutex mutex_;
    std::deque<std::function<void()>> finished_;
};

Worker& worker() {
    // Never destroyed: the thread may still be waiting for work while the process exits.
    static Worker* shared = new Worker();
    return *shared;
}

}  // namespace

void BackgroundWork::post(std::function<void()> work, std::function<void()> then) {
    worker().post({std::move(work), std::move(then), true});
}

void BackgroundWork::postChore(std::function<void()> work) {
    worker().post({std::move(work), nullptr, false});
}

void BackgroundWork::settle() {
    worker().wait(false);
}

void BackgroundWork::drain() {
    worker().wait(true);
}

}  // namespace eng
