// The main output on a real device: the default output of a JACK server (the
// test run starts one on the dummy driver), playing a 16-track pattern for
// three seconds without an underflow.
#include <gtest/gtest.h>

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

// More runnable threads than cores over the last minute: the server's own
// timer runs late, and a late cycle tells nothing about the engine.
bool machine_overloaded() {
    double load = 0.0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0.0;
        std::fclose(f);
    }
    return load > double(std::thread::hardware_concurrency());
}

// Three seconds of a sixteen-track pattern on the server's output; the number of
// underflows the stream reported.
std::uint64_t play_three_seconds(AudioHost& host) {
    auto handle = open_audio_output(host, sixteen_track_pattern());
    EXPECT_TRUE(handle) << handle.error();
    if (!handle) return 0;
    EXPECT_EQ(handle->sample_rate, 48000u);
    EXPECT_FALSE(handle->device_name.empty());
    EXPECT_TRUE(handle->send_command(cmd::StartOrPause{}));

    // The user interface's part: free what comes back, read the levels.
    float loudest = 0.0f;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        handle->free_retired();
        while (handle->midi->pop()) {
        }
        loudest = std::max(loudest, load(handle->shared->output_level));
    }
    EXPECT_EQ(load(handle->shared->playing), 1);
    // 120 BPM: a step every 125 ms, so about 24 steps in three seconds.
    EXPECT_GE(load(handle->shared->steps_played), 16u);
    EXPECT_GT(loudest, 0.0f);
    const std::uint64_t underflows = handle->stream->underflows();
    handle->stream.reset();
    return underflows;
}

TEST_F(JackOutput, PlaysASixteenTrackPatternWithoutUnderflow) {
    EXPECT_FALSE(list_audio_devices(*host, AudioDirection::Output).empty());

    // JACK reports every late cycle of the server to every client, also one that
    // the server's own timer caused on a busy machine. A callback that is too
    // slow misses every try; a machine that was busy for a moment misses one.
    // Under a sanitizer the engine runs many times slower, so there the count is
    // only recorded, as it is on a machine busier than its cores.
    std::uint64_t underflows = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        underflows = play_three_seconds(*host);
        if (underflows == 0 || SANITIZED || HasFailure()) break;
    }
    RecordProperty("underflows", int(underflows));
    if (!SANITIZED && !machine_overloaded()) {
        EXPECT_EQ(underflows, 0u);
    }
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
