// The thread under WorkBeside (util/work_beside.hpp): one thread beside the
// user interface that runs the jobs posted to it, oldest first. Callers use
// WorkBeside or its newest-wins form NewestJob, never this directly.
//
// A job owns everything it touches (the thread may outlive its owner, see
// below) and is told through `stopping` when its owner goes. The thread is
// counted while it runs (util/counted_threads.hpp).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "util/result.hpp"
#include "util/time_limits.hpp"

namespace quill {

class BackgroundJobs {
public:
    using Job = std::function<void(const std::atomic<bool>& stopping)>;

    // `stop_wait`: how long the destructor waits for a running job.
    explicit BackgroundJobs(std::chrono::milliseconds stop_wait = JOB_STOP_WAIT);
    // Drops the jobs still waiting, tells the running one to stop and waits
    // for it at most `stop_wait`; a job that runs on after that is left to
    // finish alone (it owns what it touches) and the program may end under it.
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    // Starts the thread unless it runs. When no thread can be had (the
    // system has none left, or no memory for its stack), the error's text
    // (util/out_of_memory.hpp, caught_error_text); a later start tries again.
    // Thread: the owner's
    Status start();

    // Queues a job, which the thread runs once started. A job that throws
    // ends quietly.
    // Thread: the owner's
    void post(Job job);

    // From now on the destructor does not wait for the running job (one that
    // cannot stop and is no longer wanted).
    // Thread: the owner's
    void leave_running() noexcept { stop_wait_ = std::chrono::milliseconds(0); }

    struct State;  // shared with the thread, which may outlive the owner

private:
    std::shared_ptr<State> state_;
    std::chrono::milliseconds stop_wait_;
};

}  // namespace quill
