// The device layer with a time limit: through it the main output opens as on
// the layer itself; a layer that never answers makes the opening fail by its
// deadline with "the audio system does not answer", and every later call too,
// at once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "audio/audio_devices.hpp"
#include "audio/audio_output.hpp"
#include "audio/bounded_audio_host.hpp"
#include "audio_fixtures.hpp"
#include "support/gate.hpp"

namespace quill {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

TEST(BoundedAudioHost, OpensTheMainOutputAsTheLayerDoes) {
    TestAudioHost* inner = nullptr;
    {
        BoundedAudioHost host([&inner] {
            auto h = std::make_unique<TestAudioHost>();
            test::one_device(*h, test::output_device({44100, 2, SampleFormat::I16}));
            inner = h.get();
            return h;
        });
        auto handle = open_audio_output(host, std::make_unique<PlaySnapshot>());
        ASSERT_TRUE(handle) << handle.error();
        EXPECT_EQ(handle->device_name, "Speakers");
        EXPECT_EQ(handle->sample_rate, 44100u);
        ASSERT_NE(inner, nullptr);
        ASSERT_EQ(inner->streams.size(), 1u);
        EXPECT_TRUE(inner->streams[0]->playing);
        EXPECT_EQ(list_audio_devices(host, AudioDirection::Output), std::vector<std::string>{"Speakers"});
        handle = Error{"closed"};  // the stream closes on the host's thread
        EXPECT_TRUE(inner->streams.empty());
        EXPECT_FALSE(host.stuck());
    }
}

// Records the thread it is dropped on (the last copy's, as it was moved along).
struct DropProbe {
    explicit DropProbe(std::shared_ptr<std::thread::id> where) : dropped_on(std::move(where)) {}
    DropProbe(const DropProbe&) = default;
    DropProbe(DropProbe&&) noexcept = default;
    ~DropProbe() {
        if (dropped_on) *dropped_on = std::this_thread::get_id();
    }
    std::shared_ptr<std::thread::id> dropped_on;
};

struct ProbedCallback final : OutputCallback {
    explicit ProbedCallback(std::shared_ptr<std::thread::id> where) : probe(std::move(where)) {}
    void operator()(const OutputBuffer&) noexcept override {}
    DropProbe probe;
};

// Closing a stream and dropping the layer wait on the server too: both happen
// on the host's thread, never on the caller's.
TEST(BoundedAudioHost, StreamsAndTheLayerAreDroppedOnTheHostsThread) {
    auto stream_dropped_on = std::make_shared<std::thread::id>();
    auto layer_dropped_on = std::make_shared<std::thread::id>();
    {
        BoundedAudioHost host([probe = DropProbe(layer_dropped_on)] {
            auto h = std::make_unique<TestAudioHost>();
            test::one_device(*h, test::output_device({44100, 2, SampleFormat::F32}));
            return h;
        });
        const auto device = host.default_output_device();
        ASSERT_TRUE(device);
        auto stream = host.build_output_stream(*device, {2, 44100}, SampleFormat::F32,
                                               std::make_unique<ProbedCallback>(stream_dropped_on), {});
        ASSERT_TRUE(stream) << stream.error();
        stream = Error{"closed"};
        EXPECT_NE(*stream_dropped_on, std::thread::id{});
        EXPECT_NE(*stream_dropped_on, std::this_thread::get_id());
    }
    EXPECT_NE(*layer_dropped_on, std::thread::id{});
    EXPECT_NE(*layer_dropped_on, std::this_thread::get_id());
}

using test_support::Gate;

TEST(BoundedAudioHost, ALayerThatNeverAnswersFailsByTheDeadline) {
    auto gate = std::make_shared<Gate>();
    {
        // Making the host asks the server already: it hangs there.
        BoundedAudioHost host([gate] {
            gate->wait();
            return std::make_unique<TestAudioHost>();
        });
        host.prepare();
        const auto start = Clock::now();
        host.answer_by(start + 300ms);
        auto handle = open_audio_output(host, std::make_unique<PlaySnapshot>());
        host.answer_by(std::nullopt);
        ASSERT_FALSE(handle);
        EXPECT_LT(seconds_since(start), 5.0);
        EXPECT_EQ(handle.error(), AUDIO_NOT_ANSWERING);
        EXPECT_TRUE(host.stuck());

        const auto later = Clock::now();
        EXPECT_FALSE(host.devices());
        EXPECT_EQ(host.devices().error(), AUDIO_NOT_ANSWERING);
        EXPECT_TRUE(list_audio_devices(host, AudioDirection::Input).empty());
        EXPECT_LT(seconds_since(later), 1.0);
    }
    gate->release();  // the thread left behind ends
}

}  // namespace
}  // namespace quill
