// The main output on a real device: the default output of a JACK server (the
// test run starts one on the dummy driver), playing a 16-track pattern for
// three seconds without an underflow.
//
// Timing-dependent: PlaysASixteenTrackPatternWithoutUnderflow. JACK reports
// every late cycle of the server to every client, also one that the machine's
// load alone made late (the dummy driver's timer, a server without realtime
// priority). So a count above 0 is measured again once, and a count above 0
// twice is judged against what the engine's own work needs, measured in the
// same run: it is the engine's fault only when rendering a period of the same
// pattern takes the engine a good part of the period.
#include <gtest/gtest.h>

#include <ctime>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "audio/audio_devices.hpp"
#include "audio/audio_input.hpp"
#include "audio/audio_output.hpp"
#include "audio/audio_rtaudio.hpp"
#include "audio/usb_output.hpp"
#include "params/param_defs.hpp"

namespace quill {
namespace {

// Sixteen sample tracks, each with a trig on every fourth step (offset by its
// index), playing a short decaying burst.
std::unique_ptr<PlaySnapshot> sixteen_track_pattern() {
    auto s = std::make_unique<PlaySnapshot>();
    auto sample = std::make_shared<SampleData>();
    std::uint32_t seed = 1;
    for (int i = 0; i < 4800; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float x = (float(seed >> 8) / float(1 << 24) - 0.5f) * (1.0f - float(i) / 4800.0f);
        sample->left.push_back(x);
        sample->right.push_back(x);
    }
    s->samples.push_back(sample);
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        EngineTrack& track = s->tracks[t];
        track.machine = Machine::Oneshot;
        track.values[pid::SAMP] = 1;
        track.sample = sample;
        track.steps.resize(STEP_COUNT);
        for (std::size_t i = t % 4; i < 16; i += 4) track.steps[i].on = true;
    }
    return s;
}

#ifdef QUILL_SANITIZED
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// A host on the JACK server. Without a server the tests skip, unless the
// test run requires one (QUILL_REQUIRE_JACK): then they fail.
struct JackOutput : testing::Test {
    std::unique_ptr<AudioHost> host = make_rtaudio_host(AudioBackend::Jack);

    void SetUp() override {
        if (host->default_output_device() && host->default_input_device()) return;
        if (std::getenv("QUILL_REQUIRE_JACK") != nullptr)
            FAIL() << "QUILL_REQUIRE_JACK is set but no JACK server answers";
        GTEST_SKIP() << "no JACK server";
    }
};

// The thread's own processor time: time another thread or process took from
// it does not count.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The largest share of a device period of `period_frames` that the engine's
// output callback needs for the sixteen-track pattern, in processor time: one
// second of periods, the first tenth (caches, first trigs) left out.
double engine_share_of_period(std::uint32_t period_frames) {
    auto link = connect_engine(sixteen_track_pattern(), 48000, COMMAND_RING_CAPACITY, false);
    EXPECT_TRUE(link.handle.send_command(cmd::StartOrPause{}));
    EngineOutput state{std::move(link.engine), 2};
    std::vector<float> buffer(std::size_t{period_frames} * 2);
    const std::uint32_t periods = 48000 / period_frames;
    double largest = 0.0;
    for (std::uint32_t p = 0; p < periods; ++p) {
        const double start = thread_seconds();
        engine_output_callback(state, std::span<float>(buffer));
        const double took = thread_seconds() - start;
        if (p >= periods / 10) largest = std::max(largest, took);
        link.handle.free_retired();
    }
    return largest * 48000.0 / double(period_frames);
}

// Three seconds of a sixteen-track pattern on the server's output (longer
// when the server runs slow, below); the number of underflows the stream
// reported.
std::uint64_t play_three_seconds(AudioHost& host) {
    auto handle = open_audio_output(host, sixteen_track_pattern());
    EXPECT_TRUE(handle) << handle.error();
    if (!handle) return 0;
    EXPECT_EQ(handle->sample_rate, 48000u);
    EXPECT_FALSE(handle->device_name.empty());
    EXPECT_TRUE(handle->send_command(cmd::StartOrPause{}));

    // The user interface's part: free what comes back, read the levels.
    // 120 BPM: a step every 125 ms, so about 24 steps in three seconds. A
    // server starved of processor time (a sanitizer build on busy cores) runs
    // fewer cycles in that time: the play goes on until 16 steps have
    // sounded, for at most half a minute.
    float loudest = 0.0f;
    const auto now = [] { return std::chrono::steady_clock::now(); };
    const auto end = now() + std::chrono::seconds(3);
    const auto last = end + std::chrono::seconds(30);
    while (now() < last && (now() < end || load(handle->shared->steps_played) < 16u)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        handle->free_retired();
        while (handle->midi->pop()) {
        }
        loudest = std::max(loudest, load(handle->shared->output_level));
    }
    EXPECT_EQ(load(handle->shared->playing), 1);
    EXPECT_GE(load(handle->shared->steps_played), 16u);
    EXPECT_GT(loudest, 0.0f);
    const std::uint64_t underflows = handle->stream->underflows();
    handle->stream.reset();
    return underflows;
}

TEST_F(JackOutput, PlaysASixteenTrackPatternWithoutUnderflow) {
    EXPECT_FALSE(list_audio_devices(*host, AudioDirection::Output).empty());
    std::uint64_t underflows = play_three_seconds(*host);
    if (underflows > 0 && !HasFailure()) underflows = play_three_seconds(*host);
    RecordProperty("underflows", int(underflows));
    // Under a sanitizer the engine runs many times slower: the count is only recorded.
    if (underflows == 0 || SANITIZED || HasFailure()) return;
    // A period of the test server (scripts/jack_server.sh): 256 frames.
    const double share = engine_share_of_period(256);
    std::printf("%llu underflows twice; the engine needs at most %.0f %% of a period\n",
                static_cast<unsigned long long>(underflows), share * 100.0);
    EXPECT_LT(share, 0.5) << underflows << " underflows in both runs, and the engine itself needs up to "
                          << share * 100.0 << " % of a period";
}

TEST_F(JackOutput, InputAndUsbOutputRunOnTheSameServer) {
    auto input = open_audio_input(*host, std::nullopt, 48000);
    ASSERT_TRUE(input) << input.error();
    const auto outputs = list_audio_devices(*host, AudioDirection::Output);
    ASSERT_FALSE(outputs.empty());
    auto usb = open_usb_output(*host, outputs.front(), 48000);
    ASSERT_TRUE(usb) << usb.error();
    EXPECT_EQ(usb->device_name, outputs.front());

    // The engine's part: feed the USB ring, take what the input brings.
    std::uint64_t received = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 960; ++i) (void)usb->producer.push(StereoFrame{0.1f, -0.1f});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        while (input->consumer.pop()) ++received;
    }
    EXPECT_GT(received, 4800u);
    usb->stream.reset();
    input->stream.reset();
}

}  // namespace
}  // namespace quill
