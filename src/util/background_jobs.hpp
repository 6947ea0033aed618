// One thread beside the user interface that runs the jobs posted to it,
// oldest first. A job owns everything it touches (the thread may outlive its
// owner, see below) and is told through `stopping` when its owner goes.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "util/time_limits.hpp"

namespace quill {

class BackgroundJobs {
public:
    using Job = std::function<void(const std::atomic<bool>& stopping)>;

    // `join_limit`: how long the destructor waits for a running job.
    explicit BackgroundJobs(std::chrono::milliseconds join_limit = JOB_STOP_WAIT);
    // Drops the jobs still waiting, tells the running one to stop and waits
    // for it at most `join_limit`; a job that runs on after that is left to
    // finish alone (it owns what it touches) and the program may end under it.
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    // Queues a job; the thread starts with the first one. A job that throws
    // ends quietly.
    // Thread: the owner's
    void post(Job job);

    // True when no job waits or runs.
    bool idle() const;

    struct State;  // shared with the thread, which may outlive the owner

private:
    std::shared_ptr<State> state_;
    std::chrono::milliseconds join_limit_;
};

}  // namespace quill
