// Work posted beside the user-interface thread while that thread polls for
// the finishes and takes them over, and work whose owner goes while it runs.
#include "util/work_beside.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quill {
namespace {

using namespace std::chrono_literals;
using Finish = std::function<void(std::vector<int>&)>;

// Each piece fills a buffer of its own on the worker and hands it over; the
// polling thread takes the finishes as they come and applies them in order.
// A piece that throws is finished by its failure, made from the error's text,
// in its place.
TEST(WorkBeside, FinishesComeInTheOrderPostedWhilePolled) {
    WorkBeside<Finish> work;
    std::vector<int> applied;
    constexpr int PIECES = 200;
    for (int i = 0; i < PIECES; ++i) {
        work.post(
            [i]() -> Finish {
                auto data = std::make_shared<std::vector<int>>(1000, i);
                if (i % 17 == 0) throw std::runtime_error("a piece that fails");
                if (i % 19 == 0) throw std::bad_alloc();
                return [i, data](std::vector<int>& out) {
                    if ((*data)[999] == i) out.push_back(i);
                };
            },
            [i](const std::string& error) -> Finish {
                const int told = error == "a piece that fails" ? -i : error == "out of memory" ? -1000 - i : 0;
                return [told](std::vector<int>& out) { out.push_back(told); };
            });
        if (i % 10 == 0) {
            for (Finish& f : work.take_done())
                if (f) f(applied);
        }
    }
    ASSERT_TRUE(work.wait_idle(30s));
    for (Finish& f : work.take_done())
        if (f) f(applied);
    EXPECT_FALSE(work.busy());
    std::vector<int> expected;
    for (int i = 0; i < PIECES; ++i)
        expected.push_back(i % 17 == 0 ? -i : i % 19 == 0 ? -1000 - i : i);
    EXPECT_EQ(applied, expected);
}

// Dropped while a piece runs: the piece ends on its own with what it owns.
TEST(WorkBeside, OwnerGoesWhileAPieceRuns) {
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        WorkBeside<Finish> work;
        work.post(
            [started, ended]() -> Finish {
                started->store(true);
                std::this_thread::sleep_for(50ms);
                ended->store(true);
                return [](std::vector<int>& out) { out.push_back(1); };
            },
            [](const std::string&) -> Finish { return {}; });
        work.post([]() -> Finish { return {}; }, [](const std::string&) -> Finish { return {}; });  // dropped unrun
        for (int i = 0; i < 3000 && !started->load(); ++i) std::this_thread::sleep_for(1ms);
        EXPECT_TRUE(work.busy());
    }
    for (int i = 0; i < 3000 && !ended->load(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(ended->load());
}

}  // namespace
}  // namespace quill
