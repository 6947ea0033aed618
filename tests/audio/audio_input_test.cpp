// The inputs: the resampler's frames, channels and formats, and the choice of
// device, rate and channel count when opening.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "audio/audio_input.hpp"
#include "audio_fixtures.hpp"

namespace quill {
namespace {

// Checks the path of recorded sound from a device buffer through InputResampler into a ring of
// stereo frames, and how the input is opened. Resampled holds both ends of one ring: a test pushes
// samples into the resampler and drains the frames from the consumer. The resampler holds back the
// newest input frame until another follows, so the tests expect a silent frame first and their
// last input frame missing. The opening tests use a host with one device, change its configuration
// or make a step fail, then check the stream, the ring or the error text.
struct Resampled {
    StereoConsumer consumer;
    InputResampler resampler;

    // Both members need an end of the same ring, so this constructor makes the ring and hands the
    // pair on to the next one.
    explicit Resampled(std::uint64_t channels, double step = 1.0, std::uint64_t capacity = 1024)
        : Resampled(new_stereo(capacity), channels, step) {}
    // The resampler starts at position 0.0 with a silent previous frame, which is where the
    // leading zero frame in the expected results comes from.
    Resampled(RingEnds<StereoFrame> ends, std::uint64_t channels, double step)
        : consumer(std::move(ends.consumer)),
          resampler{std::move(ends.producer), 0.0, StereoFrame{}, step, channels} {}

