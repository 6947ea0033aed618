// What a JACK client of the program learns of its own cycles on the run's
// server (dummy driver, 256 frames at 48 kHz, no realtime):
// - a cycle whose work holds it half a second counts every cycle of the
//   server it missed meanwhile, not one for the whole stretch;
// - a client whose cycles stop is stuck (stuck()) only for a cause of its
//   own, a wait on another client's signal that the memory map shows: one
//   held by a peer upstream that hangs is in a stall, and runs again with
//   the peer; one that runs is never stuck.
// Timing-dependent: the held cycle's count has a lower bound only, a quarter
// of the cycles that half a second holds (a loaded machine makes more cycles
// late; a server it starves runs fewer in that time), far above the one the
// whole stretch counted before; stuck() must not be true before the limit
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

// The memory map of a process whose JACK library maps the signal of a
// client that is not the one asked about.
std::string map_with_another_clients_signal() {
    return "7f0000000000-7f0000001000 rw-s 00000000 00:19 42 /dev/shm/jack_sem.0_quill_a-client-that-left\n";
}

TEST_F(JackClientCycles, OnlyAClientWaitingOnAnotherClientsSignalIsStuckNotOneAPeerUpstreamHolds) {
    HeldCycle upstream, downstream, running;
    auto peer = open_active("quill-upstream-", upstream);
    auto ours = open_active("quill-downstream-", downstream);
    auto other = open_active("quill-running-", running);
    ASSERT_TRUE(peer && ours && other);
    jack_port_t* out = jack_port_register(peer->get(), "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_port_t* in = jack_port_register(ours->get(), "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ASSERT_TRUE(out && in);
    ASSERT_EQ(jack_connect(peer->get(), jack_port_name(out), jack_port_name(in)), 0);
    ASSERT_TRUE(test_support::poll_until(Steady::now() + 20s, [&] { return jack_port_connected(in) > 0; }));
    const int before = downstream.ran.load();
    ASSERT_TRUE(test_support::poll_until(Steady::now() + 20s, [&] { return downstream.ran.load() > before + 10; }));

    // The peer upstream hangs in its cycle: ours waits for it.
    upstream.hold = true;
    const auto held_from = Steady::now();
    std::optional<double> peer_stuck;
    bool ours_stuck = false, other_stuck = false;
    int ours_ran_in_hold = -1;
    test_support::poll_until(held_from + JACK_CLIENT_STUCK_LIMIT + 60s, [&] {
        const auto now = Steady::now();
        if (ours_ran_in_hold < 0 && now - held_from > 1s) ours_ran_in_hold = downstream.ran.load();
        ours_stuck = ours_stuck || ours->stuck(now);
        other_stuck = other_stuck || other->stuck(now);
        if (peer->stuck(now, &map_with_another_clients_signal)) peer_stuck = std::chrono::duration<double>(now - held_from).count();
        return peer_stuck.has_value();
    });
    const int ours_ran_after_hold = downstream.ran.load();
    upstream.hold = false;
    ASSERT_TRUE(peer_stuck) << "a client waiting on another client's signal was never taken as stuck";
    EXPECT_GE(*peer_stuck, std::chrono::duration<double>(JACK_CLIENT_STUCK_LIMIT).count());
    EXPECT_EQ(ours_ran_after_hold, ours_ran_in_hold) << "the client downstream ran while the peer hung";
    EXPECT_FALSE(ours_stuck) << "a client held by a peer upstream was taken as stuck";
    EXPECT_FALSE(other_stuck);
    EXPECT_GT(running.ran.load(), 100) << "the server ran the other client";
    // Ours runs again with the peer, as it was.
    EXPECT_TRUE(test_support::poll_until(Steady::now() + 20s, [&] { return downstream.ran.load() > ours_ran_after_hold + 10; }));
    EXPECT_GT(jack_port_connected(in), 0);
}

}  // namespace
}  // namespace quill
