#include "util/call_runner.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "util/counted_threads.hpp"

namespace quill {

struct CallRunner::Shared {
    struct Job {
        std::uint64_t ticket = 0;
        std::function<void()> work;
    };

    std::mutex mutex;
    std::condition_variable wake;  // the thread: work is queued, or quit
    std::condition_variable done;  // callers: a piece of work ended
    std::deque<Job> jobs;
    std::uint64_t issued = 0;      // tickets handed out, in order
    std::uint64_t started = 0;     // the ticket of the piece running or last run
    std::uint64_t done_through = 0;  // every piece up to this ticket has ended (or was given up unrun)
    std::uint64_t late_until = 0;  // late while done_through is below it
    Clock::time_point started_at{};  // when the piece running now began
    bool quit = false;
    std::atomic<std::thread::id> thread_id{};

    bool late() const { return done_through < late_until; }
    bool idle() const { return jobs.empty() && started <= done_through; }
    // A piece has run longer than closing waits: waiting cannot help.
    bool hanging() const {
        return started > done_through && Clock::now() - started_at > CALL_RUNNER_CLOSING_LIMIT;
    }
};

CallRunner::CallRunner() : shared_(std::make_shared<Shared>()) {
    thread_ = std::thread([shared = shared_, counted = CountedThread()] { serve(shared); });
    shared_->thread_id.store(thread_.get_id());
}

CallRunner::~CallRunner() {
    if (on_own_thread()) {
        // Dropped by its own last piece of work: the thread ends after it.
        {
            std::lock_guard lock(shared_->mutex);
            shared_->quit = true;
        }
        thread_.detach();
        return;
    }
    bool idle = false;
    {
        std::unique_lock lock(shared_->mutex);
        shared_->quit = true;
        shared_->wake.notify_one();
        if (!shared_->late() && !shared_->hanging())
            idle = shared_->done.wait_for(lock, CALL_RUNNER_CLOSING_LIMIT, [&] { return shared_->idle(); });
    }
    if (idle) {
        thread_.join();  // nothing left to run: the thread is at its end
    } else {
        thread_.detach();
    }
}

bool CallRunner::on_own_thread() const noexcept { return shared_->thread_id.load() == std::this_thread::get_id(); }

bool CallRunner::late() const noexcept {
    std::lock_guard lock(shared_->mutex);
    return shared_->late();
}

bool CallRunner::run(std::function<void()> f, std::chrono::milliseconds limit) {
    if (on_own_thread()) {
        f();
        return true;
    }
    std::function<void()> unrun;  // dropped after the lock is given back
    {
        std::unique_lock lock(shared_->mutex);
        if (shared_->late()) {
            unrun = std::move(f);
        } else {
            const std::uint64_t ticket = ++shared_->issued;
            shared_->jobs.push_back({ticket, std::move(f)});
            shared_->wake.notify_one();
            if (shared_->done.wait_for(lock, limit, [&] { return shared_->done_through >= ticket; })) return true;
            // Given up. Not begun: it never runs. Running: it ends on its own.
            const auto queued = std::find_if(shared_->jobs.begin(), shared_->jobs.end(),
                                             [&](const Shared::Job& j) { return j.ticket == ticket; });
            if (queued != shared_->jobs.end()) {
                unrun = std::move(queued->work);
                shared_->jobs.erase(queued);
            }
            // Late until the piece the runner is busy with ends (when it is
            // only slow to wake, that is at once).
            if (shared_->started > shared_->done_through)
                shared_->late_until = std::max(shared_->late_until, shared_->started);
        }
    }
    return false;
}

void CallRunner::post(std::function<void()> f) {
    if (on_own_thread()) {
        f();
        return;
    }
    std::lock_guard lock(shared_->mutex);
    shared_->jobs.push_back({++shared_->issued, std::move(f)});
    shared_->wake.notify_one();
}

void CallRunner::serve(std::shared_ptr<Shared> shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->quit || !shared->jobs.empty(); });
        if (shared->jobs.empty()) return;  // quit, with nothing left to run
        Shared::Job job = std::move(shared->jobs.front());
        shared->jobs.pop_front();
        shared->started = job.ticket;
        shared->started_at = Clock::now();
        lock.unlock();
        try {
            job.work();
        } catch (...) {
            // A call's result stays empty: its caller sees a failure.
        }
        job.work = nullptr;  // what the work held goes here, on this thread
        lock.lock();
        shared->done_through = std::max(shared->done_through, job.ticket);
        shared->done.notify_all();
    }
}

}  // namespace quill
