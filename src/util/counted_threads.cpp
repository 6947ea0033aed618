/*
 * Keeps one process-wide number of live tokens behind a mutex; creating a token raises it, and
 * destroying one that still counts lowers it and wakes waiters.
 */
#include "util/counted_threads.hpp"

#include <condition_variable>
#include <mutex>

namespace quill {

namespace {

struct Count {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t running = 0;
};

// Never destroyed: a thread left running may end during the process's exit.
Count& count() {
    static Count* const c = new Count;
    return *c;
}

}  // namespace

CountedThread::CountedThread() {
    Count& c = count();
    std::lock_guard lock(c.mutex);
    ++c.running;
}

// The source stops counting, so a token moved into a thread's callable is still subtracted once,
// not twice.
CountedThread::CountedThread(CountedThread&& other) noexcept : counted_(other.counted_) { other.counted_ = false; }

CountedThread::~CountedThread() {
    if (!counted_) return;
    Count& c = count();
    std::lock_guard lock(c.mutex);
    --c.running;
    c.changed.notify_all();
}

std::uint64_t counted_threads_running() noexcept {
    Count& c = count();
    std::lock_guard lock(c.mutex);
    return c.running;
}

std::uint64_t counted_threads_after(std::chrono::milliseconds bound) {
    Count& c = count();
    std::unique_lock lock(c.mutex);
    // The wait's result can be ignored: the lock is held again here, so the number returned is
    // current, 0 or those left at the bound.
    c.changed.wait_for(lock, bound, [&] { return c.running == 0; });
    return c.running;
}

}  // namespace quill
