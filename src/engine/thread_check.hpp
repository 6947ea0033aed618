// Debug-build check that a thread-confined object is used from one thread.
//
// The first call of check() takes the calling thread as the owner; later calls
// from any other thread fail an assertion. Release builds keep nothing.
#pragma once

#include <atomic>
#include <cassert>
#include <thread>

namespace quill {

class ThreadCheck {
public:
    // Thread: any (lock-free)
    void check() noexcept {
#ifndef NDEBUG
        const auto me = std::this_thread::get_id();
        std::thread::id expected{};
        if (!owner_.compare_exchange_strong(expected, me, std::memory_order_relaxed))
            assert(expected == me && "called from a second thread");
#endif
    }

private:
#ifndef NDEBUG
    std::atomic<std::thread::id> owner_{};
#endif
};

}  // namespace quill
