// Calls with a time limit: results come back in order; a call that does not
// return in time is given up, the runner fails every later call at once, and
// dropping it does not wait for the call that hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "support/gate.hpp"
#include "util/call_runner.hpp"

namespace quill {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test_support::Gate;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

TEST(CallRunner, AnswersInOrderAndGivesUpOnACallThatHangs) {
    auto gate = std::make_shared<Gate>();
    const std::uint64_t abandoned_before = abandoned_call_threads();
    {
        auto owned = std::make_unique<CallRunner>();
        CallRunner& runner = *owned;
        int order = 0;
        auto counter = std::make_shared<int>(0);
        for (int i = 1; i <= 3; ++i) {
            const auto got = runner.call([counter] { return ++*counter; }, 10s);
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, ++order);
        }

        const auto start = Clock::now();
        const auto hung = runner.call([gate] { gate->wait(); return 1; }, 200ms);
        EXPECT_FALSE(hung);
        EXPECT_LT(seconds_since(start), 5.0);
        EXPECT_TRUE(runner.stuck());

        // Later calls fail at once, without running.
        auto ran = std::make_shared<bool>(false);
        const auto later = Clock::now();
        EXPECT_FALSE(runner.call([ran] { return *ran = true; }, 10s));
        EXPECT_FALSE(runner.run([ran] { *ran = true; }, 10s));
        EXPECT_LT(seconds_since(later), 1.0);
        EXPECT_FALSE(*ran);

        // Dropping it leaves the thread inside the call behind.
        const auto dropping = Clock::now();
        owned.reset();
        EXPECT_LT(seconds_since(dropping), 1.0);
    }
    gate->release();
    EXPECT_EQ(abandoned_call_threads(), abandoned_before + 1);
}

}  // namespace
}  // namespace quill
