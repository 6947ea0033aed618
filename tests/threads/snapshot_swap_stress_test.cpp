// Snapshots swapped by one thread while another runs the engine: every
// snapshot the engine gives up must come back through the retire ring,
// exactly once, and none may be freed on the audio thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <variant>
#include <vector>

#include "engine/engine_harness.hpp"

namespace quill {
namespace {

using test::Harness;
using test::marker;
using test::snapshot;

TEST(EngineSnapshotSwap, TenThousandSwapsAllComeBackThroughTheRetireRing) {
    constexpr std::uint64_t SWAPS = 10'000;
    constexpr std::uint64_t INITIAL = SWAPS;  // marker of the first snapshot
    Harness h(snapshot(0, INITIAL));
    Engine& engine = h.engine();
    std::atomic<bool> done{false};

    std::thread audio([&] {
        while (!done.load(std::memory_order_acquire)) {
            engine.drain_commands();
            engine.process_block();
        }
        engine.drain_commands();
    });

    std::vector<int> seen(SWAPS + 1, 0);
    auto collect = [&] {
        while (auto e = h.ui().retired.pop()) {
            ASSERT_EQ(retire_tag(*e), RetireTag::Snapshot);
            const auto m = marker(*std::get<std::unique_ptr<PlaySnapshot>>(*e));
            ASSERT_LE(m, SWAPS);
            ++seen[m];
        }
    };
    for (std::uint64_t i = 0; i < SWAPS; ++i) {
        auto s = snapshot(0, i);
        while (!h.send(cmd::RefreshPattern{std::move(s)})) {
            // A full ring dropped the command with its snapshot: build it
            // again once the engine has caught up.
            collect();
            std::this_thread::yield();
            s = snapshot(0, i);
        }
        collect();
    }
    done.store(true, std::memory_order_release);
    audio.join();
    engine.flush_retired();
    collect();

    EXPECT_EQ(load(h.shared().retire_overflows), 0u);
    EXPECT_EQ(marker(*engine.current), SWAPS - 1);
    for (std::uint64_t m = 0; m + 1 < SWAPS; ++m) ASSERT_EQ(seen[m], 1) << m;
    EXPECT_EQ(seen[SWAPS - 1], 0);  // still playing
    EXPECT_EQ(seen[INITIAL], 1);
}

}  // namespace
}  // namespace quill
