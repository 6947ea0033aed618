// The order of JACK client openings and closings in the process: a client
// whose server went away is closed only while no opening began since; an
// opening waits for a closing under way; an opening after a server went away
// waits for every client opened before to learn it.
//
// Timing-dependent, with bounds far above what they prove: what must wait is
// looked at 200 ms into its wait, which lasts JACK_CLIENT_CLOSE_WAIT (5 s); what
// must go on must do so within 10 s.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "support/poll.hpp"
#include "audio/jack_openings.hpp"

namespace quill {
namespace {

using namespace std::chrono_literals;

// Whether `done` comes true within 10 s.
template <class F>
bool within_ten_seconds(F done) {
    return test_support::poll_until(std::chrono::steady_clock::now() + 10s, done);
}

TEST(JackOpenings, AGoneClientIsClosedOnlyWhileNoOpeningBeganSince) {
    int closed = 0;
    const auto close = [&] { ++closed; };
    EXPECT_TRUE(close_gone_jack_client(jack_openings_begun(), close));
    const std::uint64_t seen = jack_openings_begun();
    { const JackOpening opening; }
    EXPECT_FALSE(close_gone_jack_client(seen, close)) << "an opening since may have freed it";
    {
        const JackOpening opening;
        EXPECT_EQ(jack_openings_begun(), GONE_NEVER_CLOSED) << "an opening under way may free it later";
        EXPECT_FALSE(close_gone_jack_client(jack_openings_begun(), close));
    }
    { const JackOpening other_system(false); }
    EXPECT_TRUE(close_gone_jack_client(jack_openings_begun(), close)) << "a call on another system opens no JACK client";
    EXPECT_EQ(closed, 2);
}

TEST(JackOpenings, AnOpeningWaitsForAClosingUnderWay) {
    std::atomic<bool> opened{false};
    std::thread opener;
    bool opened_while_closing = true;
    ASSERT_TRUE(close_gone_jack_client(jack_openings_begun(), [&] {
        opener = std::thread([&] {
            const JackOpening opening;
            opened = true;
        });
        std::this_thread::sleep_for(200ms);
        opened_while_closing = opened.load();
    }));
    EXPECT_FALSE(opened_while_closing);
    EXPECT_TRUE(within_ten_seconds([&] { return opened.load(); }));
    opener.join();
}

TEST(JackOpenings, AnOpeningAfterAServerWentAwayWaitsForEveryClientOfItToLearnIt) {
    std::optional<JackGoneNotice> slow_to_learn;
    slow_to_learn.emplace();
    { const JackOpening opening; }  // nothing went away: no wait

    JackGoneNotice quick_to_learn;
    quick_to_learn.learnt();  // another client of the process learnt it
    const JackGoneNotice opened_since;  // a client of the next server: nothing to learn
    std::atomic<bool> opened{false};
    std::thread opener([&] {
        const JackOpening opening;
        opened = true;
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(opened.load()) << "opened while a client of the gone server did not know it yet";
    slow_to_learn->learnt();
    EXPECT_TRUE(within_ten_seconds([&] { return opened.load(); }));
    opener.join();
    slow_to_learn.reset();
}

}  // namespace
}  // namespace quill
