// Opening the main output: the device and rate chosen, the failures, and the
// engine living in (and dying with) the stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/audio_output.hpp"
#include "audio_fixtures.hpp"

namespace quill {
namespace {

TEST(OpenAudioOutput, ChoosesTheRate) {
    // At 44100, a range moves the stream to 48000 if it has the same format and channel count and
    // includes 48000. Both ends count: [48000, 48000] is enough, while 47999 as the upper end
    // falls one short. If no range fits or the list fails, the default rate stays.
    const struct Case {
        const char* what;
        DeviceConfig config;
        std::vector<ConfigRange> ranges;
        bool ranges_fail;
        std::uint32_t rate;
    } cases[] = {
        {"48000 default", {48000, 2, SampleFormat::F32}, {}, false, 48000},
        {"44100 with a matching 48000 range",
         {44100, 2, SampleFormat::I16},
         {{SampleFormat::I16, 2, 44100, 44100}, {SampleFormat::I16, 2, 8000, 96000}},
         false, 48000},
        {"44100 with [48000, 48000]", {44100, 2, SampleFormat::F32},
         {{SampleFormat::F32, 2, 48000, 48000}}, false, 48000},
        {"44100, range of another format", {44100, 2, SampleFormat::I16},
         {{SampleFormat::F32, 2, 8000, 96000}}, false, 44100},
        {"44100, range of another channel count", {44100, 2, SampleFormat::F32},
         {{SampleFormat::F32, 6, 8000, 96000}}, false, 44100},
        {"44100, range below 48000", {44100, 2, SampleFormat::F32},
         {{SampleFormat::F32, 2, 8000, 47999}}, false, 44100},
        {"44100, range list fails", {44100, 2, SampleFormat::F32}, {}, true, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestAudioHost host;
        test::one_device(host, test::output_device(c.config, c.ranges));
        // Set after one_device, which replaces the whole table and would wipe the error.
        if (c.ranges_fail) host.table[0].ranges_error = "no ranges";
        auto handle = open_audio_output(host, std::make_unique<PlaySnapshot>());
        ASSERT_TRUE(handle) << handle.error();
        EXPECT_EQ(handle->sample_rate, c.rate);
        EXPECT_EQ(handle->device_name, "Speakers");
        ASSERT_EQ(host.streams.size(), 1u);
        EXPECT_EQ(host.streams[0]->config.rate, c.rate);
        // Only the rate may differ from the device's default. Channel count and format are kept,
        // unlike the input, which can take its channel count from a range.
        EXPECT_EQ(host.streams[0]->config.channels, c.config.channels);
        EXPECT_EQ(host.streams[0]->format, c.config.format);
        EXPECT_TRUE(host.streams[0]->playing);
    }
}

TEST(OpenAudioOutput, Failures) {
    // Returns the error text, or "opened" so that an unexpected success shows up in the
    // comparison. The stream list is checked while the handle is still alive, so it shows what the
    // attempt itself left behind.
    const auto open = [](TestAudioHost& host) {
        auto handle = open_audio_output(host, std::make_unique<PlaySnapshot>());
        EXPECT_TRUE(host.streams.empty()) << "a failed output keeps no stream";
        return handle ? std::string("opened") : handle.error();
    };
    TestAudioHost host;
    EXPECT_EQ(open(host), "no audio output device");

    test::one_device(host, test::input_device({48000, 2, SampleFormat::F32}));
    EXPECT_EQ(open(host), "Device does not support output");

    // Each function spoils one thing in a device that would otherwise open. With play_error the
    // stream has already been built when starting it fails, so it must be removed again to keep
    // the list empty.
    const struct {
        const char* expected;
        void (*set)(TestDevice&);
    } cases[] = {
        {"no default", [](TestDevice& d) { d.config_error = "no default"; }},
        {"unsupported sample format i24",
         [](TestDevice& d) { d.output_config.format = SampleFormat::I24; }},
        {"unsupported sample format f64",
         [](TestDevice& d) { d.output_config.format = SampleFormat::F64; }},
        {"busy", [](TestDevice& d) { d.build_error = Error{"busy"}; }},
        {"unplugged", [](TestDevice& d) { d.play_error = "unplugged"; }},
    };
    for (const auto& c : cases) {
        // A new device for each case keeps the faults from adding up.
        TestDevice d = test::output_device({48000, 2, SampleFormat::F32});
        c.set(d);
        test::one_device(host, d);
        EXPECT_EQ(open(host), c.expected);
    }
}

TEST(OpenAudioOutput, NamelessDeviceAndZeroChannels) {
    TestAudioHost host;
    TestDevice d = test::output_device({48000, 0, SampleFormat::F32});
    d.name.reset();
    test::one_device(host, d);
    auto handle = open_audio_output(host, std::make_unique<PlaySnapshot>());
    ASSERT_TRUE(handle) << handle.error();
    EXPECT_EQ(handle->device_name, "audio device");
    // No channels counts as one: the callback still writes whole frames.
    ASSERT_EQ(host.streams[0]->config.channels, 1u);
    // The buffer starts at 1.0, so the zeros afterwards prove that the callback wrote all 48
    // samples. They are silence, since nothing has been started.
    std::vector<float> buffer(48, 1.0f);
    EXPECT_TRUE(host.streams[0]->pump(std::span<float>(buffer)));
    EXPECT_EQ(buffer, std::vector<float>(48, 0.0f));
}

TEST(OpenAudioOutput, TheStreamRunsTheEngineAndTakesItAlong) {
    TestAudioHost host;
    test::one_device(host, test::output_device({48000, 2, SampleFormat::F32}));
    auto snapshot = std::make_unique<PlaySnapshot>();
    // 7 serves as a mark: finding it in the shared state before the first pump shows that the
    // engine was built from this snapshot.
    snapshot->pattern = 7;
    auto handle = open_audio_output(host, std::move(snapshot));
    ASSERT_TRUE(handle) << handle.error();
    EXPECT_EQ(load(handle->shared->playing_pattern), 7);
    ASSERT_TRUE(handle->midi.has_value());
    EXPECT_EQ(handle->commands.capacity(), COMMAND_RING_CAPACITY);

    // The command waits in the ring until the engine runs. The pump of 256 stereo frames lets the
    // engine take it, and the playing flag is then 1.
    ASSERT_TRUE(handle->send_command(cmd::StartOrPause{}));
    std::vector<float> buffer(256 * 2);
    ASSERT_TRUE(host.streams[0]->pump(std::span<float>(buffer)));
    EXPECT_EQ(load(handle->shared->playing), 1);

    // Dropping the stream drops the engine, and with it the engine's ring ends.
    std::weak_ptr<EngineShared> shared = handle->shared;
    // The handle gives up its own reference first. The state is still alive after that, so the
    // engine in the stream must hold another, and dropping the stream has to release it.
    handle->shared.reset();
    EXPECT_FALSE(shared.expired());
    handle->stream.reset();
    EXPECT_TRUE(shared.expired());
    EXPECT_TRUE(host.streams.empty());
}

}  // namespace
}  // namespace quill