    // Empties the ring, so a second call returns just the frames pushed since.
    std::vector<std::pair<float, float>> drain() {
        std::vector<std::pair<float, float>> out;
        while (auto f = consumer.pop()) out.emplace_back(f->left, f->right);
        return out;
    }
};

using Frames = std::vector<std::pair<float, float>>;

TEST(InputResampler, EqualRatesGiveEachFrameOneFrameLater) {
    Resampled r(2);
    // Three frames in give three out: the silent start, then the first two. The third, 0.75 and
    // -0.75, waits for a frame to follow it.
    const std::vector<float> in = {0.25f, -0.25f, 0.5f, -0.5f, 0.75f, -0.75f};
    r.resampler.push(std::span<const float>(in));
    EXPECT_EQ(r.drain(), (Frames{{0.0f, 0.0f}, {0.25f, -0.25f}, {0.5f, -0.5f}}));
}

TEST(InputResampler, TakesTheFirstTwoChannelsAndDoublesMono) {
    Resampled mono(1);
    const std::vector<float> m = {0.5f, 0.25f, 0.125f};
    mono.resampler.push(std::span<const float>(m));
    EXPECT_EQ(mono.drain(), (Frames{{0.0f, 0.0f}, {0.5f, 0.5f}, {0.25f, 0.25f}}));

    Resampled quad(4);
    // The last frame is short: one sample only, doubled.
    const std::vector<float> q = {0.1f, 0.2f, 9.0f, 9.0f, 0.3f, 0.4f, 9.0f, 9.0f, 0.5f};
    // The nine samples are two full frames of four and one lone sample. The 9.0 values sit in
    // channels three and four and would show up in the result if those were read.
    quad.resampler.push(std::span<const float>(q));
    // The frame of zeros pushes out the held short frame, 0.5 doubled, and is then held itself.
    quad.resampler.push(std::span<const float>(std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(quad.drain(), (Frames{{0.0f, 0.0f}, {0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.5f}}));
}

TEST(InputResampler, ConvertsEachFormat) {
    Resampled i16(2);
    // 16-bit samples are divided by 32768, so -32768 gives -1.0 and 16384 gives 0.5. The two zeros
    // form a second frame, without which the first would stay in the resampler.
    const std::vector<std::int16_t> a = {-32768, 16384, 0, 0};
    i16.resampler.push(std::span<const std::int16_t>(a));
    Resampled u16(2);
    // Unsigned samples have their middle at 32768, so that value gives 0.0 and 0 gives -1.0.
    const std::vector<std::uint16_t> b = {32768, 0, 0, 0};
    u16.resampler.push(std::span<const std::uint16_t>(b));
    Resampled i32(2);
    // 2147483648 does not fit a 32-bit int, so the smallest value is written as a difference.
    // 1073741824 is half of the full scale, 0.5.
    const std::vector<std::int32_t> c = {-2147483647 - 1, 1073741824, 0, 0};
    i32.resampler.push(std::span<const std::int32_t>(c));
    // Index 0 is the silent start, so the converted frame is at index 1.
    EXPECT_EQ(i16.drain()[1], std::make_pair(-1.0f, 0.5f));
    EXPECT_EQ(u16.drain()[1], std::make_pair(0.0f, -1.0f));
    EXPECT_EQ(i32.drain()[1], std::make_pair(-1.0f, 0.5f));
}

TEST(InputResampler, InterpolatesUpAndDropsWhenTheRingIsFull) {
    // A device at half the engine rate: two engine frames per input frame.
    Resampled up(1, 0.5);
    // With step 0.5 the output falls on each input frame and halfway to the next: 0 and 0.5 on the
    // way from silence to 1.0, then 1.0 and 1.5 on the way to 2.0.
    const std::vector<float> in = {1.0f, 2.0f};
    up.resampler.push(std::span<const float>(in));
    EXPECT_EQ(up.drain(), (Frames{{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {1.5f, 1.5f}}));

    // The ring has space for four of the ten frames. The others are dropped and push still
    // returns.
    Resampled full(1, 1.0, 4);
    const std::vector<float> many(10, 0.5f);
    full.resampler.push(std::span<const float>(many));
    EXPECT_EQ(full.drain().size(), 4u);
}

TEST(OpenAudioInput, ChoosesRateAndChannels) {
    // A range is taken when it has the default's format and includes 48000, and the stream then
    // uses that range's channel count. In the second case the F32 range is passed over and the I16
    // one raises the channels from 2 to 4. Otherwise the default configuration stays, with a rate
    // or channel count of 0 raised to 1.
    const struct Case {
        const char* what;
        DeviceConfig config;
        std::vector<ConfigRange> ranges;
        bool ranges_fail;
        std::uint32_t rate, channels;
    } cases[] = {
        {"at the engine rate", {48000, 2, SampleFormat::F32}, {}, false, 48000, 2},
        {"44100 with a 48000 range of its format",
         {44100, 2, SampleFormat::I16},
         {{SampleFormat::F32, 8, 8000, 192000}, {SampleFormat::I16, 4, 8000, 96000}},
         false, 48000, 4},
        {"44100 without one", {44100, 2, SampleFormat::I16},
         {{SampleFormat::I16, 4, 8000, 44100}}, false, 44100, 2},
        {"range list fails", {44100, 1, SampleFormat::F32}, {}, true, 44100, 1},
        {"rate and channels 0", {0, 0, SampleFormat::F32}, {}, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestAudioHost host;
        test::one_device(host, test::input_device(c.config, c.ranges));
        if (c.ranges_fail) host.table[0].ranges_error = "no ranges";
        auto input = open_audio_input(host, std::nullopt, 48000);
        ASSERT_TRUE(input) << input.error();
        ASSERT_EQ(host.streams.size(), 1u);
        EXPECT_EQ(host.streams[0]->config.rate, c.rate);
        EXPECT_EQ(host.streams[0]->config.channels, c.channels);
        EXPECT_EQ(input->device_name, "Line In");
        // The ring holds one second at the engine rate of 48000 Hz, whatever rate the device runs
        // at.
        EXPECT_EQ(input->consumer.capacity(), 48000u);
    }
}

TEST(OpenAudioInput, FeedsTheRingFromTheDevice) {
    TestAudioHost host;
    test::one_device(host, test::input_device({44100, 2, SampleFormat::I16},
                                              {{SampleFormat::I16, 1, 8000, 96000}}));
    auto input = open_audio_input(host, std::nullopt, 48000);
    ASSERT_TRUE(input) << input.error();
    // Opened at 48000 Hz with the range's one channel: step 1.0, mono doubled.
    const std::vector<std::int16_t> buffer = {16384, -16384};
    ASSERT_TRUE(host.streams[0]->pump(std::span<const std::int16_t>(buffer)));
    std::vector<std::pair<float, float>> got;
    while (auto f = input->consumer.pop()) got.emplace_back(f->left, f->right);
    EXPECT_EQ(got, (Frames{{0.0f, 0.0f}, {0.5f, 0.5f}}));
}

TEST(OpenAudioInput, RateZeroDeviceStillReturnsFromItsCallback) {
    TestAudioHost host;
    test::one_device(host, test::input_device({0, 2, SampleFormat::F32}));
    auto input = open_audio_input(host, std::nullopt, 48000);
    ASSERT_TRUE(input) << input.error();
    // Rate 0 counts as 1, so one input frame stretches over 48000 engine frames, and these four
    // frames would make far more than the ring holds. A step of 0 would never reach the next input
    // frame, and the callback would not end.
    const std::vector<float> buffer(8, 0.5f);
    ASSERT_TRUE(host.streams[0]->pump(std::span<const float>(buffer)));
    EXPECT_EQ(input->consumer.size(), 48000u);  // the ring filled, the rest was dropped
}

TEST(OpenAudioInput, Failures) {
    TestAudioHost host;
    EXPECT_EQ(open_audio_input(host, std::nullopt, 48000).error(), "no audio input device");
    EXPECT_EQ(open_audio_input(host, "PC USB IN", 48000).error(),
              "no audio input device \"PC USB IN\"");

    // This output device is also set as the default input, so the default path finds it and fails
    // on its direction. The look-up by name below does not find it at all.
    test::one_device(host, test::output_device({48000, 2, SampleFormat::F32}));
    EXPECT_EQ(open_audio_input(host, std::nullopt, 48000).error(), "Device does not support input");
    // A named look-up only sees input devices.
    EXPECT_EQ(open_audio_input(host, "Speakers", 48000).error(),
              "no audio input device \"Speakers\"");

    test::one_device(host, test::input_device({48000, 2, SampleFormat::I24}));
    EXPECT_EQ(open_audio_input(host, std::nullopt, 48000).error(), "unsupported input format i24");
    // Each fault is cleared before the next is set, so that the error checked belongs to the
    // newest one.
    host.table[0].input_config.format = SampleFormat::F32;
    host.table[0].config_error = "device busy";
    EXPECT_EQ(open_audio_input(host, std::nullopt, 48000).error(), "device busy");
    host.table[0].config_error.reset();
    host.table[0].build_error = Error{"cannot open"};
    EXPECT_EQ(open_audio_input(host, std::nullopt, 48000).error(), "cannot open");

    // A missing name does not stop the opening: the handle gets a general name instead.
    TestDevice nameless = test::input_device({48000, 2, SampleFormat::F32});
    nameless.name.reset();
    test::one_device(host, nameless);
    auto input = open_audio_input(host, std::nullopt, 48000);
    ASSERT_TRUE(input) << input.error();
    EXPECT_EQ(input->device_name, "audio input");
}

}  // namespace
}  // namespace quill
