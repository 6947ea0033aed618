// Work posted beside the user-interface thread while that thread polls for
// the finishes and takes them over, and work whose owner goes while it runs.
#include "util/work_beside.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/no_new_threads.hpp"
#include "util/newest_job.hpp"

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

// No thread for the work (the system has none left, or no memory for its
// stack): each form of work beside the interface ends the piece unrun, with
// its poster's failure made of the thread library's error, as when the work
// throws; the owner goes on, and its next piece, with a thread, runs.
TEST(WorkBeside, WorkWithoutAThreadFailsAsWorkThatThrows) {
    const std::string no_thread = "Resource temporarily unavailable";
    WorkBeside<Finish> pieces;
    NewestJob<std::string> newest;
    WorkBeside<void> plain;
    auto ran = std::make_shared<std::atomic<int>>(0);
    const auto piece = [ran]() -> Finish {
        ++*ran;
        return [](std::vector<int>& out) { out.push_back(1); };
    };
    const auto piece_failed = [no_thread](const std::string& error) -> Finish {
        return [told = error == no_thread ? -1 : -2](std::vector<int>& out) { out.push_back(told); };
    };
    const auto value = [ran] {
        ++*ran;
        return std::string("done");
    };
    const auto value_failed = [](const std::string& error) { return "failed: " + error; };
    const auto apply = [&] {
        std::vector<int> applied;
        for (Finish& f : pieces.take_done())
            if (f) f(applied);
        return applied;
    };
    const auto newest_result = [&] {
        std::optional<std::string> out;
        for (int i = 0; i < 3000 && !(out = newest.take()); ++i) std::this_thread::sleep_for(1ms);
        return out;
    };
    {
        const test_support::NoNewThreads none;
        ASSERT_TRUE(none.ok());
        pieces.post(piece, piece_failed);
        EXPECT_TRUE(pieces.busy()) << "until its finish is taken";
        EXPECT_TRUE(pieces.wait_idle(0ms));
        newest.start(value, value_failed);
        plain.post([ran] { ++*ran; });
        EXPECT_FALSE(plain.busy()) << "ended unrun";
    }
    EXPECT_EQ(apply(), std::vector<int>{-1});
    EXPECT_FALSE(pieces.busy());
    EXPECT_EQ(newest_result(), "failed: " + no_thread);
    EXPECT_EQ(ran->load(), 0);

    pieces.post(piece, piece_failed);
    newest.start(value, value_failed);
    plain.post([ran] { ++*ran; });
    ASSERT_TRUE(pieces.wait_idle(30s));
    ASSERT_TRUE(plain.wait_idle(30s));
    EXPECT_EQ(apply(), std::vector<int>{1});
    EXPECT_EQ(newest_result(), "done");
    EXPECT_EQ(ran->load(), 3);
}

}  // namespace
}  // namespace quill
