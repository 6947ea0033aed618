// Calls with a time limit: results come back in order; a call that does not
// return in time is given up, calls fail at once while it hangs and are
// answered again once it returns; posted work is never waited for; dropping a
// runner does not wait for a call that hangs.
//
// Timing-dependent, with bounds far above what they prove: what must not wait
// (a call while the runner is late, a post, dropping a late runner) must end
// within 10 s; a call given up by a limit of 100 or 200 ms, within 10 s.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "support/gate.hpp"
#include "util/call_runner.hpp"

namespace quill {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test_support::Gate;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Waits (at most 20 s) until `done` holds.
template <class F>
bool eventually(F done) {
    const auto end = Clock::now() + 20s;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(CallRunner, GivesUpOnALateCallAndAnswersAgainWhenItReturns) {
    CallRunner runner;
    auto counter = std::make_shared<int>(0);
    for (int i = 1; i <= 3; ++i) {
        const auto got = runner.call([counter] { return ++*counter; }, 10s);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, i);
    }

    auto gate = std::make_shared<Gate>();
    auto returned = std::make_shared<std::atomic<bool>>(false);
    const auto start = Clock::now();
    EXPECT_FALSE(runner.call([gate, returned] { gate->wait(); returned->store(true); return 1; }, 200ms));
    EXPECT_LT(seconds_since(start), 10.0);
    EXPECT_TRUE(runner.late());

    // While it hangs, calls fail at once without running.
    auto ran = std::make_shared<bool>(false);
    const auto later = Clock::now();
    EXPECT_FALSE(runner.call([ran] { return *ran = true; }, 10s));
    EXPECT_LT(seconds_since(later), 10.0);

    // Once it returns the runner answers again, and the late call's result
    // was dropped where it ran.
    gate->release();
    ASSERT_TRUE(eventually([&] { return !runner.late(); }));
    EXPECT_TRUE(returned->load());
    const auto again = runner.call([counter] { return ++*counter; }, 10s);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, 4);
    EXPECT_FALSE(*ran);
}

// A call queued behind work that runs long is given up before it begins: it
// never runs, and the runner is late until that work ends.
TEST(CallRunner, ACallGivenUpBeforeItBeginsNeverRuns) {
    CallRunner runner;
    auto gate = std::make_shared<Gate>();
    runner.post([gate] { gate->wait(); });
    auto ran = std::make_shared<std::atomic<bool>>(false);
    EXPECT_FALSE(runner.call([ran] { return ran->exchange(true); }, 100ms));
    EXPECT_TRUE(runner.late());
    gate->release();
    ASSERT_TRUE(eventually([&] { return !runner.late(); }));
    EXPECT_TRUE(runner.call([] { return true; }, 10s));
    EXPECT_FALSE(ran->load());
}

// Posted work runs in order without its poster waiting; on the runner's own
// thread calls and posted work run at once (work beside a caller makes calls).
TEST(CallRunner, PostedWorkRunsInOrderAndCallsInsideItRunAtOnce) {
    auto runner = std::make_shared<CallRunner>();
    auto gate = std::make_shared<Gate>();
    auto order = std::make_shared<std::vector<int>>();
    const auto start = Clock::now();
    runner->post([gate] { gate->wait(); });
    runner->post([order, weak = std::weak_ptr<CallRunner>(runner)] {
        auto self = weak.lock();
        ASSERT_TRUE(self);
        EXPECT_TRUE(self->on_own_thread());
        const auto inner = self->call([order] { order->push_back(1); return 1; }, 1ms);
        EXPECT_TRUE(inner);
        self->post([order] { order->push_back(2); });
        order->push_back(3);
    });
    EXPECT_LT(seconds_since(start), 10.0);
    EXPECT_FALSE(runner->on_own_thread());
    gate->release();
    ASSERT_TRUE(runner->call([] { return true; }, 10s));
    EXPECT_EQ(*order, (std::vector<int>{1, 2, 3}));
}

TEST(CallRunner, DroppingALateRunnerLeavesItsThreadBehind) {
    auto gate = std::make_shared<Gate>();
    const std::uint64_t abandoned_before = abandoned_call_threads();
    {
        auto runner = std::make_unique<CallRunner>();
        EXPECT_FALSE(runner->call([gate] { gate->wait(); return 1; }, 100ms));
        const auto dropping = Clock::now();
        runner.reset();
        EXPECT_LT(seconds_since(dropping), 10.0);
    }
    EXPECT_EQ(abandoned_call_threads(), abandoned_before + 1);
    gate->release();
}

}  // namespace
}  // namespace quill
