// The hand-overs beside the user-interface thread: recording pages mapped by
// a background job while the engine writes into them, previews decoded on the
// jobs' thread and taken over by the newest request only, and an owner that
// goes while a job runs.
#include "engine/record_buffer.hpp"
#include "ui/controller/record_pages.hpp"
#include "support/sanitized.hpp"
#include "util/counted_threads.hpp"
#include "util/newest_job.hpp"
#include "util/work_beside.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quill {
namespace {

using namespace std::chrono_literals;

TEST(BackgroundHandover, TheEngineWritesWhileTheJobMapsThePages) {
    constexpr std::uint32_t rate = 48000;
    static constexpr std::size_t block = 24;
    const std::size_t frames = test_support::sized<std::size_t>(30, 8) * rate;
    WorkBeside<void> jobs;
    auto buffer = std::make_unique<RecordBuffer>();
    buffer->left = RecordChannel(std::size_t{rate} * 66);
    buffer->right = RecordChannel(std::size_t{rate} * 66);
    buffer->rate = rate;
    buffer->length = frames;
    map_record_pages(*buffer, jobs);

    // The engine's side, as its record block does it: blocks copied in order.
    std::thread engine([&rec = *buffer, frames] {
        std::vector<float> l(block), r(block);
        while (rec.written < frames) {
            const std::size_t n = std::min(block, frames - rec.written);
            for (std::size_t i = 0; i < n; ++i) {
                l[i] = static_cast<float>(rec.written + i);
                r[i] = -l[i];
            }
            std::copy_n(l.begin(), n, rec.left.begin() + rec.written);
            std::copy_n(r.begin(), n, rec.right.begin() + rec.written);
            rec.written += n;
        }
    });
    engine.join();
    EXPECT_TRUE(jobs.wait_idle(60s));
    for (std::size_t i = 0; i < frames; ++i) {
        ASSERT_EQ(buffer->left[i], static_cast<float>(i)) << i;
        ASSERT_EQ(buffer->right[i], -static_cast<float>(i)) << i;
    }
    EXPECT_EQ(buffer->left[frames], 0.0f);
    EXPECT_EQ(buffer->right[buffer->right.size() - 1], 0.0f);

    // A buffer freed while its job waits: the job lets it go.
    auto gone = std::make_unique<RecordBuffer>();
    gone->left = RecordChannel(std::size_t{rate} * 66);
    gone->right = RecordChannel(std::size_t{rate} * 66);
    gone->rate = rate;
    jobs.post([](const std::atomic<bool>&) { std::this_thread::sleep_for(20ms); });
    map_record_pages(*gone, jobs);
    gone.reset();
    EXPECT_TRUE(jobs.wait_idle(60s));
}

// What a request that throws gives here: no value.
std::shared_ptr<const int> no_value(const std::string&) { return nullptr; }

TEST(BackgroundHandover, OnlyTheNewestRequestIsHandedOver) {
    NewestJob<std::shared_ptr<const int>> newest;
    const int requests = test_support::sized(200, 50);
    for (int i = 0; i < requests; ++i) {
        newest.start(
            [i] {
                std::this_thread::sleep_for(100us);
                return std::make_shared<const int>(i);
            },
            no_value);
        // Whatever is taken meanwhile is the newest request's.
        if (auto got = newest.take()) {
            EXPECT_EQ(**got, i);
        }
    }
    std::optional<std::shared_ptr<const int>> last;
    for (int i = 0; i < 10000 && !last; ++i) {
        last = newest.take();
        if (!last) std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(last);
    EXPECT_EQ(**last, requests - 1);
    EXPECT_FALSE(newest.pending());
    EXPECT_FALSE(newest.take());

    // A cancelled request never hands its result over.
    std::atomic<bool> ran{false};
    newest.start(
        [&ran] {
            ran = true;
            return std::make_shared<const int>(-1);
        },
        no_value);
    newest.cancel();
    EXPECT_TRUE(newest.wait_idle(60s));
    EXPECT_FALSE(newest.take());
    EXPECT_FALSE(newest.pending());

    // A request that throws is handed over as its failure made it, and
    // nothing waits any more.
    newest.start([]() -> std::shared_ptr<const int> { throw std::runtime_error("no such sample"); },
                 [](const std::string& error) { return std::make_shared<const int>(int(error.size())); });
    EXPECT_TRUE(newest.wait_idle(60s));
    const auto failed = newest.take();
    ASSERT_TRUE(failed && *failed);
    EXPECT_EQ(**failed, int(std::string("no such sample").size()));
    EXPECT_FALSE(newest.pending());
}

TEST(BackgroundHandover, TheOwnerGoesWhileAJobRuns) {
    // A job that listens stops at once; one that does not is waited for at
    // most the join limit and then finishes alone with what it owns.
    const auto started = std::chrono::steady_clock::now();
    {
        WorkBeside<void> jobs(5000ms);
        auto running = std::make_shared<std::atomic<bool>>(false);
        jobs.post([running](const std::atomic<bool>& stopping) {
            *running = true;
            while (!stopping.load()) std::this_thread::sleep_for(1ms);
        });
        jobs.post([](const std::atomic<bool>&) { ADD_FAILURE() << "a waiting job ran after its owner went"; });
        while (!*running) std::this_thread::sleep_for(1ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);

    // The thread left running is counted until it ends (other tests' threads
    // may end meanwhile; none starts).
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto release = std::make_shared<std::atomic<bool>>(false);
    {
        WorkBeside<void> jobs(20ms);
        auto running = std::make_shared<std::atomic<bool>>(false);
        jobs.post([running, finished, release](const std::atomic<bool>&) {
            *running = true;
            while (!release->load()) std::this_thread::sleep_for(1ms);
            *finished = true;
        });
        while (!*running) std::this_thread::sleep_for(1ms);
    }
    const std::uint64_t left = counted_threads_running();
    EXPECT_GE(left, 1u);
    EXPECT_FALSE(*finished);
    *release = true;
    const auto released = std::chrono::steady_clock::now();
    while ((!*finished || counted_threads_running() >= left) && std::chrono::steady_clock::now() - released < 60s)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(*finished);
    EXPECT_LT(counted_threads_running(), left);
}

}  // namespace
}  // namespace quill
