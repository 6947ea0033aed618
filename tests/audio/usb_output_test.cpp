// The USB output: waiting for the fill target, dropping an overfull ring, the
// drift-corrected step, resampling and fold-down, and opening the device.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/usb_output.hpp"
#include "audio_fixtures.hpp"

namespace quill {
namespace {

// Pushes frames into one end of a ring and checks what UsbOutReader::fill makes of them at the
// other. The reader gives silence until the ring holds its target, then steps through the frames
// by interpolation, with a step that follows the smoothed fill, and goes back to waiting when the
// ring runs dry. The fixture's reader has equal rates and two channels; tests that need other
// rates or formats build their own. The last tests open the output through a TestAudioHost and
// look at the streams it holds.
struct UsbReaderTest : testing::Test {
    StereoProducer producer;
    UsbOutReader reader;

    // Delegates so that one new_stereo result supplies both members; two separate calls would give
    // the ends of two unrelated rings.
    UsbReaderTest() : UsbReaderTest(new_stereo(48000)) {}
    explicit UsbReaderTest(RingEnds<StereoFrame> ends)
        : producer(std::move(ends.producer)), reader(std::move(ends.consumer), 48000, 48000, 2) {}

    // A failed ASSERT leaves only this helper, not the test that called it.
    void push(std::size_t n, StereoFrame v) {
        for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(producer.push(v));
    }
    // Pushes frames whose left value counts up from `first`.
    void push_ramp(std::size_t n, float first) {
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_TRUE(producer.push(StereoFrame{first + float(i), -(first + float(i))}));
    }
    // The 5.0 shows up any sample the reader leaves unwritten. With 0 frames the reader still
    // updates its start state and smoothed fill, which some tests use to look at those alone.
    std::vector<float> fill(std::size_t frames) {
        std::vector<float> out(frames * reader.channels, 5.0f);
        reader.fill(std::span<float>(out));
        return out;
    }
};

TEST_F(UsbReaderTest, PlaysSilenceUntilTheTargetThenStartsAtTheFill) {
    // 2880 frames are 60 ms at 48000 frames per second.
    EXPECT_EQ(reader.target, 2880.0);
    push(2879, {0.5f, 0.5f});
    EXPECT_EQ(fill(64), std::vector<float>(128, 0.0f));
    EXPECT_FALSE(reader.started);
    // Waiting takes nothing out of the ring, so one more frame reaches the target.
    EXPECT_EQ(reader.ring.size(), 2879u);

    push(1, {0.5f, 0.5f});
    const auto out = fill(4);
    EXPECT_TRUE(reader.started);
    EXPECT_EQ(reader.smoothed, 2880.0);
    // The first output frame lies on the starting (0, 0) frame.
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(UsbReaderTest, DropsTheExcessOfAnOverfullRing) {
    push(12000, {0.1f, 0.1f});
    (void)fill(0);
    EXPECT_EQ(reader.ring.size(), 2880u);  // 9120 dropped
    // Smoothing starts from the fill after the drop. Starting from 12000 would put the step at its
    // upper limit at once.
    EXPECT_EQ(reader.smoothed, 2880.0);
}

TEST_F(UsbReaderTest, StepFollowsTheSmoothedFillWithinHalfAPercent) {
    const struct {
        double smoothed;
        double factor;
    } cases[] = {{2880.0, 1.0}, {5760.0, 1.005}, {20000.0, 1.005}, {0.0, 0.995},
                 {1440.0, 0.9975}};
    // The factor is 1 + 0.005 * (smoothed - target) / target, with the quotient held within -1 and
    // 1: 1440 gives -0.5 and so 0.9975, while 20000 is capped at 1.005.
    for (const auto& c : cases) {
        reader.smoothed = c.smoothed;
        EXPECT_DOUBLE_EQ(reader.step(), reader.base_step * c.factor) << c.smoothed;
    }
    const UsbOutReader slower(new_stereo(8).consumer, 48000, 44100, 2);
    EXPECT_DOUBLE_EQ(slower.base_step, 48000.0 / 44100.0);
}

TEST_F(UsbReaderTest, SmoothedFillMovesTwoPercentPerBuffer) {
    push(2880, {});
    (void)fill(0);  // starts with smoothed = 2880
    push(1000, {});
    (void)fill(0);
    // The fill is now 3880, which is 1000 above the smoothed value; 2 % of that moves it to 2900.
    EXPECT_DOUBLE_EQ(reader.smoothed, 2880.0 + 1000.0 * 0.02);
}

TEST_F(UsbReaderTest, InterpolatesBetweenFramesAtTheDeviceRate) {
    // A device at twice the engine rate takes half a frame per output frame.
    auto [tx, rx] = new_stereo(48000);
    UsbOutReader fast(std::move(rx), 48000, 96000, 2);
    for (int i = 0; i < 2880; ++i) ASSERT_TRUE(tx.push(StereoFrame{float(i + 1), 0.0f}));
    std::vector<float> out(16 * 2);
    fast.fill(std::span<float>(out));
    // Output frame 3 lies at position 1.5, halfway between the ring values 1 and 2, and so gives
    // 1.5.
    for (std::size_t f = 0; f < 16; ++f) EXPECT_FLOAT_EQ(out[2 * f], 0.5f * float(f)) << f;
}

TEST_F(UsbReaderTest, RunningDrySilencesTheRestAndWaitsAgain) {
    push_ramp(2880, 1.0f);
    const auto out = fill(3000);
    // Output frame k lies on ring frame k - 1, whose value is k; frame 2880
    // finds the ring empty.
    EXPECT_EQ(out[2 * 2879], 2879.0f);
    // The remaining 120 frames must be written as silence, not left at the 5.0 they were filled
    // with.
    for (std::size_t i = 2 * 2880; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
    // Playing resumes only at the full target, so a ring that trickles does not start and stop
    // with each frame.
    EXPECT_FALSE(reader.started);
}

TEST_F(UsbReaderTest, MonoDeviceGetsTheAverageAndOtherFormatsTheirZero) {
    auto [tx, rx] = new_stereo(48000);
    UsbOutReader mono(std::move(rx), 48000, 48000, 1);
    for (int i = 0; i < 2880; ++i) ASSERT_TRUE(tx.push(StereoFrame{0.2f, 0.6f}));
    std::vector<float> out(3);
    mono.fill(std::span<float>(out));
    // Sample 0 lies on the silent starting frame; sample 1 is the first pushed frame, (0.2 + 0.6)
    // / 2.
    EXPECT_FLOAT_EQ(out[1], 0.4f);

    auto [tx6, rx6] = new_stereo(48000);
    UsbOutReader six(std::move(rx6), 48000, 48000, 6);
    std::vector<std::uint16_t> waiting(12, 1);
    six.fill(std::span<std::uint16_t>(waiting));
    EXPECT_EQ(waiting, std::vector<std::uint16_t>(12, 0x8000));
    for (int i = 0; i < 2880; ++i) ASSERT_TRUE(tx6.push(StereoFrame{0.5f, -0.5f}));
    std::vector<std::uint16_t> playing(12, 1);
    six.fill(std::span<std::uint16_t>(playing));
    // Index 6 opens the second six-channel frame, the first one that carries sound: 0.5 gives
    // 0x8000 + 0x4000.
    EXPECT_EQ(playing[6], 0xC000);
    EXPECT_EQ(playing[7], 0x4000);
    for (std::size_t c = 8; c < 12; ++c) EXPECT_EQ(playing[c], 0x8000);
}

TEST(OpenUsbOutput, OpensTheNamedDeviceAtItsOwnConfiguration) {
    TestAudioHost host;
    host.table = {test::output_device({44100, 2, SampleFormat::F32}),
                  test::output_device({0, 0, SampleFormat::I16})};
    host.table[0].name = "Main";
    host.table[1].name = "PC USB OUT";
    auto usb = open_usb_output(host, "PC USB OUT", 48000);
    ASSERT_TRUE(usb) << usb.error();
    EXPECT_EQ(usb->device_name, "PC USB OUT");
    EXPECT_EQ(usb->producer.capacity(), 48000u);
    ASSERT_EQ(host.streams.size(), 1u);
    // This reference is valid only until the handle is dropped below, which destroys the stream.
    TestAudioStream& stream = *host.streams[0];
    // Rate and channel count 0 count as 1.
    EXPECT_EQ(stream.config.rate, 1u);
    EXPECT_EQ(stream.config.channels, 1u);
    EXPECT_EQ(stream.format, SampleFormat::I16);
    EXPECT_TRUE(stream.playing);
    // Nothing was pushed, so the reader is still waiting and the 3s must be overwritten with
    // zeros.
    std::vector<std::int16_t> buffer(4, 3);
    EXPECT_TRUE(stream.pump(std::span<std::int16_t>(buffer)));
    EXPECT_EQ(buffer, std::vector<std::int16_t>(4, 0));

    usb = Error{"dropped"};
    EXPECT_TRUE(host.streams.empty());
}

TEST(OpenUsbOutput, Failures) {
    TestAudioHost host;
    host.table = {test::output_device({48000, 2, SampleFormat::F32})};
    host.table[0].name = "PC USB OUT";
    // The name must match as a whole; the beginning of one is not enough.
    EXPECT_EQ(open_usb_output(host, "PC USB", 48000).error(), "no audio output device \"PC USB\"");
    host.table[0].output_config.format = SampleFormat::F64;
    EXPECT_EQ(open_usb_output(host, "PC USB OUT", 48000).error(), "unsupported sample format f64");
    host.table[0].output_config.format = SampleFormat::F32;
    // Name and format are now accepted, so the opening gets as far as starting the stream; when
    // that fails, no stream may stay behind.
    host.table[0].play_error = "device unplugged";
    EXPECT_EQ(open_usb_output(host, "PC USB OUT", 48000).error(), "device unplugged");
    EXPECT_TRUE(host.streams.empty());
}

}  // namespace
}  // namespace quill
