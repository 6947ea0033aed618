// A device library that cancels its process thread asynchronously while the
// engine's noexcept code runs must not end the program: the cancel waits
// until the engine is done, then the thread unwinds.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "audio/cancel_hold.hpp"

namespace quill {
namespace {

std::atomic<bool> engine_running{false};
std::atomic<bool> engine_may_finish{false};
std::atomic<bool> engine_finished{false};
std::atomic<bool> went_on{false};

// A call the compiler cannot see through, so that the noexcept function below
// gets the unwinding table that ends the program when unwound.
__attribute__((noinline)) void mix_one(int frame) {
    if (frame == -1) throw frame;
}

// Stands for the engine's render: noexcept, busy until told to finish.
void render_until_released() noexcept {
    engine_running.store(true);
    for (int frame = 0; !engine_may_finish.load(); frame = (frame + 1) & 0xffff) mix_one(frame);
    engine_finished.store(true);
}

void* process_thread(void*) {
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
    run_without_cancellation([] { render_until_released(); });
    // Not reached once a cancel came: it acts when the state is restored.
    went_on.store(true);
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return nullptr;
}

TEST(CancelHold, AnAsynchronousCancelWaitsForTheEngineAndThenEndsTheThread) {
    pthread_t thread{};
    ASSERT_EQ(pthread_create(&thread, nullptr, &process_thread, nullptr), 0);
    while (!engine_running.load()) std::this_thread::yield();
    ASSERT_EQ(pthread_cancel(thread), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(engine_finished.load());
    engine_may_finish.store(true);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    EXPECT_TRUE(engine_finished.load());
    EXPECT_FALSE(went_on.load());
}

}  // namespace
}  // namespace quill
