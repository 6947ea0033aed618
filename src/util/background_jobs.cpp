#include "util/background_jobs.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "util/counted_threads.hpp"
#include "util/out_of_memory.hpp"

namespace quill {

struct BackgroundJobs::State {
    std::mutex mutex;
    std::condition_variable wake;  // a job came, or the owner goes
    std::condition_variable done;  // the thread ended
    std::deque<Job> jobs;
    bool started = false;          // the thread was started
    bool ended = false;            // the thread returned
    std::atomic<bool> stopping{false};
};

namespace {

void run_jobs(const std::shared_ptr<BackgroundJobs::State>& state);

}  // namespace

BackgroundJobs::BackgroundJobs(std::chrono::milliseconds stop_wait)
    : state_(std::make_shared<State>()), stop_wait_(stop_wait) {}

BackgroundJobs::~BackgroundJobs() {
    std::unique_lock lock(state_->mutex);
    state_->jobs.clear();
    state_->stopping.store(true);
    state_->wake.notify_all();
    if (!state_->started) return;
    // A job running on past the wait keeps the state alive; the thread is
    // detached and counted until it ends.
    (void)state_->done.wait_for(lock, stop_wait_, [&] { return state_->ended; });
}

Status BackgroundJobs::start() {
    std::lock_guard lock(state_->mutex);
    if (state_->started) return {};
    try {
        std::thread([state = state_, counted = CountedThread()] { run_jobs(state); }).detach();
    } catch (...) {
        return Error{caught_error_text()};
    }
    state_->started = true;
    return {};
}

void BackgroundJobs::post(Job job) {
    std::lock_guard lock(state_->mutex);
    state_->jobs.push_back(std::move(job));
    state_->wake.notify_one();
}

namespace {

void run_jobs(const std::shared_ptr<BackgroundJobs::State>& state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping.load() || !state->jobs.empty(); });
        if (state->stopping.load()) break;
        BackgroundJobs::Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        lock.unlock();
        try {
            job(state->stopping);
        } catch (...) {
        }
        job = nullptr;  // what the job owned goes here, on this thread
        lock.lock();
    }
    state->ended = true;
    state->done.notify_all();
}

}  // namespace

}  // namespace quill
