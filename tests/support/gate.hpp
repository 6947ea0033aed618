// A gate that holds whoever waits on it until the test opens it: a call that
// never returns, for as long as the test wants.
#pragma once

#include <condition_variable>
#include <mutex>

namespace quill::test_support {

struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;

    void wait() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return open; });
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
};

}  // namespace quill::test_support
