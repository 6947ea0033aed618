// What a JACK client of the program learns of its own cycles on the run's
// server (dummy driver, 256 frames at 48 kHz, no realtime):
// - a cycle whose work holds it half a second counts every cycle of the
//   server it missed meanwhile, not one for the whole stretch;
// - a client whose cycle never ends is left out by its server, which runs
//   its other clients on: left_out() says so once that has lasted
//   JACK_CLIENT_LEFT_OUT_LIMIT, and never for a client that runs.
// Timing-dependent: the held cycle's count has a lower bound only, a quarter
// of the cycles that half a second holds (a loaded machine makes more cycles
// late; a server it starves runs fewer in that time), far above the one the
// whole stretch counted before; left_out() must not be true before the limit
// (the client's first cycle is seen at once) and must be within 60 s after it
// (a server the machine starves moves its frame time on more slowly).
// Needs the run's JACK server, like the other tests of this program.
#include <jack/jack.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include "audio/jack_client.hpp"
#include "support/poll.hpp"
#include "util/time_limits.hpp"

namespace quill {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// A cycle that holds its work while `hold` is set (at most a minute), then
// runs as any other.
struct HeldCycle final : JackCycle {
    void process(jack_nframes_t) noexcept override {
        ran.fetch_add(1);
        for (int i = 0; i < 6000 && hold.load(); ++i) ::usleep(10'000);
    }
    std::atomic<bool> hold{false};
    std::atomic<int> ran{0};
};

class JackClientCycles : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        if (!std::getenv("JACK_DEFAULT_SERVER")) {
            if (std::getenv("QUILL_REQUIRE_JACK")) FAIL() << "no JACK server answers";
            GTEST_SKIP() << "no JACK server (set JACK_DEFAULT_SERVER)";
        }
    }

    std::unique_ptr<JackClient> open_active(const char* name, HeldCycle& cycle, bool count_late = false) {
        auto opened = JackClient::open(name + std::to_string(::getpid()), cycle, count_late);
        if (!opened) {
            ADD_FAILURE() << "the client did not open: " << opened.error();
            return nullptr;
        }
        if (Status s = (*opened)->activate(); !s) {
            ADD_FAILURE() << "the client did not start: " << s.error();
            return nullptr;
        }
        return std::move(*opened);
    }
};

TEST_F(JackClientCycles, ACycleHeldForHalfASecondCountsEveryCycleItMissed) {
    HeldCycle cycle;
    auto client = open_active("quill-late-", cycle, true);
    ASSERT_TRUE(client);
    ASSERT_TRUE(test_support::poll_until(Steady::now() + 20s, [&] { return cycle.ran.load() > 10; }));
    const std::uint64_t before = client->late_cycles();
    const double period = double(jack_get_buffer_size(client->get())) / double(jack_get_sample_rate(client->get()));
    cycle.hold = true;
    std::this_thread::sleep_for(500ms);
    const int ran = cycle.ran.load();
    cycle.hold = false;
    ASSERT_TRUE(test_support::poll_until(Steady::now() + 20s, [&] { return cycle.ran.load() > ran + 10; }));
    const std::uint64_t counted = client->late_cycles() - before;
    EXPECT_GE(double(counted), 0.25 * 0.5 / period) << "a period of " << period << " s";
}

TEST_F(JackClientCycles, AClientWhoseCycleNeverEndsIsLeftOutWhileItsServerRunsOthers) {
    HeldCycle stuck, running;
    auto left = open_active("quill-stuck-", stuck);
    auto other = open_active("quill-running-", running);
    ASSERT_TRUE(left && other);
    stuck.hold = true;
    ASSERT_TRUE(test_support::poll_until(Steady::now() + 20s, [&] { return stuck.ran.load() > 0; }));
    const auto held_from = Steady::now();
    std::optional<double> seen;
    bool other_left_out = false;
    test_support::poll_until(held_from + JACK_CLIENT_LEFT_OUT_LIMIT + 60s, [&] {
        other_left_out = other_left_out || other->left_out(Steady::now());
        if (left->left_out(Steady::now())) seen = std::chrono::duration<double>(Steady::now() - held_from).count();
        return seen.has_value();
    });
    stuck.hold = false;
    ASSERT_TRUE(seen) << "never left out";
    EXPECT_GE(*seen, std::chrono::duration<double>(JACK_CLIENT_LEFT_OUT_LIMIT).count());
    EXPECT_FALSE(other_left_out);
    EXPECT_GT(running.ran.load(), 100) << "the server ran the other client";
}

}  // namespace
}  // namespace quill
