// Waiting in a test for something another thread or process makes true.
#pragma once

#include <chrono>
#include <thread>

namespace quill::test_support {

// Polls `done` every 20 ms until `deadline`; whether it came true.
template <class F>
bool poll_until(std::chrono::steady_clock::time_point deadline, F done) {
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace quill::test_support
