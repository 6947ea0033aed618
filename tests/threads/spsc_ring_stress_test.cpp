// Two-thread runs of the real ring. Under the thread sanitizer a missing
// release/acquire pair shows up as a data race on the slots; in every build
// a lost, doubled or reordered element fails the sequence check.
#include "engine/spsc_ring.hpp"
#include "support/sanitized.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>

namespace quill {
namespace {

// Waits for the other thread: a short busy spin first (on another core the
// other side is usually a few instructions away), then gives the core up. The
// spin stays short: when both threads share one core every spin is wasted.
class Backoff {
public:
    void wait() {
        if (++spins_ < 32) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();  // leaves the shared cache line to the other core
#endif
            return;
        }
        spins_ = 0;
        std::this_thread::yield();
    }

private:
    int spins_ = 0;
};

constexpr std::uint64_t STRESS_ITEMS = test_support::sized<std::uint64_t>(4'000'000, 250'000);
// A producer stops early once this has passed: on a machine whose other work
// holds the cores the two threads meet less often, so they pass fewer items
// in the time, and each item is still checked.
constexpr auto STRESS_TIME = std::chrono::seconds(20);

// Pushes 0, 1, 2, ... through `tx` until `count` items or STRESS_TIME (checked
// every 1024 items); how many it pushed.
template <class Make, class Producer>
std::uint64_t push_in_order(Producer& tx, std::uint64_t count, Make make) {
    Backoff backoff;
    const auto until = std::chrono::steady_clock::now() + STRESS_TIME;
    std::uint64_t n = 0;
    while (n < count && !(n % 1024 == 0 && n > 0 && std::chrono::steady_clock::now() > until)) {
        auto item = make(n);
        while (!tx.push(std::move(item))) backoff.wait();
        ++n;
    }
    return n;
}

// The producer pushes 0..n-1 and drops its end; the consumer stops only when
// it saw the ring closed and then found it empty, the way the MIDI output
// thread ends. Tiny rings make both sides meet at full and empty constantly.
TEST(SpscRingStress, MillionsOfItemsArriveInOrderThroughATinyRing) {
    for (std::uint64_t cap : {2u, 4u}) {
        SCOPED_TRACE(testing::Message() << "capacity " << cap);
        auto [tx, rx] = SpscRing<std::uint64_t>::create(cap);
        std::uint64_t pushed = 0;
        std::thread producer([tx = std::move(tx), &pushed]() mutable {
            pushed = push_in_order(tx, STRESS_ITEMS, [](std::uint64_t i) { return i; });
        });

        std::uint64_t expected = 0, sum = 0, misordered = 0;
        Backoff backoff;
        for (;;) {
            const bool closed = rx.is_closed();
            bool got_any = false;
            while (auto v = rx.pop()) {
                got_any = true;
                if (*v != expected) ++misordered;
                sum += *v;
                ++expected;
            }
            if (closed) break;
            if (!got_any) backoff.wait();
        }
        producer.join();
        EXPECT_GT(pushed, 0u);
        EXPECT_EQ(misordered, 0u);
        EXPECT_EQ(expected, pushed);
        EXPECT_EQ(sum, pushed * (pushed - 1) / 2);
    }
}

// Heap-owning elements made on one thread and freed on the other.
TEST(SpscRingStress, OwnedElementsCrossThreadsIntact) {
    constexpr std::uint64_t ITEMS = 200'000;
    auto [tx, rx] = SpscRing<std::unique_ptr<int>>::create(4);
    std::uint64_t pushed = 0;
    std::thread producer([tx = std::move(tx), &pushed]() mutable {
        pushed = push_in_order(tx, ITEMS, [](std::uint64_t i) { return std::make_unique<int>(int(i)); });
    });
    std::uint64_t expected = 0, wrong = 0;
    Backoff backoff;
    for (;;) {
        const bool closed = rx.is_closed();
        bool got_any = false;
        while (auto v = rx.pop()) {
            got_any = true;
            if (!*v || std::uint64_t(**v) != expected) ++wrong;
            ++expected;
        }
        if (closed) break;
        if (!got_any) backoff.wait();
    }
    producer.join();
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(expected, pushed);
}

// Counts the elements that were destroyed while still owning their payload.
std::atomic<int> g_freed{0};

struct Counted {
    std::unique_ptr<int> payload;
    explicit Counted(int v) : payload(std::make_unique<int>(v)) {}
    Counted(Counted&&) noexcept = default;
    ~Counted() {
        if (payload) g_freed.fetch_add(1, std::memory_order_relaxed);
    }
};

// The two ends of many rings dropped at about the same moment on two
// threads, the consumer end travelling to the other thread through a ring of
// its own: exactly one of them must free each ring and its queued elements.
TEST(SpscRingStress, EndsDroppedConcurrentlyFreeEachRingOnce) {
    constexpr int RINGS = 5'000;
    constexpr int QUEUED = 3;
    g_freed = 0;
    auto [send_end, take_end] = SpscRing<RingConsumer<Counted>>::create(8);
    std::thread dropper([take_end = std::move(take_end)]() mutable {
        int dropped = 0;
        Backoff backoff;
        while (dropped < RINGS) {
            if (auto end = take_end.pop()) {
                ++dropped;  // `end` goes out of scope here, dropping the consumer
            } else {
                backoff.wait();
            }
        }
    });
    Backoff backoff;
    for (int r = 0; r < RINGS; ++r) {
        auto [tx, rx] = SpscRing<Counted>::create(4);
        for (int i = 0; i < QUEUED; ++i) EXPECT_TRUE(tx.push(Counted(i)));
        while (!send_end.push(std::move(rx))) backoff.wait();
        // tx is dropped here, racing the dropper thread.
    }
    dropper.join();
    EXPECT_EQ(g_freed.load(), RINGS * QUEUED);
}

}  // namespace
}  // namespace quill
