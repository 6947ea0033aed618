#include "util/call_runner.hpp"

#include <atomic>
#include <vector>

namespace quill {

namespace {

std::atomic<std::uint64_t> abandoned{0};

// Calls that could not run because their runner was stuck. What they hold may
// wait on the stuck service when dropped (a stream's close), so it is kept for
// the rest of the process, reachably.
void keep_unrun(std::function<void()> f) {
    static std::mutex mutex;
    static auto* kept = new std::vector<std::function<void()>>();
    std::lock_guard lock(mutex);
    kept->push_back(std::move(f));
}

// How long dropping a runner waits for the calls it still has queued.
constexpr std::chrono::milliseconds CLOSING_LIMIT{2000};

}  // namespace

std::uint64_t abandoned_call_threads() noexcept { return abandoned.load(std::memory_order_relaxed); }

struct CallRunner::Shared {
    std::mutex mutex;
    std::condition_variable wake;  // the thread: a job is queued, or quit
    std::condition_variable done;  // the caller: a job finished
    std::deque<std::function<void()>> jobs;
    std::uint64_t queued = 0;    // jobs ever queued
    std::uint64_t finished = 0;  // jobs ever finished, in order
    bool quit = false;
    std::atomic<bool> stuck{false};
};

CallRunner::CallRunner() : shared_(std::make_shared<Shared>()) {
    thread_ = std::thread(&CallRunner::serve, shared_);
}

CallRunner::~CallRunner() {
    bool idle = false;
    {
        std::unique_lock lock(shared_->mutex);
        shared_->quit = true;
        shared_->wake.notify_one();
        if (!shared_->stuck.load())
            idle = shared_->done.wait_for(lock, CLOSING_LIMIT,
                                          [&] { return shared_->finished == shared_->queued; });
    }
    if (idle) {
        thread_.join();  // nothing left to run: the thread is at its end
    } else {
        thread_.detach();
        abandoned.fetch_add(1, std::memory_order_relaxed);
    }
}

bool CallRunner::run(std::function<void()> f, std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->mutex);
    if (shared_->stuck.load()) {
        keep_unrun(std::move(f));
        return false;
    }
    shared_->jobs.push_back(std::move(f));
    const std::uint64_t ticket = ++shared_->queued;
    shared_->wake.notify_one();
    if (shared_->done.wait_for(lock, limit, [&] { return shared_->finished >= ticket; })) return true;
    shared_->stuck.store(true);
    return false;
}

void CallRunner::post(std::function<void()> f) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stuck.load()) {
        keep_unrun(std::move(f));
        return;
    }
    shared_->jobs.push_back(std::move(f));
    ++shared_->queued;
    shared_->wake.notify_one();
}

bool CallRunner::stuck() const noexcept { return shared_->stuck.load(); }

void CallRunner::serve(std::shared_ptr<Shared> shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->quit || !shared->jobs.empty(); });
        if (shared->jobs.empty()) return;  // quit, with nothing left to run
        std::function<void()> job = std::move(shared->jobs.front());
        shared->jobs.pop_front();
        lock.unlock();
        try {
            job();
        } catch (...) {
            // The call's result stays empty: its caller sees a failure.
        }
        job = nullptr;  // what the call held goes here, on this thread
        lock.lock();
        ++shared->finished;
        shared->done.notify_all();
    }
}

}  // namespace quill
